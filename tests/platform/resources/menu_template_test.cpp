// Menu templates in both forms, and damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "res_writer.h"
#include "resources/resource_file.h"

namespace res = platform::resources;
using res_test::Bytes;

namespace {

// Builds menu templates as raw bytes in the plain and the extended form and checks what
// res::parseMenuTemplate makes of them. Both nested builders describe one menu, so
// expectNestedMenu can judge either result. The other tests cover extra header bytes, the depth
// limit, truncated input and damaged input, where a refusal has to carry a reason. The constants
// are the plain form's flag bits, and the parsed items are expected to use them whichever form was
// read.
constexpr std::uint16_t popup = 0x10, end = 0x80, grayed = 0x01, checked = 0x08, separator = 0x800;

// Takes the bytes by value and returns the longer copy, so calls can be nested to add several
// items in a row.
Bytes plainItem(Bytes b, std::uint16_t flags, std::uint16_t id, std::u16string_view text) {
    return b.u16(flags).u16(id).text(text);
}

// &File { &Open 10 (checked), separator, &Recent { One 11 }, E&xit 12 }, &Help { &About 13 (grayed) }
Bytes nestedPlainMenu() {
    Bytes b;
    // Version 0 and no extra header bytes, so the first item starts at byte 4.
    b.u16(0).u16(0);
    // A popup has no id: its text follows the flags at once, and the items after it are its
    // children until one carries `end`.
    b.u16(popup).text(u"&File");
    b.u16(checked).u16(10).text(u"&Open");
    // A separator still takes an id and a text, here just the NUL.
    b.u16(separator).u16(0).text(u"");
    b.u16(popup).text(u"&Recent");
    // `end` closes only the innermost open list, so the next item belongs to &File again.
    b.u16(end).u16(11).text(u"One");
    b.u16(end).u16(12).text(u"E&xit");
    // The last item of the top level, yet its own children still follow. The menu is over only
    // when &About closes that inner list.
    b.u16(popup | end).text(u"&Help");
    b.u16(grayed | end).u16(13).text(u"&About");
    return b;
}

// A failed ASSERT leaves only this helper, not the calling test. Sizes are asserted before the
// items are indexed.
void expectNestedMenu(const res::MenuTemplate &menu) {
    ASSERT_EQ(menu.items.size(), 2u);
    const res::MenuItemTemplate &file = menu.items[0];
    EXPECT_EQ(file.text, "&File");
    EXPECT_EQ(file.flags & popup, popup);
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].text, "&Open");
    EXPECT_EQ(file.items[0].id, 10);
    EXPECT_EQ(file.items[0].flags & checked, checked);
    EXPECT_EQ(file.items[1].flags & separator, separator);
    EXPECT_EQ(file.items[2].text, "&Recent");
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_EQ(file.items[2].items[0].text, "One");
    EXPECT_EQ(file.items[2].items[0].id, 11);
    EXPECT_EQ(file.items[3].text, "E&xit");
    EXPECT_EQ(file.items[3].id, 12);
    // The extended builder gives the last-item mark as 0x80 in a separate field, so this also
    // checks that it reaches the common flags.
    EXPECT_EQ(file.items[3].flags & end, end);
    const res::MenuItemTemplate &help = menu.items[1];
    EXPECT_EQ(help.text, "&Help");
    ASSERT_EQ(help.items.size(), 1u);
    EXPECT_EQ(help.items[0].id, 13);
    EXPECT_EQ(help.items[0].flags & grayed, grayed);
}

// The same menu in the extended form.
Bytes nestedExtendedMenu() {
    Bytes b;
    // Version 1, then an offset of 4 that steps over the 32-bit field after it, so the items start
    // at byte 8.
    b.u16(1).u16(4).u32(0);
    auto item = [&b](std::uint32_t type, std::uint32_t state, std::uint32_t id, std::uint16_t bits, std::u16string_view text) {
        // The fixed fields take 14 bytes and the text follows them unaligned. "One" adds 8, which
        // makes 22, padded to 24.
        b.align4().u32(type).u32(state).u32(id).u16(bits).text(text).align4();
        // Only popups carry this field. In `bits`, 0x01 marks a popup and 0x80 the last item, so
        // 0x81 is both.
        if (bits & 0x01) b.u32(0);  // help context
    };
    item(0, 0, 0, 0x01, u"&File");
    item(0, checked, 10, 0, u"&Open");
    item(separator, 0, 0, 0, u"");
    item(0, 0, 0, 0x01, u"&Recent");
    item(0, 0, 11, 0x80, u"One");
    item(0, 0, 12, 0x80, u"E&xit");
    item(0, 0, 0, 0x81, u"&Help");
    item(0, grayed, 13, 0x80, u"&About");
    return b;
}

