#include <algorithm>

#include "toolhelp/maps_line.h"
#include "toolhelp/module_census.h"
#include "toolhelp/module_rules.h"
#include "support/text.h"

namespace platform::toolhelp {

namespace {

// The first eight folded bytes of `name`, the first in the highest byte and
// zeros past its end: when two of these differ, they order as
// compareNoCase() orders the whole names.
std::uint64_t foldedPrefix(std::string_view name) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix <<= 8;
        if (i < name.size()) prefix |= foldCase(static_cast<unsigned char>(name[i]));
    }
    return prefix;
}

}  // namespace

std::size_t ModuleCensus::FileKeyHash::operator()(const FileKey &key) const {
    std::uint64_t x = key.inode ^ (key.device * 0x9E3779B97F4A7C15ull);
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<std::size_t>(x);
}

void ModuleCensus::beginProcess() { ++process_; }

void ModuleCensus::addMapping(std::uint32_t deviceMajor, std::uint32_t deviceMinor,
                              std::uint64_t inode, std::string_view path, PathForm form) {
    // Only a file has a path that starts with '/': [vdso], anonymous inodes
    // and the like, which both readers may meet, are not modules.
    if (path.empty() || path.front() != '/') return;
    const auto [it, inserted] = files_.try_emplace(FileKey{deviceNumber(deviceMajor, deviceMinor), inode});
    FileEntry &file = it->second;
    if (!inserted && file.lastProcess == process_) return;  // this process counts once
    if (form == PathForm::Escaped && path.find('\\') != std::string_view::npos)
        path = decodeMapsPath(path, decoded_);
    // Processes may show one file under different paths (hard links, other
    // mount namespaces); the least keeps the choice the same from scan to scan.
    if (inserted || path < file.path) file.path.assign(path);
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

std::vector<ModuleRecord> ModuleCensus::takeRecords() {
    struct Found {
        ModuleRecord record;
        std::string path;  // whole, for the order; the record's is cut
        FileKey key{};
    };
    std::vector<Found> found;
    found.reserve(files_.size());
    for (auto &[key, file] : files_) {
        Found &f = found.emplace_back();
        f.record.name = moduleNameForPath(file.path);
        f.record.handle = moduleHandleFor(key.device, key.inode);
        f.record.usage = static_cast<std::uint16_t>(std::min<std::uint32_t>(file.usage, 0xFFFF));
        f.path = std::move(file.path);
        f.key = key;
    }
    files_.clear();
    process_ = 0;

    // Positions are sorted, not the entries: moving three strings for each
    // swap cost more than the comparisons.  Each carries the first bytes of
    // its folded name, which settle most comparisons without the strings.
    struct Position {
        std::uint64_t namePrefix;
        std::uint32_t index;
    };
    std::vector<Position> order;
    order.reserve(found.size());
    for (std::uint32_t i = 0; i < found.size(); ++i) order.push_back({foldedPrefix(found[i].record.name), i});
    std::sort(order.begin(), order.end(), [&found](const Position &p, const Position &q) {
        if (p.namePrefix != q.namePrefix) return p.namePrefix < q.namePrefix;
        const Found &a = found[p.index], &b = found[q.index];
        if (const int byName = compareNoCase(a.record.name, b.record.name)) return byName < 0;
        if (const int byPath = compareNoCase(a.path, b.path)) return byPath < 0;
        if (a.path != b.path) return a.path < b.path;
        if (a.key.device != b.key.device) return a.key.device < b.key.device;
        return a.key.inode < b.key.inode;
    });
    if (order.size() > kMaxModules) order.resize(kMaxModules);

    std::vector<ModuleRecord> records;
    records.reserve(order.size());
    for (const Position &position : order) {
        Found &f = found[position.index];
        if (f.path.size() <= kModulePathBytes)
            f.record.path = std::move(f.path);
        else
            f.record.path = std::string(utf8Prefix(f.path, kModulePathBytes));
        records.push_back(std::move(f.record));
    }
    return records;
}

}  // namespace platform::toolhelp
