#include "toolhelp/maps_line.h"
#include "toolhelp/module_census.h"

#include <algorithm>
#include <cstring>

namespace platform::toolhelp {

namespace {

// Entries kept from earlier rounds beyond this many times the last round's
// are dropped: files that came and went.
constexpr std::size_t kStaleFactor = 2;
constexpr std::size_t kStaleSlack = 1024;

}  // namespace

void ModuleCensus::beginProcess() { ++process_; }

std::pair<ModuleCensus::FileEntry &, bool> ModuleCensus::enter(FileId id) {
    const auto idAt = [this](std::uint32_t position) { return entries_[position].id; };
    const auto [position, added] = index_.insert(id, static_cast<std::uint32_t>(entries_.size()), idAt);
    if (added) entries_.push_back({id});
    FileEntry &file = entries_[position];
    if (!added && file.round == round_) return {file, false};
    file.round = round_;
    file.usage = 0;
    file.lastProcess = 0;
    file.otherPaths = kNoPath;
    ++counted_;
    return {file, true};
}

// Rounds mostly bring each file's path of the round before: it is
// rewritten where it lies.
void ModuleCensus::setPath(FileEntry &file, std::string_view path) {
    if (path.size() <= file.pathLength) {
        std::memmove(text_.data() + file.pathStart, path.data(), path.size());
        textLeft_ += file.pathLength - path.size();
    } else {
        textLeft_ += file.pathLength;
        file.pathStart = text_.size();
        text_.append(path);
    }
    file.pathLength = static_cast<std::uint32_t>(path.size());
}

// Processes may show one file under different paths (hard links, other
// mount namespaces), one process too.  The least is the file's path, which
// keeps the choice the same from scan to scan, whatever the order of the
// mappings; the others are kept too, for the registry to choose among when
// the least names no file where the program runs.
void ModuleCensus::offerPath(FileEntry &file, std::string_view path, bool first) {
    if (first) {
        file.otherPaths = kNoPath;
        setPath(file, path);
        return;
    }
    const int order = path.compare(pathOf(file));
    if (order == 0) return;
    if (order > 0) {
        addOtherPath(file, path);
        return;
    }
    addOtherPath(file, pathOf(file));
    setPath(file, path);
}

void ModuleCensus::addOtherPath(FileEntry &file, std::string_view path) {
    for (std::uint32_t at = file.otherPaths; at != kNoPath; at = others_[at].next)
        if (otherPathOf(others_[at]) == path) return;
    others_.push_back({file.otherPaths, static_cast<std::uint32_t>(path.size()), otherText_.size()});
    otherText_.append(path);
    file.otherPaths = static_cast<std::uint32_t>(others_.size() - 1);
}

void ModuleCensus::addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor,
                              std::uint64_t inode, std::string_view path, PathForm form, const PathCheck *check) {
    // Only a file has a path that starts with '/': [vdso], anonymous inodes
    // and the like, which both readers may meet, are not modules.
    if (path.empty() || path.front() != '/') return;
    const FileId id{deviceNumber(deviceMajor, deviceMinor), inode};
    auto [file, fresh] = enter(id);
    const bool first = fresh || file.usage == 0;  // new here, or given away
    const bool counted = !first && file.lastProcess == process_;  // a process counts once
    if (form == PathForm::Escaped && path.find('\\') != std::string_view::npos)
        path = check != nullptr ? decodeMapsPath(path, decoded_, id, *check) : decodeMapsPath(path, decoded_);
    offerPath(file, path, first);
    if (counted) return;
    file.lastProcess = process_;
    ++file.usage;
}

void ModuleCensus::addMapsText(std::string_view text, const PathCheck *check) {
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
        addMapping(parsed->deviceMajor, parsed->deviceMinor, parsed->inode, parsed->path, PathForm::Escaped, check);
    }
}

void ModuleCensus::mergeShard(ModuleCensus &other, std::size_t shard, std::size_t shards) {
    for (FileEntry &theirs : other.entries_) {
        // The shard first: another thread may be taking the other entries.
        if (theirs.round != other.round_ || FileIdHash{}(theirs.id) % shards != shard || theirs.usage == 0) continue;
        const std::string_view theirPath = other.pathOf(theirs);
        auto [file, fresh] = enter(theirs.id);
        const bool first = fresh || file.usage == 0;
        // Copied: both entries keep their room for the next round.
        offerPath(file, theirPath, first);
        for (std::uint32_t at = theirs.otherPaths; at != kNoPath; at = other.others_[at].next)
            addOtherPath(file, other.otherPathOf(other.others_[at]));
        // No process of this census's has counted it since: a later
        // beginProcess() starts above 0.
        if (first) file.lastProcess = 0;
        file.usage += theirs.usage;
        theirs.usage = 0;  // given away
    }
}

void ModuleCensus::clear() {
    if (counted_ > 0) lastCounted_ = counted_;
    if (++round_ == 0 || entries_.size() > kStaleFactor * lastCounted_ + kStaleSlack ||
        textLeft_ > text_.size() / 2 + kStaleSlack * 64)
        drop();
    counted_ = 0;
    process_ = 0;
    others_.clear();
    otherText_.clear();
}

// Forgets every entry; the index shrinks to what the last round needed.
void ModuleCensus::drop() {
    index_.reset(lastCounted_);
    entries_.clear();
    text_.clear();
    textLeft_ = 0;
    round_ = 1;
}

std::vector<ScannedFile> ModuleCensus::takeFiles() {
    std::vector<ScannedFile> found;
    found.reserve(counted_);
    for (const FileEntry &file : entries_)
        if (file.round == round_ && file.usage > 0) {
            ScannedFile &taken = found.emplace_back(ScannedFile{file.id, std::string(pathOf(file)), file.usage});
            for (std::uint32_t at = file.otherPaths; at != kNoPath; at = others_[at].next)
                taken.otherPaths.emplace_back(otherPathOf(others_[at]));
        }
    clear();
    return found;
}

}  // namespace platform::toolhelp
