// Gathers the executable file mappings of many processes into one module
// list: one module per file (device and inode), counted once per process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

    // The module list sorted by name without regard to case, then by path,
    // and cut to kMaxModules.  The census is empty afterwards.
    std::vector<ModuleRecord> takeRecords();

private:
    struct FileKey {
        std::uint64_t device;
        std::uint64_t inode;
        bool operator==(const FileKey &) const = default;
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey &key) const;
    };
    struct FileEntry {
        std::string path;  // decoded; the least of the paths processes show
        std::uint32_t usage = 0;
        std::uint32_t lastProcess = 0;
    };

    std::unordered_map<FileKey, FileEntry, FileKeyHash> files_;
    std::string decoded_;  // reused for each escaped path
    std::uint32_t process_ = 0;
};

}  // namespace platform::toolhelp