// `depth` popups one inside another, the innermost holding one command.
Bytes deepMenu(int depth) {
    Bytes b;
    b.u16(0).u16(0);
    // Each popup is also the last item of its level, so the single command's `end` completes all
    // levels at once.
    for (int i = 0; i < depth; ++i) b.u16(popup | end).text(u"p");
    return b.u16(end).u16(1).text(u"cmd");
}

}  // namespace

TEST(MenuTemplate, PlainFormWithPopupsSeparatorsAndFlags) {
    const Bytes b = nestedPlainMenu();
    auto menu = res::parseMenuTemplate(b);
    ASSERT_TRUE(menu.ok()) << menu.reason();
    expectNestedMenu(*menu);
}

TEST(MenuTemplate, ExtendedFormReadsAsThePlainOne) {
    const Bytes b = nestedExtendedMenu();
    auto menu = res::parseMenuTemplate(b);
    ASSERT_TRUE(menu.ok()) << menu.reason();
    expectNestedMenu(*menu);
}

TEST(MenuTemplate, SkipsTheHeadersExtraBytes) {
    Bytes b;
    // Taken for an item, the extra bytes would also give a single last one, since 0xBEEF has the
    // 0x80 bit. The id tells the two apart: 5, not 0xDEAD.
    b.u16(0).u16(4).u32(0xDEADBEEF).u16(end).u16(5).text(u"Go");
    auto menu = res::parseMenuTemplate(b);
    ASSERT_TRUE(menu.ok()) << menu.reason();
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].id, 5);
}

TEST(MenuTemplate, NestingIsBounded) {
    // The limit counts the popups around the command: 16 are accepted, 17 are refused.
    const Bytes deepest = deepMenu(16);
    EXPECT_TRUE(res::parseMenuTemplate(deepest).ok());
    const Bytes tooDeep = deepMenu(17);
    auto menu = res::parseMenuTemplate(tooDeep);
    ASSERT_FALSE(menu.ok());
    EXPECT_NE(menu.reason().find("nested"), std::string::npos) << menu.reason();
    // Far deeper than that still ends at once, without using up the stack.
    const Bytes absurd = deepMenu(100000);
    EXPECT_FALSE(res::parseMenuTemplate(absurd).ok());
}

TEST(MenuTemplate, EveryPrefixOfEitherFormFails) {
    for (const Bytes &whole : {nestedPlainMenu(), nestedExtendedMenu()}) {
        const std::span<const std::uint8_t> all = whole;
        // Stops one byte short of the whole, which is valid. The extended menu's last item fills
        // 28 bytes and needs no padding, so even the longest prefix loses part of a text.
        for (std::size_t length = 0; length < all.size(); ++length) {
            SCOPED_TRACE(length);
            // An own copy instead of a shorter view, so that bytes past the cut are not there to
            // be read.
            const std::vector<std::uint8_t> prefix(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
            auto menu = res::parseMenuTemplate(prefix);
            ASSERT_FALSE(menu.ok());
            EXPECT_FALSE(menu.reason().empty());
        }
    }
}

TEST(MenuTemplate, RefusesDamagedMenusWithAReason) {
    struct Row {
        const char *label;
        std::function<Bytes()> make;
        const char *reason;
    };
    // Each row breaks one thing. With "no last item", neither item has `end`, so the parser has to
    // look for a third one beyond the data.
    const std::vector<Row> rows = {
        {"empty", [] { return Bytes{}; }, "header"},
        {"unknown version", [] { Bytes b; return b.u16(2).u16(0).u16(end).u16(1).text(u"x"); }, "version 2"},
        {"header offset past the end", [] { Bytes b; return b.u16(0).u16(0xFFFF).u16(end).u16(1).text(u"x"); },
         "runs past the end"},
        {"no last item", [] { return plainItem(plainItem(Bytes{}.u16(0).u16(0), 0, 1, u"a"), 0, 2, u"b"); },
         "runs past the end"},
        {"popup without its last item", [] {
             Bytes b;
             // The popup closes the top level, but the command inside lacks `end`, so the popup's
             // own list stays open.
             b.u16(0).u16(0).u16(popup | end).text(u"p");
             return plainItem(b, 0, 1, u"a");
         }, "runs past the end"},
        {"unterminated text", [] { Bytes b; return b.u16(0).u16(0).u16(end).u16(1).units(u"abc"); }, "no terminating NUL"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const Bytes made = row.make();
        const std::vector<std::uint8_t> exact(std::span<const std::uint8_t>(made).begin(),
                                              std::span<const std::uint8_t>(made).end());
        auto menu = res::parseMenuTemplate(exact);
        ASSERT_FALSE(menu.ok());
        EXPECT_NE(menu.reason().find(row.reason), std::string::npos) << menu.reason();
    }
}
