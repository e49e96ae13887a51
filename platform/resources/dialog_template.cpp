#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/byte_reader.h"
#include "resources/dialog_template.h"

namespace platform::resources {

namespace {

// The built-in classes that a template may name by number, from 0x80 on.
constexpr const char *predefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr std::uint16_t firstPredefinedClass = 0x80;

// The fewest bytes an item takes: its fixed fields, an empty class, an empty
// text and an empty creation data count.
constexpr std::size_t minimumItemSize = 18 + 2 + 2 + 2;
constexpr std::size_t minimumExtendedItemSize = 24 + 2 + 2 + 2;

// What a class given by name or number is called.
std::string className(detail::ByteReader &r, const ResourceName &name) {
    if (!name.isNumber()) return std::get<std::string>(name.value);
    const std::uint16_t number = std::get<std::uint16_t>(name.value);
    const std::size_t index = static_cast<std::size_t>(number - firstPredefinedClass);
    if (number < firstPredefinedClass || index >= std::size(predefinedClasses)) {
        r.fail("unknown class number " + std::to_string(number));
        return {};
    }
    return predefinedClasses[index];
}

// Menu, class and caption: the same in both forms.
void readNames(detail::ByteReader &r, DialogTemplate &dialog) {
    dialog.menu = r.optionalNameOrNumber();
    const auto windowClass = r.optionalNameOrNumber();
    if (windowClass) dialog.className = className(r, *windowClass);
    dialog.caption = r.text();
}

void readItemNames(detail::ByteReader &r, DialogItemTemplate &item) {
    item.className = className(r, r.nameOrNumber());
    item.text = r.nameOrNumber();
    const std::uint16_t extra = r.u16();
    const auto data = r.take(extra);
    item.creationData.assign(data.begin(), data.end());
}

Result<DialogTemplate> finish(const detail::ByteReader &r, DialogTemplate dialog, std::size_t declared) {
    if (r.ok()) return dialog;
    return Failure{"dialog template, item " + std::to_string(dialog.items.size() + 1) + " of " +
                   std::to_string(declared) + ": " + r.failure()};
}

Result<DialogTemplate> parsePlain(detail::ByteReader &r) {
    DialogTemplate dialog;
    dialog.style = r.u32();
    dialog.exStyle = r.u32();
    const std::uint16_t count = r.u16();
    dialog.x = r.i16();
    dialog.y = r.i16();
    dialog.cx = r.i16();
    dialog.cy = r.i16();
    readNames(r, dialog);
    if (dialog.style & DS_SETFONT) {
        dialog.hasFont = true;
        dialog.pointSize = r.u16();
        dialog.faceName = r.text();
    }
    if (!r.ok()) return Failure{"dialog template header: " + r.failure()};

    // The count is only a claim: reserve no more than the bytes can hold.
    dialog.items.reserve(std::min<std::size_t>(count, r.remaining() / minimumItemSize));
    while (dialog.items.size() < count && r.ok()) {
        r.alignTo4();
        DialogItemTemplate item;
        item.style = r.u32();
        item.exStyle = r.u32();
        item.x = r.i16();
        item.y = r.i16();
        item.cx = r.i16();
        item.cy = r.i16();
        item.id = r.u16();
        readItemNames(r, item);
        if (r.ok()) dialog.items.push_back(std::move(item));
    }
    return finish(r, std::move(dialog), count);
}

Result<DialogTemplate> parseExtended(detail::ByteReader &r) {
    DialogTemplate dialog;
    r.skip(4);  // version 1 and the 0xFFFF signature
    r.u32();    // help context
    dialog.exStyle = r.u32();
    dialog.style = r.u32();
    const std::uint16_t count = r.u16();
    dialog.x = r.i16();
    dialog.y = r.i16();
    dialog.cx = r.i16();
    dialog.cy = r.i16();
    readNames(r, dialog);
    if (dialog.style & DS_SETFONT) {  // DS_SHELLFONT includes it
        dialog.hasFont = true;
        dialog.pointSize = r.u16();
        r.u16();  // weight
        r.u8();   // italic
        r.u8();   // character set
        dialog.faceName = r.text();
    }
    if (!r.ok()) return Failure{"dialog template header: " + r.failure()};

    dialog.items.reserve(std::min<std::size_t>(count, r.remaining() / minimumExtendedItemSize));
    while (dialog.items.size() < count && r.ok()) {
        r.alignTo4();
        DialogItemTemplate item;
        r.u32();  // help context
        item.exStyle = r.u32();
        item.style = r.u32();
        item.x = r.i16();
        item.y = r.i16();
        item.cx = r.i16();
        item.cy = r.i16();
        item.id = static_cast<std::uint16_t>(r.u32());  // the window system's IDs are 16 bits
        readItemNames(r, item);
        if (r.ok()) dialog.items.push_back(std::move(item));
    }
    return finish(r, std::move(dialog), count);
}

}  // namespace

Result<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data) {
    detail::ByteReader r(data);
    // The extended form opens with its version, 1, and the signature 0xFFFF.
    const bool extended = data.size() >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    return extended ? parseExtended(r) : parsePlain(r);
}

}  // namespace platform::resources
