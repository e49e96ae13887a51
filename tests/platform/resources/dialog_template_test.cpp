// Dialog templates in both forms, and damaged ones.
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

// A template whose style has this bit carries a point size and a face name after its caption.
// Tests that set it must write both, and tests that leave it out must go straight on to the items.
constexpr std::uint32_t dsSetFont = 0x40;

// A plain template's header: style, no extended style, item count, frame.
Bytes plainHeader(std::uint32_t style, std::uint16_t count) {
    // The header stops after these 18 bytes (4 + 4 + 2 + 4 * 2), so the caller still has to append
    // the menu, the class and the caption, in that order. The count is written as given, whatever
    // number of items follows, which lets a test claim items that are not there.
    Bytes b;
    b.u32(style).u32(0).u16(count).i16(10).i16(20).i16(200).i16(100);
    return b;
}

// One plain item, aligned, with a class given by number.
void plainItem(Bytes &b, std::uint16_t id, std::uint16_t classNumber, std::u16string_view text) {
    // Items start on a multiple of 4 counted from the template's first byte, so the padding goes
    // before the item and not after it: the last item of a template ends unpadded. The closing
    // zero is the length of the creation data, here none.
    b.align4().u32(0x50000000).u32(0).i16(1).i16(2).i16(3).i16(4).u16(id).number(classNumber).text(text).u16(0);
}

// Lets one string comparison check both the kind of a name and its value: the number 1000 gives
// "#1000". A text that itself starts with # would look the same, so the tests use none.
std::string text(const res::ResourceName &name) {
    return name.isNumber() ? "#" + std::to_string(std::get<std::uint16_t>(name.value)) : std::get<std::string>(name.value);
}

}  // namespace

TEST(DialogTemplate, PlainFormWithEverything) {
    Bytes b = plainHeader(0x80C00000 | dsSetFont, 3);
    // The menu is given by number and the class by text. The caption mixes characters of one, two,
    // three and four UTF-8 bytes, the last being a surrogate pair in the file.
    b.number(1000).text(u"MyClass").text(u"Gr\u00f6\u00dfe \u2713 \U0001F600").u16(10).text(u"Face");
    // The id 0xFFFF stands right before the 0xFFFF that marks the class as a number. A reader that
    // took the id for the marker would be out of step from here on.
    plainItem(b, 0xFFFF, 0x82, u"label");
    // The reverse of the first item: the class is a text and the text a number. The negative x
    // shows that positions are read as signed.
    b.align4().u32(0x50010000).u32(0x200).i16(-5).i16(6).i16(70).i16(8).u16(7).text(u"Custom").number(3).u16(3);
    // The length 3 counts these bytes and not itself. They end the item at byte 149, so the next
    // one starts at 152 after three bytes of padding; a reader that skipped the rounding would
    // misread the third item.
    b.u8(0xA).u8(0xB).u8(0xC);
    plainItem(b, 1, 0x80, u"");

    auto parsed = res::parseDialogTemplate(b);
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    const res::DialogTemplate &d = *parsed;
    EXPECT_EQ(d.style, 0x80C00040u);
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 100);
    ASSERT_TRUE(d.menu.has_value());
    EXPECT_EQ(text(*d.menu), "#1000");
    EXPECT_EQ(d.className, "MyClass");
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow, and e is one of them.
    EXPECT_EQ(d.caption, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 10);
    EXPECT_EQ(d.faceName, "Face");

    // Fatal on a mismatch, since the checks below index the items.
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].id, 0xFFFF);
    EXPECT_EQ(d.items[0].className, "STATIC");
    EXPECT_EQ(text(d.items[0].text), "label");
    EXPECT_EQ(d.items[0].x, 1);
    EXPECT_EQ(d.items[0].cy, 4);

    EXPECT_EQ(d.items[1].className, "Custom");
    EXPECT_EQ(d.items[1].exStyle, 0x200u);
    EXPECT_EQ(d.items[1].x, -5);
    EXPECT_EQ(text(d.items[1].text), "#3");
    EXPECT_EQ(d.items[1].creationData, (std::vector<std::uint8_t>{0xA, 0xB, 0xC}));

    EXPECT_EQ(d.items[2].className, "BUTTON");
    EXPECT_EQ(text(d.items[2].text), "");
}

TEST(DialogTemplate, NoMenuClassOrFontWhenTheTemplateNamesNone) {
    Bytes b = plainHeader(0x00CA0000, 0);
    // A single zero word in the place of the menu, and another in that of the class, means none.
    // The style lacks the font bit, so the caption is the last thing in the template.
    b.u16(0).u16(0).text(u"Caption");
    auto parsed = res::parseDialogTemplate(b);
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    EXPECT_FALSE(parsed->menu.has_value());
    EXPECT_EQ(parsed->className, "");
    EXPECT_EQ(parsed->caption, "Caption");
    EXPECT_FALSE(parsed->hasFont);
    EXPECT_TRUE(parsed->items.empty());
}

