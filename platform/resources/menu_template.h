// Menu templates, in the plain form that MENU statements compile to and in
// the extended form of MENUEX.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/resource_set.h"

namespace platform::resources {

struct MenuItemTemplate {
    std::uint16_t flags = 0;  // MF_ bits; MF_END marks the last item of its level
    std::uint16_t id = 0;     // command sent with WM_COMMAND (not for popups)
    std::string text;         // UTF-8, '&' marks the mnemonic
    std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;  // the menu bar
};

Result<MenuTemplate> parseMenuTemplate(std::span<const std::uint8_t> data);

}  // namespace platform::resources
