// The program's own compiled resource file, cut short and damaged: the
// reader fails cleanly or reads what is there, and never past the end (the
// copies below are exactly as long as the bytes they hold, for the address
// sanitizer to watch).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decode_all.h"
#include "res_writer.h"
#include "resources/resource_file.h"
#include "startup/module_image.h"

namespace res = platform::resources;

namespace {

std::vector<std::uint8_t> compiledFile() {
    return {moduleResourcesBegin, moduleResourcesEnd};
}

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes, std::size_t length) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)};
}

}  // namespace

TEST(CompiledFile, ReadsWhole) {
    const std::vector<std::uint8_t> file = compiledFile();
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    const res_test::Decoded decoded = res_test::decodeAll(*set);
    EXPECT_EQ(decoded.dialogs, 2u);
    EXPECT_EQ(decoded.menus, 1u);
    EXPECT_EQ(decoded.icons, 2u);
    EXPECT_EQ(decoded.failures, 0u);
}

// A prefix reads only when it ends where a resource ends (its padding may be
// cut); anywhere else it fails.
TEST(CompiledFile, EveryPrefixReadsOrFailsCleanly) {
    const std::vector<std::uint8_t> file = compiledFile();
    auto whole = res::ResourceSet::parse(file);
    ASSERT_TRUE(whole.ok()) << whole.reason();
    std::vector<std::pair<std::size_t, std::size_t>> ends = {{32, 32}};  // the opening entry
    for (const res::Resource &r : whole->all()) {
        const auto end = static_cast<std::size_t>(r.data.data() + r.data.size() - file.data());
        ends.emplace_back(end, (end + 3) / 4 * 4);
    }

    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        const std::vector<std::uint8_t> prefix = copyOf(file, length);
        auto set = res::ResourceSet::parse(prefix);
        bool atAnEnd = false;
        std::size_t complete = 0;  // resources that fit in the prefix
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (length >= ends[i].first && length <= ends[i].second) atAnEnd = true;
            if (i > 0 && length >= ends[i].first) ++complete;
        }
        ASSERT_EQ(set.ok(), atAnEnd) << (set ? "" : set.reason());
        if (!set) {
            EXPECT_FALSE(set.reason().empty());
            continue;
        }
        EXPECT_EQ(set->all().size(), complete);
        // An icon group may have lost its images; nothing else may fail.
        const res_test::Decoded decoded = res_test::decodeAll(*set);
        EXPECT_EQ(decoded.dialogs + decoded.menus + decoded.icons + decoded.failures,
                  static_cast<std::size_t>(std::count_if(set->all().begin(), set->all().end(), [](const res::Resource &r) {
                      return r.type.matches(res::ResourceName::number(4)) || r.type.matches(res::ResourceName::number(5)) ||
                             r.type.matches(res::ResourceName::number(14));
                  })));
    }
}