TEST(DialogTemplate, MenuGivenByName) {
    Bytes b = plainHeader(0, 0);
    // The empty caption still takes its terminating NUL, without which the header would be cut
    // short.
    b.text(u"MainMenu").u16(0).text(u"");
    auto parsed = res::parseDialogTemplate(b);
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    ASSERT_TRUE(parsed->menu.has_value());
    EXPECT_EQ(text(*parsed->menu), "MainMenu");
}

TEST(DialogTemplate, ClassNumbersNameTheBuiltInClasses) {
    // A null name marks a number that must be refused. 0x7F and 0x86 lie just outside the known
    // range, and 0xFFFF repeats the marker that comes before a class number.
    const std::vector<std::pair<std::uint16_t, const char *>> rows = {
        {0x80, "BUTTON"}, {0x81, "EDIT"}, {0x82, "STATIC"}, {0x83, "LISTBOX"}, {0x84, "SCROLLBAR"}, {0x85, "COMBOBOX"},
        {0x7F, nullptr}, {0x86, nullptr}, {0x00, nullptr}, {0xFFFF, nullptr},
    };
    for (const auto &[number, name] : rows) {
        SCOPED_TRACE(number);
        Bytes b = plainHeader(0, 1);
        b.u16(0).u16(0).text(u"");
        // The rest of the template is valid, so a failure can come from the class number alone.
        plainItem(b, 1, number, u"x");
        auto parsed = res::parseDialogTemplate(b);
        if (name == nullptr) {
            ASSERT_FALSE(parsed.ok());
            EXPECT_NE(parsed.reason().find("unknown class number"), std::string::npos) << parsed.reason();
        } else {
            ASSERT_TRUE(parsed.ok()) << parsed.reason();
            EXPECT_EQ(parsed->items.at(0).className, name);
        }
    }
}

// The extended form is known by its first two words, 1 and 0xFFFF; a plain
// template's first word is the low half of its style, which may well be 1
// (DS_ABSALIGN), and its second the high half.
TEST(DialogTemplate, APlainTemplateWhoseStyleStartsWithOneStaysPlain) {
    // The first word is 1 in each row, and the second is 0, 0x80C8, 0x00FF and 0xFF00 in turn. The
    // last two have one byte of 0xFFFF each, which catches a reader that compares just half of the
    // word.
    for (const std::uint32_t style : {0x00000001u, 0x80C80001u, 0x00FF0001u, 0xFF000001u}) {
        SCOPED_TRACE(testing::Message() << std::hex << style);
        Bytes b = plainHeader(style, 1);
        b.u16(0).u16(0).text(u"Plain");
        plainItem(b, 7, 0x80, u"OK");
        auto parsed = res::parseDialogTemplate(b);
        ASSERT_TRUE(parsed.ok()) << parsed.reason();
        EXPECT_EQ(parsed->style, style);
        // The width tells the forms apart: it lies at byte 14 of a plain template but at byte 22
        // of an extended one, so 200 comes out only if the plain layout was used.
        EXPECT_EQ(parsed->cx, 200);
        EXPECT_EQ(parsed->caption, "Plain");
        ASSERT_EQ(parsed->items.size(), 1u);
        EXPECT_EQ(parsed->items[0].id, 7);
        EXPECT_EQ(parsed->items[0].className, "BUTTON");
    }
}

namespace {

Bytes extendedTemplate() {
    Bytes b;
    // After the two marking words and the help id, the extended style comes before the style, the
    // other way round from the plain form. The items below have the same order.
    b.u16(1).u16(0xFFFF).u32(77).u32(0x100).u32(0x90C00000 | dsSetFont).u16(2);
    b.i16(1).i16(2).i16(30).i16(40);
    // The font has a weight, an italic byte and a character set between the point size and the
    // face name. A reader that expected the plain form's font would take these for the start of
    // the name.
    b.u16(0).text(u"Cls").text(u"Extended").u16(9).u16(700).u8(1).u8(0).text(u"Bold Face");
    // Ids are 32 bits wide in this form. This one does not fit in 16, and the creation data is a
    // word whose two bytes differ, so that their order shows.
    b.align4().u32(5).u32(0x4).u32(0x50000001).i16(1).i16(2).i16(3).i16(4).u32(70000).number(0x81).text(u"edit").u16(2).u16(0xBEEF);
    b.align4().u32(0).u32(0).u32(0x50000000).i16(5).i16(6).i16(7).i16(8).u32(0xFFFFFFFF).text(u"Mine").number(12).u16(0);
    return b;
}

}  // namespace

