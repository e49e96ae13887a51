/*
 * Loads the resource bytes found between two markers as an instance of the current window system,
 * either unchanged or with one dialog template given a font. The second way parses the bytes to
 * find the template, walks the raw entries to find its header, and builds new bytes around a
 * rewritten copy. Both end in load(), which aborts the process on failure, so a returned instance
 * needs no check.
 */
#include "program_instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "resources/resource_set.h"
#include "startup/module_image.h"
#include "user/window_system.h"

namespace testing_support {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t dsSetFont = 0x40;

std::span<const std::uint8_t> programResources() {
    return {moduleResourcesBegin, static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin)};
}

HINSTANCE load(std::span<const std::uint8_t> bytes) {
    auto instance = platform::WindowSystem::current().loadInstance(moduleName, bytes);
    if (!instance) {
        std::fprintf(stderr, "the program's resources do not load: %s\n", instance.reason().c_str());
        std::abort();
    }
    return *instance;
}

std::uint32_t u32At(const Bytes &b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

std::uint16_t u16At(const Bytes &b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

void putU32(Bytes &b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, sizeof v); }

std::size_t aligned(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Past a name or number of a plain template: 0, 0xFFFF and a number, or text.
std::size_t skipName(const Bytes &t, std::size_t at) {
    // A number takes the 0xFFFF marker and two bytes more; an empty name is a lone 0 word and ends
    // at + 2.
    if (u16At(t, at) == 0xFFFF) return at + 4;
    while (u16At(t, at) != 0) at += 2;
    return at + 2;
}

// A plain dialog template with a font inserted after its caption.
Bytes withFont(const Bytes &original, std::uint16_t points, const std::string &face) {
    // With no menu, no class and the caption "AB", end goes from 18 to 20, 22 and 26, then to 28
    // past the closing 0.
    std::size_t end = skipName(original, skipName(original, 18));  // after the menu and the class
    while (u16At(original, end) != 0) end += 2;                     // the caption
    end += 2;
    Bytes t(original.begin(), original.begin() + static_cast<long>(end));
    putU32(t, 0, u32At(t, 0) | dsSetFont);
    t.push_back(static_cast<std::uint8_t>(points));
    t.push_back(static_cast<std::uint8_t>(points >> 8));
    // Each char becomes a 16-bit unit with a zero high byte, so this suits ASCII faces.
    for (char c : face) t.insert(t.end(), {static_cast<std::uint8_t>(c), 0});
    t.insert(t.end(), {0, 0});
    // Items start on 4-byte boundaries, so both the new end and the old one are rounded up before
    // the items are copied.
    t.resize(aligned(t.size()), 0);
    t.insert(t.end(), original.begin() + static_cast<long>(aligned(end)), original.end());
    return t;
}

}  // namespace

HINSTANCE loadProgramInstance() { return load(programResources()); }

HINSTANCE loadProgramInstanceWithFont(std::uint16_t points, const std::string &face) {
    const Bytes file(programResources().begin(), programResources().end());
    auto set = platform::resources::ResourceSet::parse(file);
    const platform::resources::Resource *window =
        set ? set->find(platform::resources::ResourceType::Dialog, platform::resources::ResourceName::text("TARVELIN"))
            : nullptr;
    if (window == nullptr) std::abort();
    // The subtraction holds only while the parsed data points into file, which must therefore stay
    // alive and unchanged here.
    const std::size_t dataAt = static_cast<std::size_t>(window->data.data() - file.data());
    const Bytes templateBytes(window->data.begin(), window->data.end());
    // The entry's header: the data's size, the header's size, then the rest.
    std::size_t entry = 0;
    // An entry owns the data when its start plus its header size gives dataAt; otherwise the walk
    // steps over header, data and padding.
    while (entry + u32At(file, entry + 4) != dataAt) {
        entry = aligned(entry + u32At(file, entry + 4) + u32At(file, entry));
        if (entry + 8 > dataAt) std::abort();
    }
    const Bytes changed = withFont(templateBytes, points, face);
    Bytes out(file.begin(), file.begin() + static_cast<long>(dataAt));
    // The size field counts the template without the padding added below.
    putU32(out, entry, static_cast<std::uint32_t>(changed.size()));
    out.insert(out.end(), changed.begin(), changed.end());
    out.resize(aligned(out.size()), 0);
    const std::size_t rest = aligned(dataAt + templateBytes.size());
    if (rest < file.size()) out.insert(out.end(), file.begin() + static_cast<long>(rest), file.end());
    return load(out);
}

}  // namespace testing_support
