// The About box template as compiled from the script.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "resource.h"

namespace res = platform::resources;
using tarvelin_test::compiledResources;

namespace {

// A template that cannot be parsed is reported here. A missing one is not: the caller then gets an
// empty template and fails on the items it looks for.
res::DialogTemplate aboutBox() {
    const res::Resource *resource = compiledResources().find(res::ResourceType::Dialog, res::ResourceName::number(2));
    if (resource == nullptr) return {};
    auto parsed = res::parseDialogTemplate(resource->data);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.reason());
    return parsed ? parsed.value() : res::DialogTemplate{};
}

// Blank lines in between are kept, but a final line feed adds none: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace

// What the About box's procedure relies on; the whole template is in
// golden/dialogs.txt.
TEST(AboutBoxTemplate, ClosesOnlyThroughItsOkButtonAndShowsTheBuildTimeInItsOwnStatics) {
    const res::DialogTemplate box = aboutBox();
    EXPECT_EQ(box.style & WS_SYSMENU, 0u) << "no system menu";
    // Holds a list for each id, so that comparing with a list of one checks the class and also
    // that no second item shares the id. The ids are read as signed because IDC_STATIC is -1.
    std::map<int, std::vector<std::string>> classesById;
    for (const res::DialogItemTemplate &item : box.items)
        classesById[static_cast<std::int16_t>(item.id)].push_back(item.className);
    EXPECT_EQ(classesById[IDOK], std::vector<std::string>{"BUTTON"});
    // The lookups with [] add an empty list for an id that is absent; contains adds nothing and so
    // can tell that there is no such item.
    EXPECT_FALSE(classesById.contains(IDCANCEL));
    EXPECT_EQ(classesById[IDC_DATE], std::vector<std::string>{"STATIC"});
    EXPECT_EQ(classesById[IDC_TIME], std::vector<std::string>{"STATIC"});
}

TEST(AboutBoxTemplate, ShowsIconOneInItsIconStatic) {
    const res::DialogTemplate box = aboutBox();
    // The icon is picked by its position, so the count is settled first; a new item in the script
    // may move it.
    ASSERT_EQ(box.items.size(), 6u);
    const res::ResourceName &icon = box.items[4].text;
    ASSERT_TRUE(icon.isNumber());
    EXPECT_EQ(std::get<std::uint16_t>(icon.value), 1);
    // A static names the icon's group, which lists its images, and not a single image.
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
        // The .invalid domain is reserved and never resolves. The address must end the line for
        // this to hold.
        EXPECT_TRUE(text[2].ends_with(".invalid")) << text[2];
    }
}
