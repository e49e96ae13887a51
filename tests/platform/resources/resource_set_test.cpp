// Finding resources in a compiled file, and refusing broken files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "res_writer.h"
#include "resources/resource_file.h"

namespace res = platform::resources;
using res_test::Bytes;

namespace {

// Writes compiled resource files with res_writer.h and checks how res::ResourceSet::parse splits
// them into resources, how find looks them up, and that broken files are refused with a fitting
// reason. sampleFile serves the lookup and content tests, while rawEntry and goodHeaderBody let
// the damage tests state sizes that contradict the bytes. resourceNameFrom is tested apart from
// any file. Resources point into the parsed bytes, so each test keeps its file in a local variable
// for as long as it uses the set.
std::vector<std::uint8_t> data(std::initializer_list<std::uint8_t> bytes) { return bytes; }

// The longer name comes first: a find that matched a prefix would stop there.
Bytes sampleFile() {
    // The file opens with the empty marker entry. Each entry added below has its own first data
    // byte, which tells the lookup test which one was found.
    Bytes file = res_test::resourceFile();
    res_test::putEntry(file, std::uint16_t{5}, u"TARVELINX", data({1}));
    res_test::putEntry(file, std::uint16_t{5}, u"TARVELIN", data({2, 2}));
    res_test::putEntry(file, std::uint16_t{5}, std::uint16_t{2}, data({3, 3, 3}));
    // Name 2 also exists under type 5, so a lookup that ignored the type would return the wrong
    // data. The language differs from putEntry's default of 0x0409.
    res_test::putEntry(file, std::uint16_t{4}, std::uint16_t{2}, data({4}), 0x0407);
    res_test::putEntry(file, u"CUSTOM", u"Data", data({5, 5, 5, 5, 5}));
    return file;
}

}  // namespace

TEST(ResourceSet, FindsByTypeAndByNumberOrNameIgnoringCase) {
    const Bytes file = sampleFile();
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    // Five entries were added; the marker at the start is not counted as a resource.
    ASSERT_EQ(set->all().size(), 5u);

    struct Row {
        res::ResourceName type, name;
        std::optional<std::uint8_t> firstByte;  // none: not found
    };
    // "TARVELI" is a prefix of two names and must match neither. The text "2" must not find the
    // resource numbered 2.
    const std::vector<Row> rows = {
        {res::ResourceName::number(5), res::ResourceName::text("tarvelin"), 2},
        {res::ResourceName::number(5), res::ResourceName::text("Tarvelin"), 2},
        {res::ResourceName::number(5), res::ResourceName::text("TARVELINX"), 1},
        {res::ResourceName::number(5), res::ResourceName::text("TARVELI"), std::nullopt},
        {res::ResourceName::number(5), res::ResourceName::number(2), 3},
        {res::ResourceName::number(4), res::ResourceName::number(2), 4},
        {res::ResourceName::number(4), res::ResourceName::text("TARVELIN"), std::nullopt},
        {res::ResourceName::number(5), res::ResourceName::text("2"), std::nullopt},
        {res::ResourceName::text("custom"), res::ResourceName::text("DATA"), 5},
        {res::ResourceName::number(6), res::ResourceName::number(2), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.isNumber() ? "#" + std::to_string(std::get<std::uint16_t>(row.name.value))
                                         : std::get<std::string>(row.name.value));
        const res::Resource *found = set->find(row.type, row.name);
        // An empty firstByte means that find has to return null, and there is nothing more to look
        // at.
        if (!row.firstByte) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        ASSERT_FALSE(found->data.empty());
        EXPECT_EQ(found->data[0], *row.firstByte);
    }
}

