// The files a process has seen, each with the one name and handle it keeps
// for as long as it is remembered.  The program keys everything on module
// names, so two files must never share one, while a file's stem cut to nine
// bytes often does (libbrotlicommon, libbrotlidec, libbrotlienc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "toolhelp/file_index.h"
#include "toolhelp/module_rules.h"
#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

// What a scan found of one file, before it has a name and a handle.
struct ScannedFile {
    FileId id;
    std::string path;  // decoded and whole
    std::uint32_t usage = 0;
};

class ModuleRegistry {
public:
    // At most `capacity` files are remembered (and so kept in one scan); it
    // cannot exceed kMaxModules, since every remembered file holds a handle.
    explicit ModuleRegistry(std::size_t capacity = kMaxModules);

    // The module list of one scan, sorted by name for enumeration.
    //
    // A remembered file keeps its name and handle.  A file seen for the
    // first time takes the name it asks for when no remembered file holds
    // it (names compare without regard to case), else an alias: that name
    // cut, on a character boundary, so that "~N" fits in nine bytes, with
    // the smallest free N.  New files are named shortest stem first, then by
    // path, so one machine gives the same names every run.  Handles start
    // from preferredHandle() and move to the next free value on a clash,
    // staying within 1..0x7FFF while that range has room.
    //
    // A file is known by its device and inode, which the file system gives
    // to a new file once the old one is deleted: a remembered identity that
    // comes back under a path asking for another name is another file.  It
    // is named afresh, and the file that had the identity keeps its name
    // and handle held, as a file away does, until it is forgotten.
    //
    // When a scan brings more new files than there is room for, the files
    // not seen for the longest time are forgotten.  A scan of more files
    // than the capacity keeps those first by stem, then by path.
    std::vector<ModuleRecord> recordsFor(std::vector<ScannedFile> files);

    std::size_t remembered() const { return files_.size() - free_.size(); }

private:
    static constexpr std::uint32_t kForgotten = UINT32_MAX;  // the rank of a free place

    struct Remembered {
        FileId id;
        std::string asked;          // the name its path asked for (askedName)
        std::uint64_t baseName = 0;  // a hash of its path's base name when last seen
        std::string name;
        std::uint16_t handle = 0;
        std::uint64_t lastSeen = 0;  // the scan that last saw the file
        std::uint32_t rank = 0;      // its place in byName_
        bool replaced = false;       // another file has its identity: no longer found by it
    };

    // What the index needs to tell the files at its places apart.
    auto idAtPlace() const {
        return [this](std::uint32_t place) { return files_[place].id; };
    }
    std::uint32_t find(FileId id) const { return index_.find(id, idAtPlace()); }
    bool stillTheFile(Remembered &known, std::string_view path);
    void makeRoom(std::size_t count);
    void indexRemembered(std::size_t room);
    std::uint32_t remember(Remembered file);
    void rank(std::vector<std::uint32_t> added);
    std::string freeName(std::string_view path);
    std::uint16_t freeHandle(FileId id);

    std::size_t capacity_;
    std::uint64_t scan_ = 0;
    // The files by place: a forgotten file's place is free until a new file
    // takes it, so places never move.
    std::vector<Remembered> files_;
    std::vector<std::uint32_t> free_;
    FileIndex index_;  // the places of the files remembered
    // Every remembered file's place in name order, so that a scan is put in
    // order by rank, not by comparing names.
    std::vector<std::uint32_t> byName_;
    std::unordered_set<std::string> heldNames_;             // folded
    std::unordered_map<std::string, unsigned> aliasFloor_;  // folded name: every alias below is held
    std::vector<bool> handleHeld_ = std::vector<bool>(0x10000);
    std::size_t lowHandlesHeld_ = 0;                        // held within 1..0x7FFF
};

}  // namespace platform::toolhelp
