#include "toolhelp/maps_line.h"
#include "toolhelp/module_census.h"

namespace platform::toolhelp {

void ModuleCensus::beginProcess() { ++process_; }

void ModuleCensus::addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor,
                              std::uint64_t inode, std::string_view path, PathForm form) {
    // Only a file has a path that starts with '/': [vdso], anonymous inodes
    // and the like, which both readers may meet, are not modules.
    if (path.empty() || path.front() != '/') return;
    const auto [it, inserted] = files_.try_emplace(FileId{deviceNumber(deviceMajor, deviceMinor), inode});
    FileEntry &file = it->second;
    const bool first = inserted || file.usage == 0;  // new here, or given away
    if (!first && file.lastProcess == process_) return;  // this process counts once
    if (form == PathForm::Escaped && path.find('\\') != std::string_view::npos)
        path = decodeMapsPath(path, decoded_);
    // Processes may show one file under different paths (hard links, other
    // mount namespaces); the least keeps the choice the same from scan to scan.
    if (first || path < file.path) file.path.assign(path);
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
    for (auto &[id, theirs] : other.files_) {
        // The shard first: another thread may be taking the other entries.
        if (FileIdHash{}(id) % shards != shard || theirs.usage == 0) continue;
        const auto [it, inserted] = files_.try_emplace(id);
        FileEntry &file = it->second;
        const bool first = inserted || file.usage == 0;
        if (first || theirs.path < file.path) file.path = std::move(theirs.path);
        // No process of this census's has counted it since: a later
        // beginProcess() starts above 0.
        if (first) file.lastProcess = 0;
        file.usage += theirs.usage;
        theirs.usage = 0;  // given away
    }
}

void ModuleCensus::clear() {
    files_.clear();
    process_ = 0;
}

std::vector<ScannedFile> ModuleCensus::takeFiles() {
    std::vector<ScannedFile> found;
    found.reserve(files_.size());
    for (auto &[id, file] : files_)
        if (file.usage > 0) found.push_back({id, std::move(file.path), file.usage});
    files_.clear();
    process_ = 0;
    return found;
}

}  // namespace platform::toolhelp
