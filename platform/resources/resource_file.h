// Reading a compiled resource file (the .res that the resource compiler
// writes): finding a resource by type and by number or name, and decoding the
// dialog templates, menus and icons it holds.  Every reader checks its bounds
// and fails with a reason instead of reading past the end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "support/result.h"

namespace platform::resources {

using platform::Failure;
using platform::Result;

// Resource types by number, as the compiled file numbers them.
enum class ResourceType : std::uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    GroupCursor = 12,
    GroupIcon = 14,
    Version = 16,
};

// A resource's name or type: a 16-bit number or a text (names compare
// without regard to case).
struct ResourceName {
    std::variant<std::uint16_t, std::string> value;

    static ResourceName number(std::uint16_t n) { return {n}; }
    static ResourceName text(std::string s) { return {std::move(s)}; }
    bool isNumber() const { return std::holds_alternative<std::uint16_t>(value); }
    bool matches(const ResourceName &other) const;  // numbers equal, or texts equal ignoring case
};

// Turns the LPCSTR of the API (MAKEINTRESOURCE or a text) into a name.
ResourceName resourceNameFrom(const char *nameOrNumber);

struct Resource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::span<const std::uint8_t> data;  // points into the file's bytes
};

// The resources of one compiled file.  The bytes must outlive the set.
class ResourceSet {
public:
    static Result<ResourceSet> parse(std::span<const std::uint8_t> bytes);

    const Resource *find(const ResourceName &type, const ResourceName &name) const;
    const Resource *find(ResourceType type, const ResourceName &name) const;
    const std::vector<Resource> &all() const { return resources_; }

private:
    std::vector<Resource> resources_;
};

// ---- Dialog templates --------------------------------------------------

struct DialogItemTemplate {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or a registered class
    ResourceName text;      // the item's text (UTF-8), or a resource number (an icon of an SS_ICON static)
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::optional<ResourceName> menu;  // none when the template names no menu
    std::string className;             // empty: the dialog manager's own class
    std::string caption;               // UTF-8
    bool hasFont = false;              // DS_SETFONT
    std::uint16_t pointSize = 0;
    std::string faceName;              // UTF-8
    std::vector<DialogItemTemplate> items;
};

Result<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data);

// ---- Menus -------------------------------------------------------------

struct MenuItemTemplate {
    std::uint16_t flags = 0;  // MF_ bits: 0x10 popup, 0x800 separator, 0x80 last item of its level
    std::uint16_t id = 0;     // command sent with WM_COMMAND (not for popups)
    std::string text;         // UTF-8, '&' marks the mnemonic
    std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;  // the menu bar
};

Result<MenuTemplate> parseMenuTemplate(std::span<const std::uint8_t> data);

// ---- Icons -------------------------------------------------------------

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // width*height pixels, top row first, 0xAARRGGBB
};

// Decodes the icon group `name` of the set: picks the image that best fits
// `preferredSize` and turns its device-independent bitmap (1, 4, 8, 24 or 32
// bits per pixel, with its AND mask) into ARGB pixels.
Result<IconImage> loadIcon(const ResourceSet &set, const ResourceName &name,
                                              int preferredSize = 32);

}  // namespace platform::resources
