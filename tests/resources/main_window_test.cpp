// The main window template as compiled from the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "support/text.h"

namespace res = platform::resources;
using tarvelin_test::compiledResources;

namespace {

struct ItemRow {
    std::uint16_t id;
    const char *className;
    const char *text;
    std::int16_t x, y, cx, cy;
    std::uint32_t style;
};

constexpr std::uint32_t listBox = 0x50B100C3;
constexpr std::uint32_t pushButton = 0x50010000;
constexpr std::uint32_t checkBox = 0x50010003;
constexpr std::uint32_t groupBox = 0x50000007;
constexpr std::uint32_t label = 0x50020000;
constexpr std::uint16_t noId = 0xFFFF;

const std::vector<ItemRow> mainWindowItems = {
    {104, "LISTBOX", "ListBox1", 128, 28, 116, 36, listBox},
    {103, "LISTBOX", "ListBox1", 8, 28, 116, 36, listBox},
    {101, "BUTTON", "&List differences", 183, 66, 60, 12, pushButton},
    {102, "BUTTON", "&Reset all", 9, 66, 60, 12, pushButton},
    {noId, "STATIC", "modules (after starting prg)", 128, 16, 99, 8, label},
    {noId, "STATIC", "modules (before starting prg)", 8, 16, 99, 8, label},
    {noId, "STATIC", "name", 8, 96, 21, 8, label},
    {noId, "STATIC", "count", 54, 96, 24, 8, label},
    {noId, "STATIC", "handle", 90, 96, 24, 8, label},
    {noId, "STATIC", "type", 135, 96, 24, 8, label},
    {noId, "STATIC", "path / file name", 171, 96, 60, 8, label},
    {105, "LISTBOX", "ListBox1", 8, 108, 236, 68, listBox},
    {108, "BUTTON", "loaded modules", 4, 4, 246, 78, groupBox},
    {106, "BUTTON", "differences", 4, 84, 246, 108, groupBox},
    {110, "BUTTON", "by &count", 114, 177, 43, 12, checkBox},
    {109, "BUTTON", "by &name", 72, 177, 39, 12, checkBox},
    {noId, "STATIC", "List differences", 9, 179, 60, 8, label},
};

res::DialogTemplate mainWindow() {
    const res::Resource *resource = compiledResources().find(res::ResourceType::Dialog, res::ResourceName::text("TARVELIN"));
    if (resource == nullptr) return {};
    auto parsed = res::parseDialogTemplate(resource->data);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.reason());
    return parsed ? parsed.value() : res::DialogTemplate{};
}

}  // namespace

TEST(MainWindowTemplate, IsAnOverlappedWindowOfTheProgramsClass) {
    const res::DialogTemplate window = mainWindow();
    EXPECT_EQ(window.style, 0x00CA0000u);
    EXPECT_EQ(window.exStyle, 0u);
    // The compiler writes class names in capitals; classes are found
    // without regard to case.
    EXPECT_TRUE(platform::equalNoCase(window.className, "Tarvelin")) << window.className;
    EXPECT_EQ(window.caption, "Tarvelin");
    EXPECT_FALSE(window.menu.has_value()) << "the class supplies the menu";
    EXPECT_FALSE(window.hasFont);
    EXPECT_EQ(static_cast<std::uint16_t>(window.x), 0x8000u) << "CW_USEDEFAULT";
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.cx, 252);
    EXPECT_EQ(window.cy, 204);
}

TEST(MainWindowTemplate, HoldsItsSeventeenItemsInOrder) {
    const res::DialogTemplate window = mainWindow();
    ASSERT_EQ(window.items.size(), mainWindowItems.size());
    for (std::size_t i = 0; i < mainWindowItems.size(); ++i) {
        const ItemRow &want = mainWindowItems[i];
        const res::DialogItemTemplate &item = window.items[i];
        SCOPED_TRACE("item " + std::to_string(i + 1) + " \"" + want.text + "\"");
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.className, want.className);
        ASSERT_FALSE(item.text.isNumber());
        EXPECT_EQ(std::get<std::string>(item.text.value), want.text);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style) << std::hex << "got 0x" << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_TRUE(item.creationData.empty());
    }
}

TEST(MainWindowTemplate, IsFoundByTheClassNameInAnyCase) {
    const res::ResourceSet &set = compiledResources();
    const res::Resource *exact = set.find(res::ResourceType::Dialog, res::ResourceName::text("TARVELIN"));
    ASSERT_NE(exact, nullptr);
    for (const char *name : {"Tarvelin", "tarvelin", "tArVeLiN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set.find(res::ResourceType::Dialog, res::resourceNameFrom(name)), exact);
    }
    for (const char *name : {"TARVELI", "TARVELINS", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set.find(res::ResourceType::Dialog, res::resourceNameFrom(name)), nullptr);
    }
    EXPECT_EQ(set.find(res::ResourceType::Menu, res::ResourceName::text("Tarvelin")), nullptr)
        << "the name belongs to a dialog, not to any resource";
}
