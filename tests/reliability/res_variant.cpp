// Writes a damaged or altered copy of a compiled resource file, for builds
// of the program that must refuse to start:
//   res_variant truncate IN OUT   cut inside the second resource's header
//   res_variant rename IN OUT     the main window's template TARVELIN renamed
//                                 (the class it names keeps its name)
//   res_variant class IN OUT      the main window's first list box of a class
//                                 no one registered: the window is made, its
//                                 controls are not
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The name as a resource file stores it: UTF-16, little-endian.
std::string utf16(const std::string &ascii) {
    std::string wide;
    for (char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) return 2;
    const std::string how = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 64) return 1;
    if (how == "truncate") {
        // The first resource is the empty one every file starts with (32 bytes).
        bytes.resize(32 + 12);
    } else if (how == "rename" || how == "class") {
        // In a resource header: type 5 (a dialog) as 0xFFFF 5, then the name.
        const std::string header = std::string("\xFF\xFF\x05\x00", 4) + utf16("TARVELIN");
        const std::size_t at = bytes.find(header);
        if (at == std::string::npos) return 1;
        if (how == "rename") {
            bytes.replace(at, header.size(), std::string("\xFF\xFF\x05\x00", 4) + utf16("TARVELIX"));
        } else {
            // The compiler writes the item's class by name.
            const std::size_t item = bytes.find(utf16("LISTBOX"), at + header.size());
            if (item == std::string::npos) return 1;
            bytes.replace(item, 14, utf16("LISTBOY"));
        }
    } else {
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
