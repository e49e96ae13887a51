#include "toolhelp/module_registry.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "support/hash.h"
#include "support/text.h"

namespace platform::toolhelp {

namespace {

// Names are unique, so this order is total.
bool byName(std::string_view a, std::string_view b) {
    return compareNoCase(foldedPrefix(a), a, foldedPrefix(b), b) < 0;
}

// A fingerprint of `text` (a path, a folded name), eight bytes at a time:
// it runs for every file of every scan.
std::uint64_t fingerprint(std::string_view text) {
    const char *name = text.data();
    const std::size_t length = text.size();
    const auto word = [&](std::size_t at) {
        std::uint64_t bytes;
        std::memcpy(&bytes, name + at, sizeof bytes);
        return bytes;
    };
    std::uint64_t hash = length;
    if (length < 8) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, name, length);
        return mix64(hash ^ bytes);
    }
    for (std::size_t at = 0; at + 8 < length; at += 8) hash = (hash ^ word(at)) * 0x9E3779B97F4A7C15ull;
    return mix64(hash ^ word(length - 8));  // the last eight, which may overlap the word before
}

bool byIdentity(const FileId &a, const FileId &b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

// Which of `files` a list with room for `room` keeps: the first by stem,
// then by path.  Rare enough that a second sort does not matter.
template <typename File, typename ScannedOf>
void keepFirst(std::vector<File> &files, std::size_t room, ScannedOf scanned) {
    if (files.size() <= room) return;
    const auto before = [&](const File &x, const File &y) {
        const ScannedFile &a = scanned(x), &b = scanned(y);
        if (const int byStem = compareNoCase(moduleStem(a.path), moduleStem(b.path))) return byStem < 0;
        if (a.path != b.path) return a.path < b.path;
        return byIdentity(a.id, b.id);
    };
    std::nth_element(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(room), files.end(), before);
    files.resize(room);
}

}  // namespace

ModuleRegistry::ModuleRegistry(std::size_t capacity) : capacity_(std::min(capacity, kMaxRemembered)) {}

// A new file, with what its naming compares, found once: the sort below
// compares each many times.
struct ModuleRegistry::Fresh {
    ScannedFile *file;
    std::size_t stem;
    PathStanding standing;
    std::uint64_t pathHash;
};

namespace {

// The kernel's mark after a path is the file's own name when the whole
// path, mark and all, names the file.
bool markIsName(const ScannedFile &file, PathStanding standing) {
    return standing == PathStanding::Here && file.path.ends_with(kDeletedMark);
}

// The path a record shows: a path that names nothing here says so.
std::string shownPath(std::string &path, PathStanding standing) {
    if (standing == PathStanding::Elsewhere) {
        std::string shown(utf8Prefix(path, kModulePathBytes - kElsewhereMark.size()));
        shown += kElsewhereMark;
        return shown;
    }
    const std::string_view kept = utf8Prefix(path, kModulePathBytes);
    if (kept.size() == path.size()) return std::move(path);
    return std::string(kept);
}

}  // namespace

