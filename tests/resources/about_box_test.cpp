// The About box template as compiled from the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_resources.h"

namespace res = platform::resources;
using tarvelin_test::compiledResources;

namespace {

struct ItemRow {
    std::uint16_t id;
    const char *className;
    const char *text;  // nullptr: checked on its own
    std::int16_t x, y, cx, cy;
    std::uint32_t style;
};

constexpr std::uint16_t noId = 0xFFFF;

const std::vector<ItemRow> aboutItems = {
    {noId, "STATIC", nullptr, 42, 18, 132, 57, 0x50020001},  // the credits
    {1, "BUTTON", "OK", 78, 108, 60, 17, 0x50010000},
    {502, "STATIC", "Text", 60, 81, 96, 8, 0x50020001},
    {503, "STATIC", "Text", 60, 93, 96, 8, 0x50020001},
    {noId, "STATIC", nullptr, 9, 15, 18, 20, 0x50000003},  // icon 1
    {504, "BUTTON", "", 33, 6, 147, 123, 0x50000007},
};

res::DialogTemplate aboutBox() {
    const res::Resource *resource = compiledResources().find(res::ResourceType::Dialog, res::ResourceName::number(2));
    if (resource == nullptr) return {};
    auto parsed = res::parseDialogTemplate(resource->data);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.reason());
    return parsed ? parsed.value() : res::DialogTemplate{};
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace

TEST(AboutBoxTemplate, IsASystemModalPopupWithItsFont) {
    const res::DialogTemplate box = aboutBox();
    EXPECT_EQ(box.style, 0x90C00042u) << "WS_POPUP, WS_VISIBLE, WS_CAPTION, DS_SYSMODAL, DS_SETFONT";
    EXPECT_EQ(box.style & 0x00080000u, 0u) << "no system menu";
    EXPECT_EQ(box.caption, "Tarvelin ... V 1.10");
    EXPECT_TRUE(box.className.empty());
    EXPECT_FALSE(box.menu.has_value());
    EXPECT_TRUE(box.hasFont);
    EXPECT_EQ(box.pointSize, 8);
    EXPECT_EQ(box.faceName, "MS Sans Serif");
    EXPECT_EQ(box.x, 24);
    EXPECT_EQ(box.y, 21);
    EXPECT_EQ(box.cx, 188);
    EXPECT_EQ(box.cy, 138);
}

TEST(AboutBoxTemplate, HoldsItsSixItemsInOrder) {
    const res::DialogTemplate box = aboutBox();
    ASSERT_EQ(box.items.size(), aboutItems.size());
    for (std::size_t i = 0; i < aboutItems.size(); ++i) {
        const ItemRow &want = aboutItems[i];
        const res::DialogItemTemplate &item = box.items[i];
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.className, want.className);
        if (want.text != nullptr) {
            ASSERT_FALSE(item.text.isNumber());
            EXPECT_EQ(std::get<std::string>(item.text.value), want.text);
        }
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style) << std::hex << "got 0x" << item.style;
    }
}

TEST(AboutBoxTemplate, ShowsIconOneInItsIconStatic) {
    const res::DialogTemplate box = aboutBox();
    ASSERT_EQ(box.items.size(), 6u);
    const res::ResourceName &icon = box.items[4].text;
    ASSERT_TRUE(icon.isNumber());
    EXPECT_EQ(std::get<std::uint16_t>(icon.value), 1);
    EXPECT_NE(compiledResources().find(res::ResourceType::GroupIcon, icon), nullptr);
}

TEST(AboutBoxTemplate, CreditsAreSixCentredLines) {
    const res::DialogTemplate box = aboutBox();
    ASSERT_FALSE(box.items.empty());
    ASSERT_FALSE(box.items[0].text.isNumber());
    const std::string credits = std::get<std::string>(box.items[0].text.value);
    const std::vector<std::string> text = lines(credits);
    ASSERT_EQ(text.size(), 6u) << credits;
    EXPECT_NE(text[0].find("1997"), std::string::npos) << "the credits line";
    EXPECT_TRUE(text[1].empty());
    EXPECT_FALSE(text[2].empty()) << "the contact line";
    EXPECT_TRUE(text[3].empty());
    EXPECT_FALSE(text[4].empty());
    EXPECT_FALSE(text[5].empty());
    EXPECT_EQ(credits.find('\r'), std::string::npos) << "lines end with a single line feed";
    // A mail address, if there is one, goes nowhere.
    if (text[2].find('@') != std::string::npos) {
        EXPECT_TRUE(text[2].ends_with(".invalid")) << text[2];
    }
}
