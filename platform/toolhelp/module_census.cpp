#include "toolhelp/maps_line.h"
#include "toolhelp/module_census.h"

#include <algorithm>

namespace platform::toolhelp {

namespace {

// Entries kept from earlier rounds beyond this many times the last round's
// are dropped: files that came and went.
constexpr std::size_t kStaleFactor = 2;
constexpr std::size_t kStaleSlack = 1024;

// The table's size when it first takes a file.
constexpr std::size_t kFirstSlots = 256;

}  // namespace

void ModuleCensus::beginProcess() { ++process_; }

ModuleCensus::Entered ModuleCensus::enter(FileId id) {
    if (2 * (paths_.size() + 1) > slots_.size()) rebuild(std::max(kFirstSlots, 2 * slots_.size()));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = mixFileId(id) & mask;; i = (i + 1) & mask) {
        FileEntry &file = slots_[i];
        if (file.round == 0) {
            file.id = id;
            file.path = static_cast<std::uint32_t>(paths_.size());
            paths_.emplace_back();
        } else if (file.id != id) {
            continue;
        } else if (file.round == round_) {
            return {file, paths_[file.path], false};
        }
        file.round = round_;
        file.usage = 0;
        file.lastProcess = 0;
        ++counted_;
        return {file, paths_[file.path], true};
    }
}

// Puts every entry into a table of `slots` slots.
void ModuleCensus::rebuild(std::size_t slots) {
    std::vector<FileEntry> old(slots);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const FileEntry &file : old) {
        if (file.round == 0) continue;
        std::size_t i = mixFileId(file.id) & mask;
        while (slots_[i].round != 0) i = (i + 1) & mask;
        slots_[i] = file;
    }
}

void ModuleCensus::addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor,
                              std::uint64_t inode, std::string_view path, PathForm form) {
    // Only a file has a path that starts with '/': [vdso], anonymous inodes
    // and the like, which both readers may meet, are not modules.
    if (path.empty() || path.front() != '/') return;
    auto [file, kept, fresh] = enter(FileId{deviceNumber(deviceMajor, deviceMinor), inode});
    const bool first = fresh || file.usage == 0;  // new here, or given away
    if (!first && file.lastProcess == process_) return;  // this process counts once
    if (form == PathForm::Escaped && path.find('\\') != std::string_view::npos)
        path = decodeMapsPath(path, decoded_);
    // Processes may show one file under different paths (hard links, other
    // mount namespaces); the least keeps the choice the same from scan to scan.
    if (first || path < kept) kept.assign(path);
    file.lastProcess = process_;
    ++file.usage;
}

void ModuleCensus::addMapsText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Most lines do not map with execute permission; the third letter of
        // the permissions, right after the first blank, tells so before the
        // whole line is parsed.  A line it passes over would be malformed or
        // not executable anyway.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank + 3 >= line.size() || line[blank + 3] != 'x') continue;
        const auto parsed = parseMapsLine(line);
        if (!parsed || !parsed->executable) continue;
        addMapping(parsed->deviceMajor, parsed->deviceMinor, parsed->inode, parsed->path,
                   PathForm::Escaped);
    }
}

void ModuleCensus::absorbShard(ModuleCensus &other, std::size_t shard, std::size_t shards) {
    for (FileEntry &theirs : other.slots_) {
        // The shard first: another thread may be taking the other entries.
        if (theirs.round != other.round_ || FileIdHash{}(theirs.id) % shards != shard || theirs.usage == 0) continue;
        const std::string &theirPath = other.paths_[theirs.path];
        auto [file, kept, fresh] = enter(theirs.id);
        const bool first = fresh || file.usage == 0;
        // Copied, not moved: both entries keep their strings for the next round.
        if (first || theirPath < kept) kept = theirPath;
        // No process of this census's has counted it since: a later
        // beginProcess() starts above 0.
        if (first) file.lastProcess = 0;
        file.usage += theirs.usage;
        theirs.usage = 0;  // given away
    }
}

void ModuleCensus::clear() {
    if (counted_ > 0) lastCounted_ = counted_;
    if (++round_ == 0 || paths_.size() > kStaleFactor * lastCounted_ + kStaleSlack) drop();
    counted_ = 0;
    process_ = 0;
}

// Forgets every entry; the table shrinks to what the last round needed.
void ModuleCensus::drop() {
    std::size_t slots = kFirstSlots;
    while (slots < 2 * (lastCounted_ + 1)) slots *= 2;
    slots_.assign(slots, FileEntry{});
    paths_.clear();
    round_ = 1;
}

std::vector<ScannedFile> ModuleCensus::takeFiles() {
    std::vector<ScannedFile> found;
    found.reserve(counted_);
    for (const FileEntry &file : slots_)
        if (file.round == round_ && file.usage > 0) found.push_back({file.id, paths_[file.path], file.usage});
    clear();
    return found;
}

}  // namespace platform::toolhelp
