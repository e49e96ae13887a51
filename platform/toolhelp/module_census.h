// Gathers the executable file mappings of many processes into one module
// list: one module per file (device and inode), counted once per process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolhelp/module_registry.h"
#include "toolhelp/module_rules.h"
#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

enum class PathForm {
    Escaped,  // as /proc/PID/maps shows it
    Raw,      // as the PROCMAP_QUERY ioctl returns it
};

class ModuleCensus {
public:
    // Starts the next process; the mappings added after it are its own.
    void beginProcess();

    // One executable mapping by the current process; a path that does not
    // start with '/' is no file and is passed over.
    void addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor, std::uint64_t inode,
                    std::string_view path, PathForm form);

    // Every line of one process's maps text, newline-separated.  Lines that
    // are malformed or do not map with execute permission are passed over.
    void addMapsText(std::string_view text);

    // Adds what `other` counted of the files in `shard` (of `shards`, by
    // their identity's hash), as if its processes had been added here: usage
    // adds up and the least path wins.  Each process must have been counted
    // by one census only.  Threads may take different shards of one census at
    // once.  What `other` gave no longer counts there.
    void absorbShard(ModuleCensus &other, std::size_t shard, std::size_t shards);

    // The files counted since the census was last emptied, given away or not.
    std::size_t size() const { return counted_; }

    // The files the census holds entries for, counted this round or not.
    std::size_t kept() const { return paths_.size(); }

    // Forgets every file counted.  The entries stay, to be counted again
    // without allocating: a scanner counts much the same files each scan.
    // Entries are dropped once they outnumber twice the files of the last
    // round that counted any (and a little more): files that came and went.
    void clear();

    // Every file counted, in no particular order.  The census is empty
    // afterwards.
    std::vector<ScannedFile> takeFiles();

    // The module list, named by `registry`: takeFiles() made into records.
    std::vector<ModuleRecord> takeRecords(ModuleRegistry &registry) { return registry.recordsFor(takeFiles()); }

private:
    // One slot of an open-addressing table, probed linearly: a look-up per
    // mapping reads one or two cache lines and allocates nothing.
    struct FileEntry {
        FileId id;
        std::uint32_t round = 0;  // counted since the census was emptied when round_; 0 = free slot
        std::uint32_t usage = 0;  // 0 once given to another census
        std::uint32_t lastProcess = 0;
        std::uint32_t path = 0;  // its index in paths_
    };

    struct Entered {
        FileEntry &file;
        std::string &path;  // decoded; the least of the paths processes show
        bool fresh;         // new to this round: an entry of an earlier round starts afresh
    };

    Entered enter(FileId id);
    void rebuild(std::size_t slots);
    void drop();

    std::vector<FileEntry> slots_;   // a power of two long, at most half taken
    std::vector<std::string> paths_;  // one per slot taken, kept with their room from round to round
    std::string decoded_;  // reused for each escaped path
    std::uint32_t process_ = 0;
    std::uint32_t round_ = 1;
    std::size_t counted_ = 0;      // entries of this round
    std::size_t lastCounted_ = 0;  // of the last round that counted any
};

}  // namespace platform::toolhelp