TEST(ResourceSet, KeepsEachResourcesDataAndLanguage) {
    const Bytes file = sampleFile();
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    // The Menu constant has to match type number 4, under which sampleFile stored this entry.
    const res::Resource *menu = set->find(res::ResourceType::Menu, res::ResourceName::number(2));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->language, 0x0407);
    EXPECT_EQ(menu->data.size(), 1u);
    const res::Resource *custom = set->find(res::ResourceName::text("CUSTOM"), res::ResourceName::text("Data"));
    ASSERT_NE(custom, nullptr);
    // The five bytes are padded to eight in the file, so this also shows that the padding is not
    // taken as data.
    EXPECT_EQ(std::vector<std::uint8_t>(custom->data.begin(), custom->data.end()), data({5, 5, 5, 5, 5}));
    // The data stays in the caller's bytes: the set copies nothing.
    const std::span<const std::uint8_t> bytes = file;
    // Both ends are checked, so the whole range lies inside `file`, which must therefore outlive
    // any use of the set's resources.
    EXPECT_GE(custom->data.data(), bytes.data());
    EXPECT_LE(custom->data.data() + custom->data.size(), bytes.data() + bytes.size());
}

TEST(ResourceSet, AcceptsAFileWhoseLastPaddingIsMissing) {
    Bytes file = res_test::resourceFile();
    res_test::putEntry(file, std::uint16_t{10}, std::uint16_t{1}, data({7, 7, 7}));
    // The three data bytes are complete and only the filler up to the next multiple of 4 goes,
    // leaving 67 bytes instead of 68.
    file.vector().pop_back();  // the one byte of padding
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    ASSERT_EQ(set->all().size(), 1u);
    EXPECT_EQ(set->all()[0].data.size(), 3u);
}

TEST(ResourceName, FromTheApisNamesAndNumbers) {
    struct Row {
        const char *label;
        const char *given;
        res::ResourceName expected;
    };
    // The first two rows are numbers passed as pointer values, so they must be recognised before
    // anything reads through them. 65535 is the largest 16-bit number; "#65536" does not fit and
    // stays a text, as does "#" without digits.
    const std::vector<Row> rows = {
        {"MAKEINTRESOURCE(5)", reinterpret_cast<const char *>(std::uintptr_t{5}), res::ResourceName::number(5)},
        {"MAKEINTRESOURCE(65535)", reinterpret_cast<const char *>(std::uintptr_t{0xFFFF}), res::ResourceName::number(0xFFFF)},
        {"text", "Tarvelin", res::ResourceName::text("Tarvelin")},
        {"#number", "#1000", res::ResourceName::number(1000)},
        {"# alone", "#", res::ResourceName::text("#")},
        {"# the largest", "#65535", res::ResourceName::number(0xFFFF)},
        {"# too large", "#65536", res::ResourceName::text("#65536")},
        {"# with letters", "#12a", res::ResourceName::text("#12a")},
    };
    for (const Row &row : rows) {
        // The label is traced because `given` does not always point to text.
        SCOPED_TRACE(row.label);
        const res::ResourceName name = res::resourceNameFrom(row.given);
        EXPECT_EQ(name.isNumber(), row.expected.isNumber());
        EXPECT_EQ(name.value, row.expected.value);
    }
    // A number and a text with the same digits are different names, whichever side asks.
    EXPECT_FALSE(res::ResourceName::number(1).matches(res::ResourceName::text("1")));
    EXPECT_FALSE(res::ResourceName::text("1").matches(res::ResourceName::number(1)));
}

namespace {

// Sizes, then a header of `headerBody` and `data`, exactly as given.
Bytes rawEntry(std::uint32_t dataSize, std::uint32_t headerSize, const Bytes &headerBody, std::size_t dataBytes) {
    // The entry follows a valid marker, so a refusal comes from the entry and not from the start
    // of the file.
    Bytes file = res_test::resourceFile();
    // Sizes are written as given and nothing is computed or padded, so they may disagree with what
    // follows.
    file.u32(dataSize).u32(headerSize).append(headerBody);
    for (std::size_t i = 0; i < dataBytes; ++i) file.u8(0xAB);
    return file;
}

Bytes goodHeaderBody() {
    Bytes b;
    // These fields take 24 bytes. The header size also counts the two size fields before them, so
    // 32 is the value that fits this body.
    b.number(5).number(1).u32(0).u16(0).u16(0).u32(0).u32(0);
    return b;
}

}  // namespace

