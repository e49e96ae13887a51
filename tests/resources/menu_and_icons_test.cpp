// The menu, the icons and the module settings as the build embeds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "compiled_resources.h"
#include "resource.h"

namespace res = platform::resources;
using tarvelin_test::compiledResources;

// The code and the script share these numbers; the templates' tests check
// the script's side with the numbers themselves.
static_assert(IDC_LISTDIFF == 101 && IDC_RESETALL == 102 && IDC_BEFORE == 103 && IDC_AFTER == 104);
static_assert(IDC_DIFFS == 105 && IDC_DIFFGROUP == 106 && IDC_LOADEDGROUP == 108);
static_assert(IDC_BYNAME == 109 && IDC_BYCOUNT == 110 && IDC_STATIC == -1);
static_assert(IDD_ABOUT == 2 && IDC_DATE == 502 && IDC_TIME == 503 && IDC_FRAME == 504);
static_assert(IDR_MENU == 1000 && IDM_ABOUT == 1001 && IDI_MAIN == 1 && IDI_FLAGS == 2);

// The command the window procedure handles is the menu's; the whole menu
// is in golden/menus.txt.
TEST(MenuResource, SendsTheAboutCommandFromAPopup) {
    const res::Resource *resource = compiledResources().find(res::ResourceType::Menu, res::ResourceName::number(IDR_MENU));
    ASSERT_NE(resource, nullptr);
    auto menu = res::parseMenuTemplate(resource->data);
    ASSERT_TRUE(menu.ok()) << menu.reason();
    ASSERT_FALSE(menu->items.empty());
    ASSERT_FALSE(menu->items[0].items.empty());
    EXPECT_EQ(menu->items[0].items[0].id, IDM_ABOUT);
}

namespace {

// The colours of the standard 16-colour palette.
const std::set<std::uint32_t> sixteenColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

}  // namespace

TEST(IconResources, AreDrawnAt32By32In16Colours) {
    for (std::uint16_t number : {1, 2}) {
        SCOPED_TRACE("icon " + std::to_string(number));
        auto icon = res::loadIcon(compiledResources(), res::ResourceName::number(number));
        ASSERT_TRUE(icon.ok()) << icon.reason();
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 32);
        EXPECT_EQ(icon->bitsPerPixel, 4);
        ASSERT_EQ(icon->argb.size(), 32u * 32u);
        std::set<std::uint32_t> opaque;
        std::size_t transparent = 0;
        for (const std::uint32_t pixel : icon->argb) {
            if ((pixel >> 24) == 0) {
                ++transparent;
                continue;
            }
            EXPECT_EQ(pixel >> 24, 0xFFu);
            opaque.insert(pixel & 0xFFFFFF);
        }
        for (const std::uint32_t colour : opaque) EXPECT_TRUE(sixteenColours.contains(colour)) << std::hex << colour;
        // Artwork, not a blank square: several colours, and a shape.
        EXPECT_GE(opaque.size(), 5u);
        EXPECT_GT(transparent, 32u);
        EXPECT_LT(transparent, 32u * 32u * 3 / 4);
    }
}

// The desktop's icon theme asks for sizes that are no multiple of 32; the
// main icon carries a drawing for each, the others are enlarged from 32.
TEST(IconResources, TheMainIconIsDrawnAtEverySizeThatIsNoMultipleOf32) {
    for (const int side : {16, 22, 24, 48}) {
        SCOPED_TRACE(std::to_string(side) + " pixels");
        auto icon = res::loadIcon(compiledResources(), res::ResourceName::number(1), side);
        ASSERT_TRUE(icon.ok()) << icon.reason();
        EXPECT_EQ(icon->width, side);
        EXPECT_EQ(icon->height, side);
        EXPECT_EQ(icon->bitsPerPixel, 4);
        std::set<std::uint32_t> opaque;
        std::size_t transparent = 0;
        for (const std::uint32_t pixel : icon->argb) {
            if ((pixel >> 24) == 0)
                ++transparent;
            else
                opaque.insert(pixel & 0xFFFFFF);
        }
        for (const std::uint32_t colour : opaque) EXPECT_TRUE(sixteenColours.contains(colour)) << std::hex << colour;
        EXPECT_GE(opaque.size(), 5u);
        EXPECT_GT(transparent, 0u);
        EXPECT_LT(transparent, icon->argb.size() / 2);
    }
    // The flags are shown at 32 only.
    auto flags = res::loadIcon(compiledResources(), res::ResourceName::number(2), 16);
    ASSERT_TRUE(flags.ok());
    EXPECT_EQ(flags->width, 32);
}

TEST(IconResources, TheTwoIconsDiffer) {
    auto first = res::loadIcon(compiledResources(), res::ResourceName::number(1));
    auto second = res::loadIcon(compiledResources(), res::ResourceName::number(2));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first->argb, second->argb);
}

TEST(ModuleImage, CarriesTheModuleSettingsAndTheWholeResourceFile) {
    EXPECT_STREQ(moduleName, "TARVELIN");
    EXPECT_STREQ(moduleDescription, "Tarvelin");
    auto parsed = res::ResourceSet::parse(tarvelin_test::moduleResources());
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    // Two dialogs, a menu, two icon groups, and their images: five sizes of
    // the main icon, one of the flags.
    EXPECT_EQ(parsed->all().size(), 11u);
}