std::vector<ModuleRecord> ModuleRegistry::recordsFor(std::vector<ScannedFile> files, const PathLookup *lookup) {
    ++scan_;
    leftOut_ = files.size() > capacity_ ? files.size() - capacity_ : 0;
    keepFirst(files, capacity_, [](const ScannedFile &file) -> const ScannedFile & { return file; });

    // Where each file stands: remembered under the path it shows now, or to
    // be looked up.
    std::vector<std::uint32_t> places(files.size());
    std::vector<std::uint64_t> hashes(files.size());
    std::vector<PathStanding> standings(files.size(), PathStanding::Here);
    for (std::size_t i = 0; i < files.size(); ++i) {
        places[i] = find(files[i].id);
        hashes[i] = fingerprint(files[i].path);
    }
    lookUp(files, places, hashes, standings, lookup);

    struct Found {
        ScannedFile *file;
        std::uint32_t place;
        PathStanding standing;
    };
    std::vector<Found> found;
    found.reserve(files.size());
    std::vector<Fresh> fresh;
    bool replaced = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ScannedFile &file = files[i];
        std::uint32_t place = places[i];
        if (place != FileIndex::kAbsent && !stillTheFile(files_[place], file, hashes[i], standings[i])) {
            files_[place].replaced = replaced = true;
            place = FileIndex::kAbsent;
        }
        if (place == FileIndex::kAbsent) {
            fresh.push_back(
                {&file, moduleStem(file.path, markIsName(file, standings[i])).size(), standings[i], hashes[i]});
            continue;
        }
        files_[place].lastSeen = scan_;
        found.push_back({&file, place, standings[i]});
    }
    // The files that gave up their identities are no longer found by them,
    // before the new files take those identities.  One scan shows each
    // identity once, so the index may wait for the last of them.
    if (replaced) indexRemembered(remembered());

    if (!fresh.empty()) {
        const std::size_t room = makeRoom(fresh.size());
        if (room < fresh.size()) {
            leftOut_ += fresh.size() - room;
            keepFirst(fresh, room, [](const Fresh &f) -> const ScannedFile & { return *f.file; });
        }
        std::vector<std::uint32_t> added;
        added.reserve(fresh.size());
        // Who has the name a file asks for, the same on one machine every
        // run: a file that is what its path says before an impostor of
        // another namespace or a memory file; libbabeltrace before
        // libbabeltrace-ctf, so it keeps "libbabelt"; a library many
        // processes map before a stray copy.
        std::sort(fresh.begin(), fresh.end(), [](const Fresh &a, const Fresh &b) {
            const bool aHere = a.standing == PathStanding::Here, bHere = b.standing == PathStanding::Here;
            if (aHere != bHere) return aHere;
            if (a.stem != b.stem) return a.stem < b.stem;
            if (a.file->usage != b.file->usage) return a.file->usage > b.file->usage;
            if (const int byPath = a.file->path.compare(b.file->path)) return byPath < 0;
            return byIdentity(a.file->id, b.file->id);
        });
        // Every file that can have the name it asks for has it first, then
        // the others take aliases.
        std::vector<std::string> asked(fresh.size());
        std::vector<bool> own(fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            asked[i] = askedName(fresh[i].file->path, markIsName(*fresh[i].file, fresh[i].standing));
            own[i] = takeName(asked[i]);
        }
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ScannedFile *file = fresh[i].file;
            Remembered entry;
            entry.id = file->id;
            entry.name = own[i] ? asked[i] : freeAlias(asked[i]);
            entry.asked = std::move(asked[i]);
            entry.pathHash = fresh[i].pathHash;
            entry.standing = fresh[i].standing;
            entry.handle = freeHandle(file->id);
            entry.lastSeen = scan_;
            const std::uint32_t place = remember(std::move(entry));
            found.push_back({file, place, fresh[i].standing});
            added.push_back(place);
        }
        rank(std::move(added));
    }

    // No two files share a rank, so the files fall into name order by it
    // without a sort.
    std::vector<std::uint32_t> byRank(byName_.size(), FileIndex::kAbsent);
    for (std::uint32_t i = 0; i < found.size(); ++i) byRank[files_[found[i].place].rank] = i;

    std::vector<ModuleRecord> records;
    records.reserve(found.size());
    for (const std::uint32_t position : byRank) {
        if (position == FileIndex::kAbsent) continue;
        const Found &f = found[position];
        const Remembered &as = files_[f.place];
        ModuleRecord &record = records.emplace_back();
        record.name = as.name;
        record.handle = as.handle;
        record.usage = static_cast<std::uint16_t>(std::min<std::uint32_t>(f.file->usage, 0xFFFF));
        record.path = shownPath(f.file->path, f.standing);
    }
    return records;
}

// Where each file's path leads: remembered for a file seen under that path
// before, else asked of `lookup`, all at once.  A file that processes show
// under several paths shows the least that names it here.
void ModuleRegistry::lookUp(std::vector<ScannedFile> &files, const std::vector<std::uint32_t> &places,
                            std::vector<std::uint64_t> &hashes, std::vector<PathStanding> &standings,
                            const PathLookup *lookup) {
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::uint32_t place = places[i];
        if (place != FileIndex::kAbsent && files_[place].pathHash == hashes[i] && files[i].otherPaths.empty())
            standings[i] = files_[place].standing;
        else if (lookup != nullptr)
            asked.push_back(i);
        else
            standings[i] = files[i].path.ends_with(kDeletedMark) ? PathStanding::Deleted : PathStanding::Here;
    }
    if (asked.empty()) return;

    std::vector<PathQuestion> questions;
    for (const std::size_t i : asked) {
        questions.push_back({files[i].path, files[i].id});
        for (const std::string &other : files[i].otherPaths) questions.push_back({other, files[i].id});
    }
    lookup->answer(questions);

    std::size_t at = 0;
    for (const std::size_t i : asked) {
        ScannedFile &file = files[i];
        const std::size_t paths = 1 + file.otherPaths.size();
        const PathQuestion *first = &questions[at];
        at += paths;
        if (first->names) {
            standings[i] = PathStanding::Here;
            continue;
        }
        // The other paths in byte order: the least that names the file.
        std::size_t best = paths;
        for (std::size_t k = 1; k < paths; ++k)
            if (first[k].names && (best == paths || file.otherPaths[k - 1] < file.otherPaths[best - 1])) best = k;
        if (best != paths) {
            std::swap(file.path, file.otherPaths[best - 1]);
            hashes[i] = fingerprint(file.path);
            standings[i] = PathStanding::Here;
        } else {
            standings[i] = file.path.ends_with(kDeletedMark) ? PathStanding::Deleted : PathStanding::Elsewhere;
        }
    }
}

// Whether the remembered file `known` is the one a scan shows under its
// path with its identity: a path that asks for another name is another
// file.  Mostly the path is the one of the scan before, which a hash tells.
bool ModuleRegistry::stillTheFile(Remembered &known, const ScannedFile &file, std::uint64_t hash,
                                  PathStanding standing) {
    if (hash == known.pathHash) return true;
    if (!equalNoCase(askedName(file.path, markIsName(file, standing)), known.asked)) return false;
    known.pathHash = hash;
    known.standing = standing;
    return true;
}