TEST(DialogTemplate, ExtendedForm) {
    const Bytes b = extendedTemplate();
    auto parsed = res::parseDialogTemplate(b);
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    const res::DialogTemplate &d = *parsed;
    EXPECT_EQ(d.style, 0x90C00040u);
    EXPECT_EQ(d.exStyle, 0x100u);
    EXPECT_EQ(d.cx, 30);
    EXPECT_EQ(d.className, "Cls");
    EXPECT_EQ(d.caption, "Extended");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.faceName, "Bold Face");
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].style, 0x50000001u);
    EXPECT_EQ(d.items[0].exStyle, 0x4u);
    // The id keeps its low 16 bits: 70000 - 65536 = 4464. In the same way 0xFFFFFFFF becomes
    // 0xFFFF in the second item.
    EXPECT_EQ(d.items[0].id, static_cast<std::uint16_t>(70000));
    EXPECT_EQ(d.items[0].className, "EDIT");
    EXPECT_EQ(text(d.items[0].text), "edit");
    EXPECT_EQ(d.items[0].creationData, (std::vector<std::uint8_t>{0xEF, 0xBE}));
    EXPECT_EQ(d.items[1].id, 0xFFFF);
    EXPECT_EQ(d.items[1].className, "Mine");
    EXPECT_EQ(text(d.items[1].text), "#12");
}

