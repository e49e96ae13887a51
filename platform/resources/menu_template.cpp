#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/byte_reader.h"
#include "resources/menu_template.h"

namespace platform::resources {

namespace {

// Deeper than any menu that a person could use; it bounds the recursion.
constexpr int maximumDepth = 16;

// Reads one level of a plain menu, up to the item flagged as its last.
void readPlainLevel(detail::ByteReader &r, std::vector<MenuItemTemplate> &items, int depth) {
    if (depth > maximumDepth) return r.fail("menu nested more than " + std::to_string(maximumDepth) + " levels deep");
    while (r.ok()) {
        MenuItemTemplate item;
        item.flags = r.u16();
        if (!(item.flags & MF_POPUP)) item.id = r.u16();
        item.text = r.text();
        if (item.flags & MF_POPUP) readPlainLevel(r, item.items, depth + 1);
        if (!r.ok()) return;
        const bool last = item.flags & MF_END;
        items.push_back(std::move(item));
        if (last) return;
    }
}

void readExtendedLevel(detail::ByteReader &r, std::vector<MenuItemTemplate> &items, int depth) {
    if (depth > maximumDepth) return r.fail("menu nested more than " + std::to_string(maximumDepth) + " levels deep");
    while (r.ok()) {
        r.alignTo4();
        const std::uint32_t type = r.u32();
        const std::uint32_t state = r.u32();
        const std::uint32_t id = r.u32();
        const std::uint16_t bits = r.u16();
        MenuItemTemplate item;
        item.text = r.text();
        r.alignTo4();
        // Type and state bits have the plain flags' values; only popup and
        // end are spelled differently.
        item.flags = static_cast<std::uint16_t>((type | state) & ~std::uint32_t{MF_POPUP | MF_END});
        if (bits & MFR_POPUP) {
            item.flags |= MF_POPUP;
            r.u32();  // help context
            readExtendedLevel(r, item.items, depth + 1);
        } else {
            item.id = static_cast<std::uint16_t>(id);
        }
        if (bits & MFR_END) item.flags |= MF_END;
        if (!r.ok()) return;
        items.push_back(std::move(item));
        if (bits & MFR_END) return;
    }
}

}  // namespace

Result<MenuTemplate> parseMenuTemplate(std::span<const std::uint8_t> data) {
    detail::ByteReader r(data);
    const std::uint16_t version = r.u16();
    const std::uint16_t offset = r.u16();  // bytes between this field and the first item
    if (!r.ok()) return Failure{"menu template header: " + r.failure()};
    if (version > 1) return Failure{"menu template version " + std::to_string(version) + " is unknown"};
    r.skip(offset);

    MenuTemplate menu;
    if (version == 0)
        readPlainLevel(r, menu.items, 0);
    else
        readExtendedLevel(r, menu.items, 0);
    if (!r.ok()) return Failure{"menu template: " + r.failure()};
    return menu;
}

}  // namespace platform::resources
