#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/byte_reader.h"
#include "resources/resource_set.h"

namespace platform::resources {

namespace {

// Each header holds its two sizes, a type and a name of at least one code
// unit each, then DataVersion, MemoryFlags, LanguageId, Version and
// Characteristics.
constexpr std::size_t minimumHeaderSize = 8 + 2 + 2 + 16;

Failure broken(std::size_t offset, const std::string &why) {
    return Failure{"resource header at offset " + std::to_string(offset) + ": " + why};
}

struct Entry {
    Resource resource;
    std::size_t next = 0;  // offset of the following header
};

Result<Entry> parseEntry(std::span<const std::uint8_t> bytes, std::size_t offset) {
    const std::span<const std::uint8_t> rest = bytes.subspan(offset);
    detail::ByteReader sizes(rest);
    const std::uint32_t dataSize = sizes.u32();
    const std::uint32_t headerSize = sizes.u32();
    if (!sizes.ok()) return broken(offset, sizes.failure());
    const std::string size = std::to_string(headerSize);
    if (headerSize < minimumHeaderSize) return broken(offset, "header size " + size + " is too small");
    if (headerSize % 4 != 0) return broken(offset, "header size " + size + " is not a multiple of 4");
    if (headerSize > rest.size()) return broken(offset, "the header runs past the end of the file");
    if (dataSize > rest.size() - headerSize)
        return broken(offset, "the data (" + std::to_string(dataSize) + " bytes) runs past the end of the file");

    detail::ByteReader header(rest.first(headerSize));
    header.skip(8);
    Entry entry;
    entry.resource.type = header.nameOrNumber();
    entry.resource.name = header.nameOrNumber();
    header.alignTo4();
    header.u32();  // DataVersion
    header.u16();  // MemoryFlags: moveable, discardable, ...: nothing to do on this host
    entry.resource.language = header.u16();
    header.u32();  // Version
    header.u32();  // Characteristics
    if (!header.ok()) return broken(offset, header.failure());

    entry.resource.data = rest.subspan(headerSize, dataSize);
    std::size_t next = offset + headerSize + dataSize;
    next += (4 - next % 4) % 4;  // data is padded to a multiple of 4, except perhaps at the end
    entry.next = next < bytes.size() ? next : bytes.size();
    return entry;
}

bool isMarker(const Resource &resource) {
    return resource.type.matches(ResourceName::number(0)) && resource.name.matches(ResourceName::number(0)) &&
           resource.data.empty();
}

}  // namespace

Result<ResourceSet> ResourceSet::parse(std::span<const std::uint8_t> bytes) {
    // A 32-bit resource file opens with an empty entry of type 0 and name 0,
    // which no 16-bit one can start with.
    auto first = parseEntry(bytes, 0);
    if (!first || !isMarker(first->resource)) return Failure{"not a compiled 32-bit resource file"};

    ResourceSet set;
    for (std::size_t offset = first->next; offset < bytes.size();) {
        auto entry = parseEntry(bytes, offset);
        if (!entry) return Failure{entry.reason()};
        if (!isMarker(entry->resource)) set.resources_.push_back(std::move(entry->resource));
        offset = entry->next;  // always ahead: a header has minimumHeaderSize bytes
    }
    return set;
}

const Resource *ResourceSet::find(const ResourceName &type, const ResourceName &name) const {
    for (const Resource &resource : resources_)
        if (resource.type.matches(type) && resource.name.matches(name)) return &resource;
    return nullptr;
}

const Resource *ResourceSet::find(ResourceType type, const ResourceName &name) const {
    return find(ResourceName::number(static_cast<std::uint16_t>(type)), name);
}

}  // namespace platform::resources
