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
#include "toolhelp/path_lookup.h"

namespace platform::toolhelp {

// What a scan found of one file, before it has a name and a handle.
struct ScannedFile {
    FileId id;
    std::string path;  // decoded and whole: the least of the paths processes show
    std::uint32_t usage = 0;
    std::vector<std::string> otherPaths = {};  // the others, when processes show more than one
};

// The most files a registry remembers: one handle each, and handles stay
// within 1..0x7FFF, so that each prints as a positive 16-bit number.
inline constexpr std::size_t kMaxRemembered = 0x7FFF;

class ModuleRegistry {
public:
    // At most `capacity` files are remembered (and so listed by one scan);
    // it cannot exceed kMaxRemembered.
    explicit ModuleRegistry(std::size_t capacity = kMaxRemembered);

    // The module list of one scan, sorted by name for enumeration.
    //
    // A remembered file keeps its name and handle.  A file seen for the
    // first time takes the name it asks for when no file has had it in
    // this registry's life (names compare without regard to case), else an
    // alias: that name cut, on a character boundary, so that "~N" fits in
    // nine bytes, with the smallest N never given.  Every new file that can
    // have the name it asks for has it before any takes an alias, so an
    // alias is never the very name another new file asks for (a file named
    // "libfoo~1.so").  Among new files that ask for one name, a file that is
    // what its path says comes first, then the shorter stem, then the file
    // more processes map, then the path, so one machine gives the same names
    // every run.  Handles start from preferredHandle() and move to the next
    // free value within 1..0x7FFF on a clash.
    //
    // `lookup` tells whether a path names its file where the program runs:
    // a file whose path does not (another mount namespace's) shows its path
    // with kElsewhereMark after it, unless another path that processes show
    // for it does name it, which it then shows.  A file is looked up when it
    // is first seen under its path (and each scan while processes show it
    // under several).  Without a lookup every path is taken to name its
    // file but those the kernel marks as removed.
    //
    // A file is known by its device and inode, which the file system gives
    // to a new file once the old one is deleted: a remembered identity that
    // comes back under a path asking for another name is another file.  It
    // is named afresh, and the file that had the identity keeps its name
    // and handle held, as a file away does, until it is forgotten.
    //
    // When new files do not fit, the remembered files that neither this scan
    // nor the one before saw are forgotten, those not seen for the longest
    // time first.  A forgotten file's handle may go to a new file; its name
    // never does, so a list taken earlier never shows another file's name:
    // the forgotten file, seen again, is a new file under a new name.  New
    // files that still do not fit, and the files of a scan past the
    // capacity, are left out of the list (leftOut()): the last by stem, then
    // by path.
    std::vector<ModuleRecord> recordsFor(std::vector<ScannedFile> files, const PathLookup *lookup = nullptr);

    // How many files the last recordsFor() left out of its list.
    std::size_t leftOut() const { return leftOut_; }

    std::size_t remembered() const { return files_.size() - free_.size(); }

private:
    static constexpr std::uint32_t kForgotten = UINT32_MAX;  // the rank of a free place

    struct Remembered {
        FileId id;
        std::string asked;          // the name its path asked for (askedName)
        std::uint64_t pathHash = 0;  // a hash of its path when last seen
        PathStanding standing = PathStanding::Here;  // of that path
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
    struct Fresh;
    void lookUp(std::vector<ScannedFile> &files, const std::vector<std::uint32_t> &places,
                std::vector<std::uint64_t> &hashes, std::vector<PathStanding> &standings, const PathLookup *lookup);
    bool stillTheFile(Remembered &known, const ScannedFile &file, std::uint64_t pathHash, PathStanding standing);
    std::size_t makeRoom(std::size_t count);
    bool nameGiven(const std::string &folded) const;
    void indexRemembered(std::size_t room);
    std::uint32_t remember(Remembered file);
    void rank(std::vector<std::uint32_t> added);
    bool takeName(const std::string &name);
    std::string freeAlias(const std::string &name);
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
    std::unordered_set<std::string> heldNames_;  // folded, of the files remembered
    // Hashes of the folded names of the files forgotten: never given again.
    // A hash that two names share only makes the second take an alias.
    std::unordered_set<std::uint64_t> retiredNames_;
    std::unordered_map<std::string, unsigned> aliasFloor_;  // folded name: every alias below was given
    std::vector<bool> handleHeld_ = std::vector<bool>(kMaxRemembered + 1);
    std::size_t leftOut_ = 0;
};

}  // namespace platform::toolhelp
