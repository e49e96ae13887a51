// The main window template as compiled from the script.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "resource.h"
#include "support/text.h"

namespace res = platform::resources;
using tarvelin_test::compiledResources;

namespace {

// Found by name, where the About box has a number. If it is missing the template returned is
// empty, and the count for each id then fails in the test.
res::DialogTemplate mainWindow() {
    const res::Resource *resource = compiledResources().find(res::ResourceType::Dialog, res::ResourceName::text("TARVELIN"));
    if (resource == nullptr) return {};
    auto parsed = res::parseDialogTemplate(resource->data);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.reason());
    return parsed ? parsed.value() : res::DialogTemplate{};
}

// The letter after a single '&', folded; 0 for none.
char mnemonicOf(const std::string &text) {
    // A doubled && is a literal ampersand and is stepped over as a pair: "A && &B" gives 'b', and
    // "A&&B" gives 0. An ampersand at the very end marks nothing, since no letter follows it.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // The cast matters because tolower is undefined for negative values, which a plain char
        // outside ASCII can have.
        if (text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

}  // namespace

// What the code takes for granted of the template; the whole template is in
// golden/dialogs.txt.
TEST(MainWindowTemplate, IsOfTheProgramsClassWithOneItemForEachIdTheCodeUsesAndNoMnemonicTwice) {
    const res::DialogTemplate window = mainWindow();
    EXPECT_TRUE(platform::equalNoCase(window.className, "Tarvelin")) << window.className;
    EXPECT_FALSE(window.menu.has_value()) << "the class supplies the menu";
    std::map<int, int> items;
    std::map<char, std::string> mnemonics;
    for (const res::DialogItemTemplate &item : window.items) {
        // Read as signed, so an id stored as 0xFFFF counts under -1, the value of IDC_STATIC;
        // labels may share that one.
        ++items[static_cast<std::int16_t>(item.id)];
        if (item.text.isNumber()) continue;
        const std::string &text = std::get<std::string>(item.text.value);
        if (const char letter = mnemonicOf(text)) {
            // emplace leaves the first text in place when the letter is taken, so the message can
            // name both items.
            EXPECT_TRUE(mnemonics.emplace(letter, text).second)
                << "'" << letter << "' marks both " << mnemonics[letter] << " and " << text;
        }
    }
    for (int id : {IDC_LISTDIFF, IDC_RESETALL, IDC_BEFORE, IDC_AFTER, IDC_DIFFS, IDC_DIFFGROUP, IDC_LOADEDGROUP,
                   IDC_BYNAME, IDC_BYCOUNT}) {
        SCOPED_TRACE(id);
        // An id with no item counts 0 here, so a missing item fails as a repeated one does.
        EXPECT_EQ(items[id], 1);
    }
    // Also catches a mnemonic that was lost, which the check for repeats would let pass.
    EXPECT_EQ(mnemonics.size(), 4u) << "List differences, Reset all, by count, by name";
}

TEST(MainWindowTemplate, IsFoundByTheClassNameInAnyCase) {
    const res::ResourceSet &set = compiledResources();
    const res::Resource *exact = set.find(res::ResourceType::Dialog, res::ResourceName::text("TARVELIN"));
    ASSERT_NE(exact, nullptr);
    for (const char *name : {"Tarvelin", "tarvelin", "tArVeLiN"}) {
        SCOPED_TRACE(name);
        // Compares pointers: each spelling must lead to the very same entry, not just to one like
        // it.
        EXPECT_EQ(set.find(res::ResourceType::Dialog, res::resourceNameFrom(name)), exact);
    }
    // One letter short, one too many, and empty: a name must match over its full length, not as a
    // prefix.
    for (const char *name : {"TARVELI", "TARVELINS", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set.find(res::ResourceType::Dialog, res::resourceNameFrom(name)), nullptr);
    }
    EXPECT_EQ(set.find(res::ResourceType::Menu, res::ResourceName::text("Tarvelin")), nullptr)
        << "the name belongs to a dialog, not to any resource";
}
