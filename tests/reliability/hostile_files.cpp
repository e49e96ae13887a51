#include "hostile_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "toolhelp/module_rules.h"

namespace reliability {

namespace {

namespace th = platform::toolhelp;

// Opens `path` folder by folder, so that a path longer than PATH_MAX can be
// reached; makes the missing folders when `create` is set.  -1 on failure.
int openFolder(const std::string &path, bool create) {
    // `path` must be absolute, since the walk starts at "/" and skips the first byte. The caller
    // closes the descriptor returned.
    int fd = open("/", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    std::size_t from = 1;
    while (fd >= 0 && from < path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string part = path.substr(from, to - from);
        // The result is ignored because the folder may exist already; if it could not be made, the
        // openat below fails and ends the walk with -1.
        if (create) mkdirat(fd, part.c_str(), 0755);
        const int next = openat(fd, part.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        close(fd);
        fd = next;
        from = to + 1;
    }
    return fd;
}

// Removes everything in the folder `fd`, however deep.
void removeContents(int fd) {
    // closedir closes the descriptor that fdopendir was given, so it gets a duplicate and `fd`
    // stays open for unlinkat and for the caller.
    DIR *dir = fdopendir(dup(fd));
    if (dir == nullptr) return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Without AT_REMOVEDIR this removes files and links but fails on a folder, which is then
        // emptied and removed below.
        if (unlinkat(fd, name.c_str(), 0) == 0) continue;
        const int child = openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        if (child < 0) continue;
        removeContents(child);
        close(child);
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    closedir(dir);
}

}  // namespace

HostileFiles::HostileFiles(const std::string &library) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-hostile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    chmod(pattern.c_str(), 0755);  // another user's process must reach them too
    const std::string root = root_.string();

    bool made = true;
    made = add("newline", root, "new\nline.so", "new\nline", library) && made;
    made = add("tab", root, "tab\there.so", "tab\there", library) && made;
    // As wide as the differences list's name column in the terminal (eleven cells), escaped.
    made = add("as wide as the name column", root, "q\u202Egn.so", "q\u202Egn", library) && made;
    made = add("spaces", root, " two  spaces .so", " two  spa", library) && made;
    made = add("not UTF-8", root, "lat\xE9\xFF.so", "lat\xE9\xFF", library) && made;
    made = add("terminal escapes", root, "\x1B[31mred\x1B[0m\x07.so", "\x1B[31mred\x1B", library) && made;
    made = add("markup", root, "<b>bold<i>&amp;.so", "<b>bold<i", library) && made;
    made = add("backslash", root, "back\\slash.so", "back\\slas", library) && made;
    made = add("return", root, "cr\rOVERWRITE.so", "cr\rOVERWR", library) && made;
    made = add("C1 control", root, "c1\xC2\x9B" "2J.so", "c1\xC2\x9B" "2J", library) && made;
    made = add("DEL", root, "del\x7F" "ete.so", "del\x7F" "ete", library) && made;
    made = add("right-to-left override", root, "rlo\u202Eos.so", "rlo\u202Eos", library) && made;
    // Names start with a letter here, so that none sorts after the "zz"
    // names other tests look for at the end of the differences.
    made = add("other bidi controls", root, "bi\u2066\u200F.so", "bi\u2066\u200F", library) && made;
    made = add("Arabic letter mark", root, "alm\u061C.so", "alm\u061C", library) && made;
    made = add("zero width space", root, "libc\u200B.so", "libc\u200B", library) && made;
    made = add("zero width joiners", root, "zw\u200C\u200D.so", "zw\u200C\u200D", library) && made;
    made = add("word joiner, invisible plus", root, "wj\u2060\u2064.so", "wj\u2060\u2064", library) && made;
    made = add("grapheme joiner", root, "cgj\u034F.so", "cgj\u034F", library) && made;
    made = add("soft hyphen", root, "soft\u00ADhy.so", "soft\u00ADhy", library) && made;
    made = add("Hangul filler", root, "hf\u3164.so", "hf\u3164", library) && made;
    made = add("tag character", root, "tag\U000E0041.so", "tag\U000E0041", library) && made;
    made = add("variation selector", root, "vs\uFE0F.so", "vs\uFE0F", library) && made;

    // A name of 2-byte characters that runs past the 255-byte field, placed
    // so that a character straddles the field's end, and its module name
    // also stops short of splitting one.
    std::string longName = "long";
    for (int i = 0; i < 120; ++i) longName += "\xC3\xA9";
    longName += ".so";
    const std::size_t firstCharacter = root.size() + 1 + 1 + 1 + 4;  // root, '/', pad, '/', "long"
    const std::string pad = (th::kModulePathBytes - firstCharacter) % 2 == 1 ? "p" : "pp";
    made = add("name past the path field", root + "/" + pad, longName, "long\xC3\xA9\xC3\xA9", library) && made;

    std::string deep = root;
    for (int i = 0; i < 20; ++i) deep += "/d" + std::to_string(i) + std::string(230, 'x');
    made = add("path past PATH_MAX", deep, "deep.so", "deep", library) && made;
    valid_ = made;
}

HostileFiles::~HostileFiles() {
    if (root_.empty()) return;
    const int fd = openFolder(root_.string(), false);
    if (fd >= 0) {
        removeContents(fd);
        close(fd);
    }
    rmdir(root_.c_str());
}

bool HostileFiles::add(std::string label, const std::string &folder, const std::string &name,
                       std::string expectedName, const std::string &library) {
    std::ifstream in(library, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int dir = openFolder(folder, true);
    if (dir < 0 || bytes.empty()) return false;
    const int fd = openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0755);
    close(dir);
    if (fd < 0) return false;
    // A short write counts as failure, so only complete copies are listed.
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) return false;

    HostileFile file;
    file.label = std::move(label);
    file.path = folder + "/" + name;
    file.expected.name = std::move(expectedName);
    file.expected.usage = 1;
    // Whole characters only: a 2-byte character that would end past byte
    // 255 is left out whole.
    std::size_t cut = std::min(file.path.size(), th::kModulePathBytes);
    // `cut` is the first byte left out; if it is a continuation byte (10xxxxxx), its character
    // began earlier. With the padded name `cut` goes from 255 to 254. One step is enough because
    // the characters at the cut have at most 2 bytes.
    if (cut < file.path.size() && (static_cast<unsigned char>(file.path[cut]) & 0xC0) == 0x80) --cut;
    file.expected.path = file.path.substr(0, cut);
    files_.push_back(std::move(file));
    return true;
}

std::vector<std::string> HostileFiles::paths() const {
    std::vector<std::string> result;
    for (const HostileFile &file : files_) result.push_back(file.path);
    return result;
}

}  // namespace reliability
