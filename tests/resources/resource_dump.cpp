/*
 * Turns a resource set into four texts keyed by file name: an index of its entries, the dialogs,
 * the menus and the icons. dumpResources walks the set and hands an entry to the dump function for
 * its type, which appends to the string it gets by reference. Dialogs, menus and icon images go
 * through the platform's own parsers, while an icon group's directory is read here from its bytes.
 * A dialog, menu or image that fails to parse becomes an "unreadable" line with the reason, and
 * the walk goes on. The style texts share one routine, flagNames, whose result depends on the
 * order of the table it is given.
 */
#include "resource_dump.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "resources/dib.h"

namespace res = platform::resources;

namespace tarvelin_test {

namespace {

// `digits` is a minimum width, filled with zeros: hex(0x409, 4) gives 0x0409. With the widths used
// here the longest result is 0x and eight digits, which fits the buffer with its terminator.
std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// A text as a C literal would write it, so that line breaks, tabs and bytes
// beyond ASCII are visible.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that 0xE9 prints as \xE9. As a negative char it would be
    // widened to FFFFFFE9 on the way into snprintf.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            // Four characters and the terminator; %02X keeps a small byte such as 0x01 at two
            // digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string nameOf(const res::ResourceName &name) {
    // Numbers stay bare and texts get quotes, so the number 5 and the name "5" remain distinct in
    // the output.
    if (name.isNumber()) return std::to_string(std::get<std::uint16_t>(name.value));
    return quoted(std::get<std::string>(name.value));
}

const char *typeName(const res::ResourceName &type) {
    // A type given by name, like a number without a case below, yields a null pointer. The caller
    // must test for it before it makes a string of the result.
    if (!type.isNumber()) return nullptr;
    switch (static_cast<res::ResourceType>(std::get<std::uint16_t>(type.value))) {
    case res::ResourceType::Cursor: return "CURSOR";
    case res::ResourceType::Bitmap: return "BITMAP";
    case res::ResourceType::Icon: return "ICON";
    case res::ResourceType::Menu: return "MENU";
    case res::ResourceType::Dialog: return "DIALOG";
    case res::ResourceType::String: return "STRING";
    case res::ResourceType::GroupCursor: return "GROUP_CURSOR";
    case res::ResourceType::GroupIcon: return "GROUP_ICON";
    case res::ResourceType::Version: return "VERSION";
    }
    return nullptr;
}

bool isType(const res::Resource &resource, res::ResourceType type) {
    return resource.type.matches(res::ResourceName::number(static_cast<std::uint16_t>(type)));
}

struct Flag {
    // May hold several bits at once; flagNames then asks for all of them before it uses the name.
    std::uint32_t bits;
    const char *name;
};

// Names the bits of `style` from `flags` (each taken whole, the first that
// fits first), then the control type of the low four bits when `types` has
// one, then whatever is left in hex.
std::string flagNames(std::uint32_t style, const std::vector<Flag> &flags,
                      const std::vector<const char *> &types = {}) {
    std::string out;
    auto add = [&](const std::string &name) { out += (out.empty() ? "" : "|") + name; };
    if (!types.empty()) {
        // The low four bits are a number here, not flags, so they are looked up by position and
        // cleared before the flag loop. The type therefore comes out first: a BUTTON style of
        // 0x50010001 reads BS_DEFPUSHBUTTON|WS_CHILD|WS_VISIBLE|WS_TABSTOP. A number past the
        // table, or on a null entry, prints as "type N".
        const std::uint32_t type = style & 0x0F;
        add(type < types.size() && types[type] != nullptr ? types[type] : "type " + std::to_string(type));
        style &= ~0x0Fu;
    }
    // A matched flag's bits are cleared, so a later entry cannot name them again. A flag made of
    // several bits must stand before its parts. Entries of zero are skipped because zero would fit
    // any style.
    for (const Flag &flag : flags)
        if ((style & flag.bits) == flag.bits && flag.bits != 0) {
            add(flag.name);
            style &= ~flag.bits;
        }
    // Bits without a name still show up, so a change in them is not lost. A style of zero without
    // control types returns an empty string.
    if (style != 0) add(hex(style, 8));
    return out;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together and has to precede both: 0x00C00000 then reads
// WS_CAPTION, and 0x00800000 alone reads WS_BORDER. The bits 0x00020000 and 0x00010000 are absent
// because their meaning differs between dialogs and controls; the two style functions below add
// their own names.
const std::vector<Flag> windowFlags = {
    {WS_POPUP, "WS_POPUP"},           {WS_CHILD, "WS_CHILD"},
    {WS_MINIMIZE, "WS_MINIMIZE"},     {WS_VISIBLE, "WS_VISIBLE"},
    {WS_DISABLED, "WS_DISABLED"},     {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"},
    {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"}, {WS_MAXIMIZE, "WS_MAXIMIZE"},
    {WS_CAPTION, "WS_CAPTION"},       {WS_BORDER, "WS_BORDER"},
    {WS_DLGFRAME, "WS_DLGFRAME"},     {WS_VSCROLL, "WS_VSCROLL"},
    {WS_HSCROLL, "WS_HSCROLL"},       {WS_SYSMENU, "WS_SYSMENU"},
    {WS_THICKFRAME, "WS_THICKFRAME"},
};

// `flags` is a copy, so the shared windowFlags table is not changed. The additions go to the end
// and are tried after the window flags.
std::vector<Flag> with(std::vector<Flag> flags, const std::vector<Flag> &more) {
    flags.insert(flags.end(), more.begin(), more.end());
    return flags;
}

// A dialog's own style: the two bits that are WS_GROUP and WS_TABSTOP on a
// control are the minimize and maximize boxes on a window.
std::string dialogStyle(std::uint32_t style) {
    // No control types are passed, because the low bits of a dialog style are flags of their own,
    // DS_ABSALIGN and DS_SYSMODAL among them. For example 0x80C80080 reads
    // WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME.
    return flagNames(style, with(windowFlags, {{WS_MINIMIZEBOX, "WS_MINIMIZEBOX"},
                                               {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
                                               {DS_ABSALIGN, "DS_ABSALIGN"},
                                               {DS_SYSMODAL, "DS_SYSMODAL"},
                                               {DS_LOCALEDIT, "DS_LOCALEDIT"},
                                               {DS_SETFONT, "DS_SETFONT"},
                                               {DS_MODALFRAME, "DS_MODALFRAME"},
                                               {DS_NOIDLEMSG, "DS_NOIDLEMSG"}}));
}

std::string itemStyle(const std::string &className, std::uint32_t style) {
    const std::vector<Flag> child = with(windowFlags, {{WS_GROUP, "WS_GROUP"}, {WS_TABSTOP, "WS_TABSTOP"}});
    // The position in the list is the button type, so the order must follow the BS_ values:
    // BS_GROUPBOX is 7 and stands eighth.
    if (className == "BUTTON")
        return flagNames(style, child,
                         {"BS_PUSHBUTTON", "BS_DEFPUSHBUTTON", "BS_CHECKBOX", "BS_AUTOCHECKBOX", "BS_RADIOBUTTON",
                          "BS_3STATE", "BS_AUTO3STATE", "BS_GROUPBOX", "BS_USERBUTTON", "BS_AUTORADIOBUTTON"});
    // The null entries hold places 4 to 10 so that SS_SIMPLE lands on 11; a static of type 5
    // prints as "type 5". SS_LEFT is 0, so even a static without style bits gets a type name.
    if (className == "STATIC")
        return flagNames(style, with(child, {{SS_NOPREFIX, "SS_NOPREFIX"}}),
                         {"SS_LEFT", "SS_CENTER", "SS_RIGHT", "SS_ICON", nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, "SS_SIMPLE", "SS_LEFTNOWORDWRAP"});
    // The low bits of a list box are separate flags, LBS_NOTIFY and LBS_SORT among them, so no
    // type list is given here.
    if (className == "LISTBOX")
        return flagNames(style, with(child, {{LBS_NOTIFY, "LBS_NOTIFY"},
                                             {LBS_SORT, "LBS_SORT"},
                                             {LBS_NOREDRAW, "LBS_NOREDRAW"},
                                             {LBS_MULTIPLESEL, "LBS_MULTIPLESEL"},
                                             {LBS_HASSTRINGS, "LBS_HASSTRINGS"},
                                             {LBS_USETABSTOPS, "LBS_USETABSTOPS"},
                                             {LBS_NOINTEGRALHEIGHT, "LBS_NOINTEGRALHEIGHT"}}));
    // For other classes the bits that belong to the class come out in hex: an EDIT style of
    // 0x50010080 ends in |0x00000080.
    return flagNames(style, child);
}

std::string place(int x, int y, int cx, int cy) {
    // The 16-bit CW_USEDEFAULT is 0x8000, which as a signed coordinate is -32768. The cast makes
    // both forms compare equal.
    const std::string across = static_cast<std::uint16_t>(x) == 0x8000 ? "CW_USEDEFAULT" : std::to_string(x);
    return "at " + across + "," + std::to_string(y) + " size " + std::to_string(cx) + "x" + std::to_string(cy);
}

void dumpDialog(std::string &out, const res::Resource &resource) {
    // The heading is written before parsing, so an unreadable template can still be told by its
    // name.
    out += "DIALOG " + nameOf(resource.name) + "\n";
    const auto parsed = res::parseDialogTemplate(resource.data);
    if (!parsed) {
        out += "  unreadable: " + parsed.reason() + "\n\n";
        return;
    }
    const res::DialogTemplate &d = *parsed;
    out += "  style   " + hex(d.style, 8) + " " + dialogStyle(d.style) + "\n";
    out += "  exstyle " + hex(d.exStyle, 8) + "\n";
    out += "  " + place(d.x, d.y, d.cx, d.cy) + "\n";
    out += "  class   " + (d.className.empty() ? std::string("(the dialog manager's)") : quoted(d.className)) + "\n";
    out += "  menu    " + (d.menu ? nameOf(*d.menu) : std::string("none")) + "\n";
    out += "  caption " + quoted(d.caption) + "\n";
    out += "  font    " + (d.hasFont ? std::to_string(d.pointSize) + " " + quoted(d.faceName) : std::string("none")) +
           "\n";
    out += "  " + std::to_string(d.items.size()) + " items, in creation (and tab) order:\n";
    int number = 0;
    for (const res::DialogItemTemplate &item : d.items) {
        // The 16-bit id 0xFFFF is shown as the -1 that a resource script writes for controls
        // nobody addresses.
        const std::string id = item.id == 0xFFFF ? std::string("-1") : std::to_string(item.id);
        // An item's text may be a resource number, as for an icon static; the word "resource"
        // keeps it apart from a quoted caption.
        const std::string text = item.text.isNumber() ? "resource " + nameOf(item.text) : nameOf(item.text);
        out += "  " + std::to_string(++number) + ". " + item.className + " id " + id + " " + text + " " +
               place(item.x, item.y, item.cx, item.cy) + "\n";
        out += "     style " + hex(item.style, 8) + " " + itemStyle(item.className, item.style) + "\n";
        // The extended style and the creation data get a line only when there is something in
        // them, which keeps the usual item at two lines.
        if (item.exStyle != 0) out += "     exstyle " + hex(item.exStyle, 8) + "\n";
        if (!item.creationData.empty())
            out += "     creation data: " + std::to_string(item.creationData.size()) + " bytes\n";
    }
    out += "\n";
}

std::string menuFlags(std::uint16_t flags) {
    // Each entry is a single bit, so their order only sets the order of the names: 0x0090 reads
    // MF_POPUP|MF_END.
    return flagNames(flags, {{MF_GRAYED, "MF_GRAYED"},
                             {MF_DISABLED, "MF_DISABLED"},
                             {MF_CHECKED, "MF_CHECKED"},
                             {MF_POPUP, "MF_POPUP"},
                             {MF_END, "MF_END"},
                             {MF_SEPARATOR, "MF_SEPARATOR"}});
}

void dumpMenuItems(std::string &out, const std::vector<res::MenuItemTemplate> &items, int depth) {
    for (const res::MenuItemTemplate &item : items) {
        out += std::string(static_cast<std::size_t>(2 * depth), ' ') + quoted(item.text);
        // A popup has no command of its own in a menu template, so only other items show an id.
        if (!(item.flags & MF_POPUP)) out += " command " + std::to_string(item.id);
        // flagNames would return an empty string for zero, hence the word "plain".
        out += " [" + (item.flags != 0 ? menuFlags(item.flags) : std::string("plain")) + "]\n";
        // The recursion ends at an item without children, where the loop has nothing to do. Each
        // level is indented two more spaces.
        dumpMenuItems(out, item.items, depth + 1);
    }
}

void dumpMenu(std::string &out, const res::Resource &resource) {
    out += "MENU " + nameOf(resource.name) + "\n";
    const auto parsed = res::parseMenuTemplate(resource.data);
    if (!parsed)
        out += "  unreadable: " + parsed.reason() + "\n";
    else
        dumpMenuItems(out, parsed->items, 1);
    out += "\n";
}

// The letters for the sixteen colours of the standard palette.
char letterFor(std::uint32_t argb) {
    // Alpha is tested before colour: a pixel with zero alpha is '.' whatever its colour bits hold.
    // Only full alpha can earn a letter, so 0xFFFF0000 is 'R' and 0x80FF0000 is '?'.
    if ((argb >> 24) == 0) return '.';
    // The legend at the head of icons.txt, written in dumpResources, spells out these letters;
    // change both together.
    static const std::pair<std::uint32_t, char> colours[] = {
        {0x000000, 'k'}, {0x800000, 'r'}, {0x008000, 'g'}, {0x808000, 'y'}, {0x000080, 'b'}, {0x800080, 'm'},
        {0x008080, 'c'}, {0xC0C0C0, 's'}, {0x808080, 'd'}, {0xFF0000, 'R'}, {0x00FF00, 'G'}, {0xFFFF00, 'Y'},
        {0x0000FF, 'B'}, {0xFF00FF, 'M'}, {0x00FFFF, 'C'}, {0xFFFFFF, 'W'},
    };
    for (const auto &[rgb, letter] : colours)
        if ((argb & 0xFFFFFF) == rgb && (argb >> 24) == 0xFF) return letter;
    return '?';
}

void dumpImage(std::string &out, const res::Resource &resource) {
    out += "ICON image " + nameOf(resource.name) + ": ";
    const auto image = res::detail::decodeIconBitmap(resource.data);
    if (!image) {
        out += "unreadable: " + image.reason() + "\n\n";
        return;
    }
    out += std::to_string(image->width) + "x" + std::to_string(image->height) + ", " +
           std::to_string(image->bitsPerPixel) + " bits per pixel\n";
    // One character per pixel, in the order the decoder stores the rows. In an image 32 wide,
    // column 3 of row 2 is index 2 * 32 + 3 = 67.
    for (int y = 0; y < image->height; ++y) {
        out += "  ";
        for (int x = 0; x < image->width; ++x)
            out += letterFor(image->argb[static_cast<std::size_t>(y * image->width + x)]);
        out += "\n";
    }
    out += "\n";
}

std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Low byte first: 0x10, 0x01 gives 0x0110. If either byte lies past the end the result is 0,
    // so a directory too short to hold its count lists no images.
    return at + 1 < bytes.size() ? static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0;
}

// The group's directory as its bytes say, then which image the reader picks
// for the sizes a desktop asks for.
void dumpGroup(std::string &out, const res::ResourceSet &set, const res::Resource &resource) {
    out += "GROUP_ICON " + nameOf(resource.name) + "\n";
    const std::span<const std::uint8_t> bytes = resource.data;
    // The directory opens with three 16-bit words, the last of which, at offset 4, is the number
    // of images.
    const std::uint16_t count = le16(bytes, 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Entries of 14 bytes follow the 6-byte header, so entry 2 starts at 6 + 28 = 34.
        const std::size_t entry = 6 + 14u * i;
        // The count comes from the data itself and may promise more entries than there are bytes;
        // the listing stops at the last whole one.
        if (entry + 14 > bytes.size()) break;
        // The width has one byte, in which 256 does not fit; 0 means 256.
        const int side = bytes[entry] == 0 ? 256 : bytes[entry];
        // Offset 12 holds the number of the icon image, the same one dumpImage prints, and offset
        // 6 its colour depth.
        out += "  image " + std::to_string(le16(bytes, entry + 12)) + ": " + std::to_string(side) + " pixels, " +
               std::to_string(le16(bytes, entry + 6)) + " bits per pixel\n";
    }
    out += "  picked for:";
    for (const int wanted : {16, 20, 22, 24, 32, 40, 48, 64, 256}) {
        // The whole set is passed since a group holds only the numbers of its images, not their
        // pixels. A pick reads as wanted=width/depth, so 20=16/4 would be a 16 pixel image of 4
        // bits chosen for 20.
        const auto icon = res::loadIcon(set, resource.name, wanted);
        out += " " + std::to_string(wanted) + "=" +
               (icon ? std::to_string(icon->width) + "/" + std::to_string(icon->bitsPerPixel) : std::string("none"));
    }
    out += "\n\n";
}

}  // namespace

std::map<std::string, std::string> dumpResources(const res::ResourceSet &set) {
    std::string index = "# The compiled resource file, in file order: type, name, language, bytes.\n";
    std::string dialogs = "# The dialog templates; positions and sizes in template units.\n\n";
    std::string menus = "# The menus.\n\n";
    std::string icons =
        "# The icon groups, then each image in letters: k r g y b m c s for black, dark red, dark green,\n"
        "# olive, navy, purple, teal, silver; d R G Y B M C W for grey, red, green, yellow, blue,\n"
        "# magenta, cyan, white; '.' transparent, '?' any other colour.\n\n";
    for (const res::Resource &resource : set.all()) {
        const char *type = typeName(resource.type);
        // A type without a known name is still indexed, as "type" and its number or quoted name.
        index += (type != nullptr ? std::string(type) : "type " + nameOf(resource.type)) + " " +
                 nameOf(resource.name) + " language " + hex(resource.language, 4) + ", " +
                 std::to_string(resource.data.size()) + " bytes\n";
        // Entries of types other than these three and icon images appear in the index alone.
        if (isType(resource, res::ResourceType::Dialog)) dumpDialog(dialogs, resource);
        if (isType(resource, res::ResourceType::Menu)) dumpMenu(menus, resource);
        if (isType(resource, res::ResourceType::GroupIcon)) dumpGroup(icons, set, resource);
    }
    // A second walk, so that the images follow all the groups wherever they lie in the file.
    for (const res::Resource &resource : set.all())
        if (isType(resource, res::ResourceType::Icon)) dumpImage(icons, resource);
    return {{"resources.txt", index}, {"dialogs.txt", dialogs}, {"menus.txt", menus}, {"icons.txt", icons}};
}

}  // namespace tarvelin_test