// A free place if there is one, else a new one.
std::uint32_t ModuleRegistry::remember(Remembered file) {
    std::uint32_t place;
    if (!free_.empty()) {
        place = free_.back();
        free_.pop_back();
        files_[place] = std::move(file);
    } else {
        place = static_cast<std::uint32_t>(files_.size());
        files_.push_back(std::move(file));
    }
    index_.insert(files_[place].id, place, idAtPlace());
    return place;
}

// Forgets files, if need be, so that `count` new ones fit, and says how
// many do.  Only files that neither this scan nor the one before saw can
// go: a list the program took from the last scan may still show them.
std::size_t ModuleRegistry::makeRoom(std::size_t count) {
    if (remembered() + count <= capacity_) return count;
    const std::size_t excess = remembered() + count - capacity_;
    std::vector<std::uint32_t> idle;
    for (std::uint32_t place = 0; place < files_.size(); ++place)
        if (files_[place].rank != kForgotten && files_[place].lastSeen + 1 < scan_) idle.push_back(place);
    const std::size_t forget = std::min(excess, idle.size());
    if (forget > 0) {
        std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(forget), idle.end(),
                          [this](std::uint32_t a, std::uint32_t b) {
                              const Remembered &x = files_[a], &y = files_[b];
                              if (x.lastSeen != y.lastSeen) return x.lastSeen < y.lastSeen;
                              return compareNoCase(x.name, y.name) < 0;
                          });
        for (std::size_t i = 0; i < forget; ++i) files_[idle[i]].rank = kForgotten;
        std::erase_if(byName_, [this](std::uint32_t place) { return files_[place].rank == kForgotten; });
        for (std::size_t i = 0; i < forget; ++i) {
            Remembered &gone = files_[idle[i]];
            std::string folded = lowercase(gone.name);
            retiredNames_.insert(fingerprint(folded));
            heldNames_.erase(folded);
            handleHeld_[gone.handle] = false;
            free_.push_back(idle[i]);
        }
    }
    const std::size_t room = std::min(count, capacity_ - remembered());
    if (forget > 0) indexRemembered(remembered() + room);
    return room;
}

bool ModuleRegistry::nameGiven(const std::string &folded) const {
    return heldNames_.count(folded) != 0 || retiredNames_.count(fingerprint(folded)) != 0;
}

// The index holds the files still remembered by their identity, and only
// those, with room for `room`.
void ModuleRegistry::indexRemembered(std::size_t room) {
    index_.reset(room);
    for (std::uint32_t place = 0; place < files_.size(); ++place)
        if (files_[place].rank != kForgotten && !files_[place].replaced)
            index_.insert(files_[place].id, place, idAtPlace());
}

// Puts the files just named among the others: sorted alone, then merged,
// so a scan that brings a few new files does not sort every name again.
void ModuleRegistry::rank(std::vector<std::uint32_t> added) {
    const auto before = [this](std::uint32_t a, std::uint32_t b) { return byName(files_[a].name, files_[b].name); };
    std::sort(added.begin(), added.end(), before);
    std::vector<std::uint32_t> merged;
    merged.reserve(byName_.size() + added.size());
    std::merge(byName_.begin(), byName_.end(), added.begin(), added.end(), std::back_inserter(merged), before);
    byName_ = std::move(merged);
    for (std::uint32_t i = 0; i < byName_.size(); ++i) files_[byName_[i]].rank = i;
}

// Holds `name` for a new file, when no file has had it.
bool ModuleRegistry::takeName(const std::string &name) {
    std::string folded = lowercase(name);
    if (retiredNames_.count(fingerprint(folded)) != 0) return false;
    return heldNames_.insert(std::move(folded)).second;
}

// The alias of `name` with the smallest number never given, held.
std::string ModuleRegistry::freeAlias(const std::string &name) {
    const std::string folded = lowercase(name);
    unsigned &floor = aliasFloor_.try_emplace(folded, 1u).first->second;
    for (unsigned n = floor;; ++n) {
        std::string suffix(1, '~');
        suffix += std::to_string(n);
        std::string alias(utf8Prefix(name, kModuleNameBytes - suffix.size()));
        alias += suffix;
        std::string foldedAlias = lowercase(alias);
        if (!nameGiven(foldedAlias)) {
            heldNames_.insert(std::move(foldedAlias));
            floor = n + 1;
            return alias;
        }
    }
}

std::uint16_t ModuleRegistry::freeHandle(FileId id) {
    // The capacity leaves a free value within 1..0x7FFF.
    unsigned handle = preferredHandle(id);
    while (handleHeld_[handle]) handle = handle == kMaxRemembered ? 1u : handle + 1;
    handleHeld_[handle] = true;
    return static_cast<std::uint16_t>(handle);
}

}  // namespace platform::toolhelp
