/*
 * Loads an icon through two lookups in the resource set. The group resource yields a directory,
 * best chooses an entry from it, and that entry's number finds the Icon resource that
 * decodeIconBitmap decodes. The directory only guides the choice: the size and depth of the result
 * come from the bitmap itself. Failures after the group is found are prefixed with the icon's
 * name.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/byte_reader.h"
#include "resources/dib.h"
#include "resources/icon_image.h"

namespace platform::resources {

namespace {

constexpr std::uint16_t iconGroupType = 1;  // 2 would be a cursor group
constexpr std::size_t entrySize = 14;

// One line of an icon group's directory.
struct GroupEntry {
    int side = 0;  // width; 0 in the file means 256
    int bitCount = 0;
    std::uint16_t image = 0;  // the number of its Icon resource
};

std::string describe(const ResourceName &name) {
    if (name.isNumber()) return "icon " + std::to_string(std::get<std::uint16_t>(name.value));
    return "icon \"" + std::get<std::string>(name.value) + "\"";
}

// Succeeds only with at least one entry, which best depends on.
Result<std::vector<GroupEntry>> readDirectory(std::span<const std::uint8_t> data) {
    detail::ByteReader r(data);
    const std::uint16_t reserved = r.u16();
    const std::uint16_t type = r.u16();
    const std::uint16_t count = r.u16();
    if (!r.ok()) return Failure{"icon directory: " + r.failure()};
    if (reserved != 0 || type != iconGroupType) return Failure{"not an icon directory"};
    if (count == 0) return Failure{"icon directory lists no image"};
    // Three entries need 42 bytes; with 41 left, 41 / 14 = 2 and the directory is refused. The
    // loop reads exactly 14 bytes per entry, so it needs no further check of the reader.
    if (count > r.remaining() / entrySize)
        return Failure{"icon directory lists " + std::to_string(count) + " images but has room for " +
                       std::to_string(r.remaining() / entrySize)};

    std::vector<GroupEntry> entries;
    entries.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        GroupEntry entry;
        const std::uint8_t width = r.u8();
        r.u8();  // height: icons are square, and the bitmap says it again
        const std::uint8_t colours = r.u8();
        r.u8();  // reserved
        r.u16();  // planes
        entry.bitCount = r.u16();
        r.u32();  // bytes of the image: its resource says how many it has
        entry.image = r.u16();
        entry.side = width == 0 ? 256 : width;
        // Without a stated depth, the colour count supplies one for ranking: 2 gives 1 bit, 16
        // gives 4, and 0 gives 8, since a byte cannot hold 256.
        if (entry.bitCount == 0) entry.bitCount = colours == 0 ? 8 : (colours <= 2 ? 1 : colours <= 16 ? 4 : 8);
        entries.push_back(entry);
    }
    return entries;
}

// Needs a non-empty vector and returns a reference into it, so the vector must outlive the result.
// For a preferred 32, sides 16 and 48 are equally far and the greater depth wins; on a full tie
// the earlier entry stays.
const GroupEntry &best(const std::vector<GroupEntry> &entries, int preferredSize) {
    const GroupEntry *chosen = &entries.front();
    for (const GroupEntry &entry : entries) {
        const int distance = std::abs(entry.side - preferredSize);
        const int chosenDistance = std::abs(chosen->side - preferredSize);
        if (distance < chosenDistance || (distance == chosenDistance && entry.bitCount > chosen->bitCount))
            chosen = &entry;
    }
    return *chosen;
}

}  // namespace

Result<IconImage> loadIcon(const ResourceSet &set, const ResourceName &name, int preferredSize) {
    const Resource *group = set.find(ResourceType::GroupIcon, name);
    if (group == nullptr) return Failure{"no " + describe(name)};
    auto entries = readDirectory(group->data);
    if (!entries) return Failure{describe(name) + ": " + entries.reason()};

    const GroupEntry &entry = best(*entries, preferredSize);
    const Resource *image = set.find(ResourceType::Icon, ResourceName::number(entry.image));
    if (image == nullptr) return Failure{describe(name) + ": its image " + std::to_string(entry.image) + " is missing"};
    auto decoded = detail::decodeIconBitmap(image->data);
    if (!decoded) return Failure{describe(name) + ": " + decoded.reason()};
    return decoded;
}

}  // namespace platform::resources
