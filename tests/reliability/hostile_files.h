// Copies of the probe library under hostile file names, in a private folder:
// control characters (C0, DEL, C1), blanks, bytes that are not UTF-8,
// terminal escapes, markup, a backslash, the characters that reorder text
// and the invisible ones, a name as wide as its column once escaped, a name
// that runs past the path field with a character across its end, and a path
// longer than PATH_MAX through nested folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "toolhelp/module_snapshot.h"

namespace reliability {

struct HostileFile {
    std::string label;
    std::string path;                    // the whole path, as the kernel shows it unescaped
    platform::toolhelp::ModuleRecord expected;  // what TOOLHELP must list for it; the handle is the scan's
};

class HostileFiles {
public:
    // Copies `library` under each name; `valid()` tells whether all were made.
    explicit HostileFiles(const std::string &library);
    ~HostileFiles();
    HostileFiles(const HostileFiles &) = delete;
    HostileFiles &operator=(const HostileFiles &) = delete;

    bool valid() const { return valid_; }
    const std::vector<HostileFile> &files() const { return files_; }
    std::vector<std::string> paths() const;

private:
    bool add(std::string label, const std::string &folder, const std::string &name, std::string expectedName,
             const std::string &library);

    std::filesystem::path root_;
    std::vector<HostileFile> files_;
    bool valid_ = false;
};

}  // namespace reliability
