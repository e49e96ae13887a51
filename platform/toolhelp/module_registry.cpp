#include "toolhelp/module_registry.h"

#include <algorithm>
#include <iterator>

#include "support/text.h"

namespace platform::toolhelp {

namespace {

constexpr std::uint16_t kLowHandles = 0x7FFF;  // 1..0x7FFF print as positive numbers

// Names are unique, so this order is total.
bool byName(std::string_view a, std::string_view b) {
    return compareNoCase(foldedPrefix(a), a, foldedPrefix(b), b) < 0;
}

bool byIdentity(const FileId &a, const FileId &b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

// Which files a scan of more than `capacity` keeps: the first by stem, then
// by path.  Rare enough that a second sort does not matter.
void keepFirst(std::vector<ScannedFile> &files, std::size_t capacity) {
    if (files.size() <= capacity) return;
    const auto before = [](const ScannedFile &a, const ScannedFile &b) {
        if (const int byStem = compareNoCase(moduleStem(a.path), moduleStem(b.path))) return byStem < 0;
        if (a.path != b.path) return a.path < b.path;
        return byIdentity(a.id, b.id);
    };
    std::nth_element(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(capacity), files.end(), before);
    files.resize(capacity);
}

}  // namespace

ModuleRegistry::ModuleRegistry(std::size_t capacity) : capacity_(std::min(capacity, kMaxModules)) {}

std::vector<ModuleRecord> ModuleRegistry::recordsFor(std::vector<ScannedFile> files) {
    ++scan_;
    keepFirst(files, capacity_);

    struct Found {
        ScannedFile *file;
        const Remembered *as;
    };
    std::vector<Found> found;
    found.reserve(files.size());
    // New files with their stem's length, found once: the sort below
    // compares each many times.
    struct Fresh {
        std::size_t stem;
        ScannedFile *file;
    };
    std::vector<Fresh> fresh;
    for (ScannedFile &file : files) {
        const auto it = files_.find(file.id);
        if (it == files_.end()) {
            fresh.push_back({moduleStem(file.path).size(), &file});
            continue;
        }
        it->second.lastSeen = scan_;
        found.push_back({&file, &it->second});
    }

    if (!fresh.empty()) {
        makeRoom(fresh.size());
        std::vector<Remembered *> added;
        added.reserve(fresh.size());
        // The same machine gives the same names: libbabeltrace is named
        // before libbabeltrace-ctf, so it keeps "libbabelt".
        std::sort(fresh.begin(), fresh.end(), [](const Fresh &a, const Fresh &b) {
            if (a.stem != b.stem) return a.stem < b.stem;
            if (const int byPath = a.file->path.compare(b.file->path)) return byPath < 0;
            return byIdentity(a.file->id, b.file->id);
        });
        for (const Fresh &f : fresh) {
            ScannedFile *file = f.file;
            Remembered entry;
            entry.name = freeName(file->path);
            entry.handle = freeHandle(file->id);
            entry.lastSeen = scan_;
            const auto [it, inserted] = files_.emplace(file->id, std::move(entry));
            found.push_back({file, &it->second});
            added.push_back(&it->second);
        }
        rank(std::move(added));
    }

    // Positions are sorted by their file's rank in name order: an integer
    // compare, where names would take a string compare each.
    std::vector<std::uint64_t> order;
    order.reserve(found.size());
    for (std::uint32_t i = 0; i < found.size(); ++i) order.push_back(std::uint64_t{found[i].as->rank} << 32 | i);
    std::sort(order.begin(), order.end());

    std::vector<ModuleRecord> records;
    records.reserve(order.size());
    for (const std::uint64_t position : order) {
        const Found &f = found[static_cast<std::uint32_t>(position)];
        ModuleRecord &record = records.emplace_back();
        record.name = f.as->name;
        record.handle = f.as->handle;
        record.usage = static_cast<std::uint16_t>(std::min<std::uint32_t>(f.file->usage, 0xFFFF));
        // The path moves into its record unless it must be cut.
        const std::string_view kept = utf8Prefix(f.file->path, kModulePathBytes);
        if (kept.size() == f.file->path.size())
            record.path = std::move(f.file->path);
        else
            record.path = std::string(kept);
    }
    return records;
}

void ModuleRegistry::makeRoom(std::size_t count) {
    if (files_.size() + count <= capacity_) return;
    const std::size_t excess = files_.size() + count - capacity_;
    // Only files this scan has not seen can go; there are enough of them,
    // since one scan keeps at most `capacity_` files.
    std::vector<decltype(files_)::iterator> idle;
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->second.lastSeen != scan_) idle.push_back(it);
    const std::size_t forget = std::min(excess, idle.size());
    std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(forget), idle.end(),
                      [](const auto &a, const auto &b) {
                          if (a->second.lastSeen != b->second.lastSeen) return a->second.lastSeen < b->second.lastSeen;
                          return compareNoCase(a->second.name, b->second.name) < 0;
                      });
    constexpr std::uint32_t forgotten = UINT32_MAX;
    for (std::size_t i = 0; i < forget; ++i) idle[i]->second.rank = forgotten;
    std::erase_if(byName_, [](const Remembered *file) { return file->rank == forgotten; });
    for (std::size_t i = 0; i < forget; ++i) {
        const Remembered &gone = idle[i]->second;
        heldNames_.erase(lowercase(gone.name));
        handleHeld_[gone.handle] = false;
        if (gone.handle <= kLowHandles) --lowHandlesHeld_;
        files_.erase(idle[i]);
    }
    // A freed name may be an alias below some floor.
    if (forget > 0) aliasFloor_.clear();
}

// Puts the files just named among the others: sorted alone, then merged,
// so a scan that brings a few new files does not sort every name again.
void ModuleRegistry::rank(std::vector<Remembered *> added) {
    const auto before = [](const Remembered *a, const Remembered *b) { return byName(a->name, b->name); };
    std::sort(added.begin(), added.end(), before);
    std::vector<Remembered *> merged;
    merged.reserve(byName_.size() + added.size());
    std::merge(byName_.begin(), byName_.end(), added.begin(), added.end(), std::back_inserter(merged), before);
    byName_ = std::move(merged);
    for (std::uint32_t i = 0; i < byName_.size(); ++i) byName_[i]->rank = i;
}

std::string ModuleRegistry::freeName(std::string_view path) {
    std::string name = moduleNameForPath(path);
    std::string folded = lowercase(name);
    if (heldNames_.insert(folded).second) return name;

    unsigned &floor = aliasFloor_.try_emplace(folded, 1u).first->second;
    for (unsigned n = floor;; ++n) {
        std::string suffix(1, '~');
        suffix += std::to_string(n);
        std::string alias(utf8Prefix(name, kModuleNameBytes - suffix.size()));
        alias += suffix;
        if (heldNames_.insert(lowercase(alias)).second) {
            floor = n + 1;
            return alias;
        }
    }
}

std::uint16_t ModuleRegistry::freeHandle(FileId id) {
    // Within 1..0x7FFF while it has room, then within 0x8000..0xFFFF; the
    // capacity leaves a free value in one of them.
    const bool low = lowHandlesHeld_ < kLowHandles;
    const unsigned first = low ? 1u : 0x8000u;
    const unsigned span = low ? kLowHandles : 0x8000u;
    unsigned handle = first + (preferredHandle(id) - 1u) % span;
    while (handleHeld_[handle]) handle = handle + 1 == first + span ? first : handle + 1;
    handleHeld_[handle] = true;
    if (low) ++lowHandlesHeld_;
    return static_cast<std::uint16_t>(handle);
}

}  // namespace platform::toolhelp