TEST(ResourceSet, RefusesBrokenFilesWithAReason) {
    struct Row {
        const char *label;
        std::function<Bytes()> make;
        const char *reason;  // a part of the reason
    };
    // Most rows change one size or cut one part. The huge header size is a multiple of 4, so only
    // the bounds check can refuse it: added to offset 32 in 32 bits it would wrap round to 28 and
    // seem to fit.
    const std::vector<Row> rows = {
        {"empty file", [] { return Bytes{}; }, "not a compiled 32-bit resource file"},
        {"a 16-bit resource file", [] { Bytes b; b.u8(0xFF).u16(5).u8(0xFF).u16(1).u16(0x1030).u32(4).u32(0); return b; },
         "not a compiled 32-bit resource file"},
        {"marker cut short", [] { Bytes b = res_test::resourceFile(); b.vector().resize(20); return b; },
         "not a compiled 32-bit resource file"},
        {"no marker", [] { Bytes b; res_test::putEntry(b, std::uint16_t{5}, std::uint16_t{1}, {}); return b; },
         "not a compiled 32-bit resource file"},
        {"sizes cut short", [] { Bytes b = res_test::resourceFile(); b.u32(0).u16(32); return b; }, "runs past the end"},
        {"header size too small", [] { return rawEntry(0, 16, goodHeaderBody(), 0); }, "too small"},
        {"header size not a multiple of 4", [] { return rawEntry(0, 30, goodHeaderBody(), 0); }, "not a multiple of 4"},
        {"header past the end", [] { return rawEntry(0, 64, goodHeaderBody(), 0); }, "header runs past the end"},
        {"huge header size", [] { return rawEntry(0, 0xFFFFFFFC, goodHeaderBody(), 0); }, "header runs past the end"},
        {"data past the end", [] { return rawEntry(100, 32, goodHeaderBody(), 4); }, "data (100 bytes) runs past the end"},
        {"huge data size", [] { return rawEntry(0xFFFFFFFF, 32, goodHeaderBody(), 4); }, "runs past the end"},
        {"unterminated type", [] {
             Bytes body;
             // Twelve units are 24 bytes, exactly the room after the size fields. The search for a
             // NUL has to stop at the header's end.
             body.units(u"ABCDEFGHIJKL");  // fills the header, no NUL
             return rawEntry(0, 32, body, 0);
         }, "no terminating NUL"},
        {"unterminated name", [] {
             Bytes body;
             // The type takes 4 bytes and ten units the other 20, so this time the name runs up to
             // the end of the header.
             body.number(5).units(u"ABCDEFGHIJ");
             return rawEntry(0, 32, body, 0);
         }, "no terminating NUL"},
        {"names leave no room for the fixed fields", [] {
             Bytes body;
             // The two texts take 20 bytes and end at byte 28 of the header. Only 4 of its 32
             // bytes are left for the 16 bytes of fixed fields.
             body.text(u"TYPE").text(u"NAME").u32(0).u32(0);
             return rawEntry(0, 32, body, 0);
         }, "runs past the end"},
        {"second resource broken", [] {
             Bytes b = res_test::resourceFile();
             res_test::putEntry(b, std::uint16_t{5}, std::uint16_t{1}, data({1, 2, 3, 4}));
             // The marker takes 32 bytes and the first entry 32 plus 4 of data, so this one starts
             // at 68, the offset the reason must name. It claims 8 data bytes and has none.
             b.u32(8).u32(32).append(goodHeaderBody());
             return b;
         }, "offset 68"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const Bytes file = row.make();
        // A copy of exactly the file's size, so a read past it is caught.
        const std::vector<std::uint8_t> exact(std::span<const std::uint8_t>(file).begin(),
                                              std::span<const std::uint8_t>(file).end());
        auto set = res::ResourceSet::parse(exact);
        ASSERT_FALSE(set.ok());
        // Only a part of the reason is compared, so its wording may change around it; the whole
        // reason is printed on a mismatch.
        EXPECT_NE(set.reason().find(row.reason), std::string::npos) << set.reason();
    }
}
