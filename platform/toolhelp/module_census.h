// Gathers the executable file mappings of many processes into one module
// list: one module per file (device and inode), counted once per process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolhelp/file_index.h"
#include "toolhelp/maps_line.h"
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
    // start with '/' is no file and is passed over.  `check`, when given,
    // tells what an escaped path names where its text is ambiguous
    // (decodeMapsPath).
    void addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor, std::uint64_t inode,
                    std::string_view path, PathForm form, const PathCheck *check = nullptr);

    // Every line of one process's maps text, newline-separated.  Lines that
    // are malformed or do not map with execute permission are passed over.
    void addMapsText(std::string_view text, const PathCheck *check = nullptr);

    // Adds what `other` counted of the files in `shard` (of `shards`, by
    // their identity's hash), as if its processes had been added here: usage
    // adds up and the least path wins.  Each process must have been counted
    // by one census only.  Threads may take different shards of one census at
    // once.  What `other` gave no longer counts there.
    void mergeShard(ModuleCensus &other, std::size_t shard, std::size_t shards);

    // The files counted since the census was last emptied, given away or not.
    std::size_t size() const { return counted_; }

    // The files the census holds entries for, counted this round or not.
    std::size_t kept() const { return entries_.size(); }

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
    // Entries lie in the order they were made, their paths back to back in
    // one text, found by identity through index_; merging reads the entries
    // and their paths straight through.
    struct FileEntry {
        FileId id;
        std::size_t pathStart = 0;  // in text_: decoded, the least of the paths processes show
        std::uint32_t pathLength = 0;
        std::uint32_t round = 0;  // counted since the census was emptied when round_
        std::uint32_t usage = 0;  // 0 once given to another census
        std::uint32_t lastProcess = 0;
        std::uint32_t otherPaths = kNoPath;  // the first of the other paths processes show, in others_
    };

    // A path other than the least that processes show for one file: rare
    // (hard links, other mount namespaces), so kept apart, in a list per file.
    struct OtherPath {
        std::uint32_t next;
        std::uint32_t length;
        std::size_t start;  // in otherText_
    };
    static constexpr std::uint32_t kNoPath = UINT32_MAX;

    // The entry of `id`, and whether it is new to this round: an entry of an
    // earlier round starts afresh.
    std::pair<FileEntry &, bool> enter(FileId id);
    std::string_view pathOf(const FileEntry &file) const { return {text_.data() + file.pathStart, file.pathLength}; }
    void setPath(FileEntry &file, std::string_view path);
    void offerPath(FileEntry &file, std::string_view path, bool first);
    void addOtherPath(FileEntry &file, std::string_view path);
    std::string_view otherPathOf(const OtherPath &other) const { return {otherText_.data() + other.start, other.length}; }
    void drop();

    std::vector<FileEntry> entries_;
    FileIndex index_;
    std::string text_;         // every entry's path; a path replaced by a longer one leaves its bytes behind
    std::size_t textLeft_ = 0;  // bytes of text_ no entry's path holds
    std::vector<OtherPath> others_;  // of this round
    std::string otherText_;
    std::string decoded_;  // reused for each escaped path
    std::uint32_t process_ = 0;
    std::uint32_t round_ = 1;
    std::size_t counted_ = 0;      // entries of this round
    std::size_t lastCounted_ = 0;  // of the last round that counted any
};

}  // namespace platform::toolhelp