// Texts are UTF-16 in the file and UTF-8 on this host: each row is a
// caption's code units and the bytes it must become, at the edges of each
// UTF-8 length and of the surrogate pairs.
TEST(DialogTemplate, TextsBecomeUtf8AtEveryEdgeOfItsLengthsAndPairs) {
    struct Row {
        const char *name;
        std::u16string units;
        std::string utf8;
    };
    // The units are listed as numbers because a string literal cannot name a lone surrogate. Each
    // unpaired one becomes U+FFFD (EF BF BD) and the unit after it is still read: of D800 D800
    // DC00 the first is replaced, and the second pairs with DC00 to give U+10000.
    const std::vector<Row> rows = {
        {"the last of one byte, the first of two", std::u16string{0x007F, 0x0080}, "\x7F\xC2\x80"},
        {"the last of two bytes, the first of three", std::u16string{0x07FF, 0x0800}, "\xDF\xBF\xE0\xA0\x80"},
        {"the last of three bytes", std::u16string{0xFFFD, 0xFFFF}, "\xEF\xBF\xBD\xEF\xBF\xBF"},
        {"the first pair, the first of four bytes", std::u16string{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
        {"a pair from the middle", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // U+1F600
        {"the last pair", std::u16string{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {"a high surrogate alone at the end", std::u16string{u'a', 0xD800}, "a\xEF\xBF\xBD"},
        {"a high surrogate before a letter", std::u16string{0xD800, u'b'}, "\xEF\xBF\xBD" "b"},
        {"a low surrogate alone", std::u16string{0xDC00, u'c'}, "\xEF\xBF\xBD" "c"},
        {"two high surrogates and a low", std::u16string{0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes b = plainHeader(0, 0);
        b.u16(0).u16(0).text(row.units);
        auto parsed = res::parseDialogTemplate(b);
        ASSERT_TRUE(parsed.ok()) << parsed.reason();
        EXPECT_EQ(parsed->caption, row.utf8);
    }
}

// A name is a number only after the two bytes 0xFF 0xFF; a text that starts
// with U+00FF (bytes FF 00) is a text.
TEST(DialogTemplate, ANameStartingWithYDiaeresisIsAName) {
    Bytes b = plainHeader(0, 1);
    // In the file the first unit is the bytes FF 00, so looking at the first byte alone would make
    // the class a number.
    b.u16(0).text(u"\u00FFclass").text(u"");
    plainItem(b, 1, 0x80, u"x");
    auto parsed = res::parseDialogTemplate(b);
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    EXPECT_EQ(parsed->className, "\xC3\xBF" "class");
    // The item after the name shows that the reader was still in step when it left the header.
    ASSERT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(parsed->items[0].className, "BUTTON");
}

TEST(DialogTemplate, EveryPrefixOfEitherFormFails) {
    Bytes plain = plainHeader(dsSetFont, 2);
    plain.number(3).text(u"C").text(u"T").u16(8).text(u"F");
    plainItem(plain, 1, 0x80, u"a");
    plainItem(plain, 2, 0x82, u"bb");
    // Both templates end with the last item's creation data length and no padding, so even a cut
    // of one byte takes away something the reader needs.
    for (const Bytes &whole : {plain, extendedTemplate()}) {
        const std::span<const std::uint8_t> all = whole;
        // The whole template must read first; otherwise the failures below would prove nothing
        // about the cut.
        ASSERT_TRUE(res::parseDialogTemplate(all).ok());
        for (std::size_t length = 0; length < all.size(); ++length) {
            SCOPED_TRACE(length);
            // A copy of exactly this length, so that a read past the cut leaves the vector's bytes
            // instead of finding the rest of the template.
            const std::vector<std::uint8_t> prefix(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
            auto parsed = res::parseDialogTemplate(prefix);
            ASSERT_FALSE(parsed.ok());
            EXPECT_FALSE(parsed.reason().empty());
        }
    }
}

TEST(DialogTemplate, RefusesDamagedTemplatesWithAReason) {
    struct Row {
        const char *label;
        std::function<Bytes()> make;
        // A part of the expected message, enough to show that the reader stopped at the intended
        // damage and not at something earlier.
        const char *reason;
    };
    const std::vector<Row> rows = {
        {"empty", [] { return Bytes{}; }, "header"},
        {"absurd item count", [] {
             // One good item follows, so the failure must name the second: items are counted from
             // 1 in the messages.
             Bytes b = plainHeader(0, 0xFFFF);
             b.u16(0).u16(0).text(u"");
             plainItem(b, 1, 0x80, u"only one");
             return b;
         }, "item 2 of 65535"},
        {"absurd extended item count", [] {
             Bytes b;
             b.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0).u16(0xFFFF).i16(0).i16(0).i16(0).i16(0).u16(0).u16(0).text(u"");
             return b;
         }, "item 1 of 65535"},
        {"creation data past the end", [] {
             Bytes b = plainHeader(0, 1);
             b.u16(0).u16(0).text(u"");
             // The creation data claims 65535 bytes and has one.
             b.align4().u32(0).u32(0).i16(0).i16(0).i16(0).i16(0).u16(1).number(0x80).text(u"x").u16(0xFFFF).u8(1);
             return b;
         }, "runs past the end"},
        {"unterminated caption", [] {
             Bytes b = plainHeader(0, 0);
             // Unlike text(), units() leaves out the terminating NUL, so the caption runs to the
             // end of the bytes.
             b.u16(0).u16(0).units(u"Caption");
             return b;
         }, "no terminating NUL"},
        {"unterminated face name", [] {
             Bytes b = plainHeader(dsSetFont, 0);
             b.u16(0).u16(0).text(u"").u16(8).units(u"Face");
             return b;
         }, "no terminating NUL"},
        {"unterminated item text", [] {
             Bytes b = plainHeader(0, 1);
             b.u16(0).u16(0).text(u"");
             b.align4().u32(0).u32(0).i16(0).i16(0).i16(0).i16(0).u16(1).number(0x80).units(u"text");
             return b;
         }, "item 1 of 1: a text"},
        // The first item's text ends two bytes short of a multiple of 4: the
        // second item would start after padding that is not there.
        {"a second item claimed where the first ends unpadded", [] {
             // The first item runs from byte 24 to 54, and rounding up puts the second at 56,
             // beyond the end. The bytes left must not be worked out as 54 - 56 in an unsigned
             // type, which would wrap to a huge number.
             Bytes b = plainHeader(0, 2);
             b.u16(0).u16(0).text(u"");
             b.align4().u32(0).u32(0).i16(0).i16(0).i16(0).i16(0).u16(1).number(0x80).text(u"xy").u16(0);
             return b;
         }, "item 2 of 2: a 32-bit value"},
        {"class number cut off", [] {
             Bytes b = plainHeader(0, 1);
             b.u16(0).u16(0).text(u"");
             // The marker is there but the class number that should follow it is not.
             b.align4().u32(0).u32(0).i16(0).i16(0).i16(0).i16(0).u16(1).u16(0xFFFF);
             return b;
         }, "runs past the end"},
        {"menu number cut off", [] {
             Bytes b = plainHeader(0, 0);
             b.u16(0xFFFF);
             return b;
         }, "header"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const Bytes made = row.make();
        // Copied into a vector of just the bytes written, so that the end the reader is given is
        // also the end of the vector.
        const std::vector<std::uint8_t> exact(std::span<const std::uint8_t>(made).begin(),
                                              std::span<const std::uint8_t>(made).end());
        auto parsed = res::parseDialogTemplate(exact);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.reason().find(row.reason), std::string::npos) << parsed.reason();
    }
}
