// Finding entries by identity, when identities share the bits that place
// them and the bits kept beside them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolhelp/file_index.h"

namespace {

using platform::toolhelp::FileId;
using platform::toolhelp::FileIndex;
using platform::toolhelp::mixFileId;

// mixFileId is a bijection on the inode when the device is 0; its inverse
// makes identities with chosen hashes.
std::uint64_t unshift(std::uint64_t y, int shift) {
    std::uint64_t x = y;
    for (int done = shift; done < 64; done += shift) x = y ^ (x >> shift);
    return x;
}

std::uint64_t inverseOf(std::uint64_t odd) {
    std::uint64_t inverse = odd;  // Newton's iteration doubles the correct bits each step
    for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

FileId idHashingTo(std::uint64_t mixed) {
    std::uint64_t x = unshift(mixed, 31);
    x = unshift(x * inverseOf(0x94D049BB133111EBull), 27);
    x = unshift(x * inverseOf(0xBF58476D1CE4E5B9ull), 30);
    return FileId{0, x};
}

TEST(FileIndex, TellsApartIdentitiesWhoseHashesShareEveryKeptBit) {
    // The same top half and the same low byte: one start slot, one kept hash.
    const std::vector<std::uint64_t> hashes = {0x1234567800000001ull, 0x1234567800000101ull, 0x1234567800010001ull};
    std::vector<FileId> ids;
    for (const std::uint64_t hash : hashes) {
        ids.push_back(idHashingTo(hash));
        ASSERT_EQ(mixFileId(ids.back()), hash);
    }
    const auto idAt = [&](std::uint32_t position) { return ids[position]; };
    FileIndex index;
    EXPECT_EQ(index.find(ids[0], idAt), FileIndex::kAbsent) << "an empty index";
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(index.insert(ids[i], i, idAt), std::make_pair(i, true));
    EXPECT_EQ(index.insert(ids[1], 7, idAt), std::make_pair(std::uint32_t{1}, false)) << "already there";
    EXPECT_EQ(index.find(ids[0], idAt), 0u);
    EXPECT_EQ(index.find(ids[1], idAt), 1u);
    EXPECT_EQ(index.find(ids[2], idAt), FileIndex::kAbsent);
    EXPECT_EQ(index.size(), 2u);
}

TEST(FileIndex, FindsEveryPositionAfterGrowingAndAfterReset) {
    std::vector<FileId> ids;
    for (std::uint64_t i = 0; i < 5000; ++i) ids.push_back({i % 3, i * 7});
    const auto idAt = [&](std::uint32_t position) { return ids[position]; };
    FileIndex index;
    for (std::uint32_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(index.insert(ids[i], i, idAt).second) << i;
    for (std::uint32_t i = 0; i < ids.size(); ++i) ASSERT_EQ(index.find(ids[i], idAt), i);
    EXPECT_EQ(index.find({1, 1}, idAt), FileIndex::kAbsent);
    index.reset(10);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find(ids[3], idAt), FileIndex::kAbsent);
}

}  // namespace
