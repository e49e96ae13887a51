// Dialog templates, in the plain form that DIALOG statements compile to and
// in the extended form of DIALOGEX.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/resource_set.h"

namespace platform::resources {

struct DialogItemTemplate {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;   // -1 arrives as 0xFFFF
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or a registered class
    ResourceName text;      // the item's text (UTF-8), or a resource number (an icon of an SS_ICON static)
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // x is CW_USEDEFAULT as 0x8000
    std::optional<ResourceName> menu;  // none when the template names no menu
    std::string className;             // empty: the dialog manager's own class
    std::string caption;               // UTF-8
    bool hasFont = false;              // DS_SETFONT
    std::uint16_t pointSize = 0;
    std::string faceName;              // UTF-8
    std::vector<DialogItemTemplate> items;
};

Result<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data);

}  // namespace platform::resources