// Each template and menu of the file, cut anywhere short of its end, fails
// with a reason.
TEST(CompiledFile, EveryTemplateCutShortFails) {
    const std::vector<std::uint8_t> file = compiledFile();
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    std::size_t checked = 0;
    for (const res::Resource &r : set->all()) {
        const bool dialog = r.type.matches(res::ResourceName::number(5));
        const bool menu = r.type.matches(res::ResourceName::number(4));
        if (!dialog && !menu) continue;
        for (std::size_t length = 0; length < r.data.size(); ++length) {
            SCOPED_TRACE(std::string(dialog ? "dialog" : "menu") + " cut to " + std::to_string(length));
            const std::vector<std::uint8_t> prefix = copyOf(r.data, length);
            if (dialog) {
                auto parsed = res::parseDialogTemplate(prefix);
                ASSERT_FALSE(parsed.ok());
                EXPECT_FALSE(parsed.reason().empty());
            } else {
                auto parsed = res::parseMenuTemplate(prefix);
                ASSERT_FALSE(parsed.ok());
                EXPECT_FALSE(parsed.reason().empty());
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, [&] {
        std::size_t total = 0;
        for (const res::Resource &r : set->all())
            if (r.type.matches(res::ResourceName::number(5)) || r.type.matches(res::ResourceName::number(4)))
                total += r.data.size();
        return total;
    }());
}

namespace {

// A file of one icon: group 1 and its image.
std::vector<std::uint8_t> iconFile(std::span<const std::uint8_t> group, std::uint16_t imageNumber,
                                   std::span<const std::uint8_t> image) {
    res_test::Bytes file = res_test::resourceFile();
    res_test::putEntry(file, std::uint16_t{14}, std::uint16_t{1}, group);
    res_test::putEntry(file, std::uint16_t{3}, imageNumber, image);
    return file.vector();
}

}  // namespace

// Each icon's directory and image, cut anywhere short, fail with a reason.
// Each image of each icon, alone in a group of one and cut anywhere short,
// fails with a reason, and so does its directory cut short.
TEST(CompiledFile, EveryIconCutShortFails) {
    const std::vector<std::uint8_t> file = compiledFile();
    auto set = res::ResourceSet::parse(file);
    ASSERT_TRUE(set.ok()) << set.reason();
    constexpr std::size_t header = 6, entry = 14;
    std::size_t images = 0;
    for (const std::uint16_t number : {1, 2}) {
        const res::Resource *group = set->find(res::ResourceType::GroupIcon, res::ResourceName::number(number));
        ASSERT_NE(group, nullptr);
        ASSERT_GE(group->data.size(), header);
        const std::size_t count = group->data[4] | (group->data[5] << 8);
        ASSERT_EQ(group->data.size(), header + count * entry);
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE("icon " + std::to_string(number) + ", image " + std::to_string(i));
            std::vector<std::uint8_t> directory(group->data.begin(), group->data.begin() + header);
            directory[4] = 1;
            directory[5] = 0;
            const auto line = group->data.begin() + static_cast<std::ptrdiff_t>(header + i * entry);
            directory.insert(directory.end(), line, line + entry);
            const auto imageNumber = static_cast<std::uint16_t>(directory[18] | (directory[19] << 8));
            const res::Resource *image = set->find(res::ResourceType::Icon, res::ResourceName::number(imageNumber));
            ASSERT_NE(image, nullptr);
            ++images;

            const std::vector<std::uint8_t> whole = iconFile(directory, imageNumber, image->data);
            auto wholeSet = res::ResourceSet::parse(whole);
            ASSERT_TRUE(wholeSet.ok());
            ASSERT_TRUE(res::loadIcon(*wholeSet, res::ResourceName::number(1)).ok());

            for (int part = 0; part < 2; ++part) {
                const std::span<const std::uint8_t> cut =
                    part == 0 ? std::span<const std::uint8_t>(directory) : image->data;
                for (std::size_t length = 0; length < cut.size(); ++length) {
                    SCOPED_TRACE(std::string(part == 0 ? "directory" : "image") + " cut to " +
                                 std::to_string(length));
                    const std::vector<std::uint8_t> prefix = copyOf(cut, length);
                    const std::vector<std::uint8_t> bytes = part == 0 ? iconFile(prefix, imageNumber, image->data)
                                                                      : iconFile(directory, imageNumber, prefix);
                    auto small = res::ResourceSet::parse(bytes);
                    ASSERT_TRUE(small.ok()) << small.reason();
                    auto icon = res::loadIcon(*small, res::ResourceName::number(1));
                    ASSERT_FALSE(icon.ok());
                    EXPECT_FALSE(icon.reason().empty());
                }
            }
        }
    }
    const auto inFile = std::count_if(set->all().begin(), set->all().end(), [](const res::Resource &r) {
        return r.type.matches(res::ResourceName::number(3));
    });
    EXPECT_EQ(static_cast<std::ptrdiff_t>(images), inFile) << "every image of the file was cut";
}

// Every byte of the file set to each of a few values in turn: whatever the
// reader makes of it, it does so within the bytes and in bounded time.
TEST(CompiledFile, SurvivesEveryByteOverwritten) {
    const std::vector<std::uint8_t> file = compiledFile();
    std::size_t readable = 0;
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> damaged = file;
            damaged[at] = value;
            auto set = res::ResourceSet::parse(damaged);
            if (!set) continue;
            ++readable;
            res_test::decodeAll(*set);
        }
    }
    // Most bytes are texts, styles and pixels: damage there leaves a
    // readable file.
    EXPECT_GT(readable, file.size());
}
