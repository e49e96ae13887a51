// Icons: choosing an image from the group, decoding its bitmap, and
// refusing damaged ones.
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

// An icon bitmap to encode; pixels and mask are given top row first.
struct Bitmap {
    // Five pixels do not fill a 4-byte unit at any depth below 32, so the rows carry padding that
    // a decoder must skip. Unequal sides also expose a mix-up of width and height.
    int width = 5;
    int height = 3;
    int bitCount = 4;
    // Used up to 8 bits per pixel; deeper bitmaps leave it empty.
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::uint32_t> pixels;   // palette indexes, or 0xAARRGGBB
    std::vector<bool> mask;              // true: transparent
    // Fields to damage:
    std::uint32_t headerSize = 40;
    std::int32_t heightField = 0;  // 0: twice the height, as it should be
    std::uint16_t planes = 1;
    std::uint32_t compression = 0;
    // 0 claims the full palette of the depth, for example 16 colours at 4 bits. `encode` writes
    // `palette` as it stands, so the claim and the contents can be made to disagree.
    std::uint32_t coloursUsed = 0;
};

// Writes header, palette, colour rows and mask rows, in that order. `pixels` and `mask` must hold
// at least width * height elements, since they are indexed without a check.
Bytes encode(const Bitmap &bm) {
    Bytes b;
    b.u32(bm.headerSize).u32(static_cast<std::uint32_t>(bm.width));
    // The stored height counts the colour rows and the mask rows together, so an image 3 high
    // stores 6.
    b.u32(static_cast<std::uint32_t>(bm.heightField != 0 ? bm.heightField : 2 * bm.height));
    b.u16(bm.planes).u16(static_cast<std::uint16_t>(bm.bitCount)).u32(bm.compression).u32(0).u32(0).u32(0);
    b.u32(bm.coloursUsed).u32(0);
    // Only a size above 40 changes the layout. A smaller one is merely claimed, and the 40 bytes
    // are still written.
    for (std::uint32_t i = 40; i < bm.headerSize; ++i) b.u8(0);
    for (const std::uint32_t rgb : bm.palette) b.u8(rgb & 0xFF).u8((rgb >> 8) & 0xFF).u8((rgb >> 16) & 0xFF).u8(0);
    // Rows are padded to whole 4-byte units: 5 pixels of 4 bits are 20 bits and take 4 bytes,
    // while 5 of 24 bits are 120 bits and take 16.
    const auto stride = (static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.bitCount) + 31) / 32 * 4;
    for (int y = bm.height - 1; y >= 0; --y) {  // bottom row first
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < bm.width; ++x) {
            const std::uint32_t p = bm.pixels[static_cast<std::size_t>(y * bm.width + x)];
            // Copies the pixel bit by bit in file order. At 24 bits the first eight steps take
            // bits 7 to 0, the blue byte, and the next eight take bits 15 to 8. At 4 bits they
            // take bits 3 to 0.
            for (int k = 0; k < bm.bitCount; ++k) {
                // Whole bytes go least significant first; smaller pixels
                // fill each byte from its high bit down.
                const int bit = bm.bitCount % 8 == 0 ? 8 * (k / 8) + 7 - k % 8 : bm.bitCount - 1 - k;
                // The bit's position within the row, counted from the high bit of the first byte:
                // at 4 bits per pixel, pixel 1 covers positions 4 to 7, the low half of byte 0.
                const auto at = static_cast<std::size_t>(x * bm.bitCount + k);
                if ((p >> bit) & 1) row[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
            }
        }
        b.append(row);
    }
    // The mask has one bit per pixel at every depth, with the same bottom-up order and 4-byte
    // padding as the colour rows.
    for (int y = bm.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row((static_cast<std::size_t>(bm.width) + 31) / 32 * 4, 0);
        for (int x = 0; x < bm.width; ++x)
            if (bm.mask[static_cast<std::size_t>(y * bm.width + x)]) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
        b.append(row);
    }
    return b;
}

struct Entry {
    // Written as both width and height. The field is one byte, which is why 256 has to be stored
    // as 0.
    std::uint8_t side;  // 0 for 256
    std::uint8_t colours;
    std::uint16_t bitCount;
    std::uint16_t image;
};

// Six bytes of header and 14 for each entry. `type` is 1 for icons; another value makes a group
// that the loader must refuse.
Bytes directory(const std::vector<Entry> &entries, std::uint16_t type = 1) {
    Bytes b;
    b.u16(0).u16(type).u16(static_cast<std::uint16_t>(entries.size()));
    // The image's byte size is left 0, so the loads below succeed only if the loader does not
    // depend on that field.
    for (const Entry &e : entries) b.u8(e.side).u8(e.side).u8(e.colours).u8(0).u16(1).u16(e.bitCount).u32(0).u16(e.image);
    return b;
}

// A file holding icon group 1 and the images numbered from 1.
std::vector<std::uint8_t> iconFile(const Bytes &group, const std::vector<Bytes> &images) {
    // Images are numbered by their place in the list, starting at 1, and an entry's `image` must
    // use the same number to find its bitmap.
    Bytes file = res_test::resourceFile();
    res_test::putEntry(file, std::uint16_t{14}, std::uint16_t{1}, group);
    for (std::size_t i = 0; i < images.size(); ++i)
        res_test::putEntry(file, std::uint16_t{3}, static_cast<std::uint16_t>(i + 1), images[i]);
    return file.vector();
}

res::Result<res::IconImage> load(const std::vector<std::uint8_t> &file, int preferredSize = 32) {
    auto set = res::ResourceSet::parse(file);
    // The prefix tells a file that could not be read at all from an icon that was refused.
    if (!set) return res::Failure{"set: " + set.reason()};
    return res::loadIcon(*set, res::ResourceName::number(1), preferredSize);
}

res::Result<res::IconImage> loadOne(const Bitmap &bm) {
    // The entry repeats the width as its height although the default bitmap is 5 by 3, so the
    // right height can come only from the bitmap.
    return load(iconFile(directory({{static_cast<std::uint8_t>(bm.width), 16, static_cast<std::uint16_t>(bm.bitCount), 1}}),
                         {encode(bm)}));
}

// A bitmap whose every pixel differs from its neighbours, with a diagonal
// of the mask set.
Bitmap pattern(int bitCount) {
    Bitmap bm;
    bm.bitCount = bitCount;
    // The palette is filled completely, which matches `coloursUsed` staying 0.
    if (bitCount <= 8)
        for (std::uint32_t i = 0; i < (1u << bitCount); ++i) bm.palette.push_back((0x102030u + i * 0x050709u) & 0xFFFFFF);
    for (int y = 0; y < bm.height; ++y) {
        for (int x = 0; x < bm.width; ++x) {
            // The width is odd, so even at 1 bit, where the index is n % 2, a pixel differs from
            // the ones above and below it as well as from those beside it.
            const auto n = static_cast<std::uint32_t>(y * bm.width + x);
            // Deep pixels leave the top byte 0: the last, n = 14, is 0x00AEBECE. Tests that need
            // alpha must add it.
            bm.pixels.push_back(bitCount <= 8 ? n % (1u << bitCount) : 0x00A0B0C0u + n * 0x010101u);
            bm.mask.push_back(x == y);
        }
    }
    return bm;
}

}  // namespace

TEST(IconImage, DecodesAFourBitBitmapUpright) {
    // 2 x 2: top row red, green; bottom row blue, then a masked pixel.
    Bytes bitmap;
    // Laid out by hand without `encode`, so the format is also checked independently of that
    // helper. The height field is 4 for two rows of pixels.
    bitmap.u32(40).u32(2).u32(4).u16(1).u16(4).u32(0).u32(0).u32(0).u32(0).u32(4).u32(0);
    // The palette indexes are 0 black, 1 red, 2 green and 3 blue.
    bitmap.u32(0x000000).u32(0xFF0000).u32(0x00FF00).u32(0x0000FF);  // stored blue, green, red, 0
    // Only the first byte of each row holds pixels, high half first: 0x30 is blue then black, and
    // 0x12 is red then green.
    bitmap.u32(0x00000030).u32(0x00000012);  // colour rows, bottom first
    // 0x40 has its second bit set, which masks the right pixel of the bottom row.
    bitmap.u32(0x00000040).u32(0x00000000);  // mask rows, bottom first
    auto icon = load(iconFile(directory({{2, 4, 4, 1}}), {bitmap}));
    ASSERT_TRUE(icon.ok()) << icon.reason();
    EXPECT_EQ(icon->width, 2);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->bitsPerPixel, 4);
    // A masked pixel becomes 0 altogether, colour included, while the others get full alpha.
    EXPECT_EQ(icon->argb, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000}));
}

TEST(IconImage, DecodesEveryDepth) {
    for (const int bitCount : {1, 4, 8, 24}) {
        SCOPED_TRACE(std::to_string(bitCount) + " bits per pixel");
        const Bitmap bm = pattern(bitCount);
        auto icon = loadOne(bm);
        ASSERT_TRUE(icon.ok()) << icon.reason();
        ASSERT_EQ(icon->argb.size(), 15u);
        EXPECT_EQ(icon->bitsPerPixel, bitCount);
        for (std::size_t i = 0; i < bm.pixels.size(); ++i) {
            SCOPED_TRACE("pixel " + std::to_string(i));
            const std::uint32_t rgb = bitCount <= 8 ? bm.palette[bm.pixels[i]] : bm.pixels[i] & 0xFFFFFF;
            EXPECT_EQ(icon->argb[i], bm.mask[i] ? 0u : 0xFF000000u | rgb);
        }
    }
}

TEST(IconImage, ThirtyTwoBitsCarryTheirOwnAlpha) {
    Bitmap bm = pattern(32);
    // Alpha runs from 0 to 14 * 16 = 224. Pixel 0 keeps its colour with alpha 0, and pixel 6,
    // which the mask marks, keeps its alpha of 96.
    for (std::size_t i = 0; i < bm.pixels.size(); ++i) bm.pixels[i] |= static_cast<std::uint32_t>(i * 16) << 24;
    auto icon = loadOne(bm);
    ASSERT_TRUE(icon.ok()) << icon.reason();
    EXPECT_EQ(icon->argb, bm.pixels) << "the mask is not used";

    // An old 32-bit image with no alpha at all is masked like the others.
    const Bitmap plain = pattern(32);
    // With every alpha byte 0 the mask decides instead: pixel 0 becomes 0 and pixel 1 becomes
    // 0xFFA1B1C1.
    auto masked = loadOne(plain);
    ASSERT_TRUE(masked.ok()) << masked.reason();
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        EXPECT_EQ(masked->argb[i], plain.mask[i] ? 0u : 0xFF000000u | plain.pixels[i]) << i;
}

TEST(IconImage, PicksTheImageNearestThePreferredSizeThenTheMostColours) {
    // Two entries share side 32 and differ in depth, the fourth is 256 stored as 0, and the last
    // leaves its bit count 0 and gives only its 16 colours.
    const std::vector<Entry> entries = {{16, 16, 4, 1}, {32, 16, 4, 2}, {32, 0, 8, 3}, {0, 0, 32, 4}, {48, 16, 0, 5}};
    std::vector<Bytes> images;
    for (const auto &[side, bitCount] : std::vector<std::pair<int, int>>{{16, 4}, {32, 4}, {32, 8}, {256, 32}, {48, 4}}) {
        Bitmap bm = pattern(bitCount);
        bm.width = bm.height = side;
        // `pattern` filled these lists for 5 by 3, so they must be rebuilt for the new size before
        // encoding. Value 1 is a valid index in each palette used here.
        bm.pixels.assign(static_cast<std::size_t>(side * side), 1);
        bm.mask.assign(static_cast<std::size_t>(side * side), false);
        images.push_back(encode(bm));
    }
    const std::vector<std::uint8_t> file = iconFile(directory(entries), images);
    struct Row {
        int preferred, width, bitsPerPixel;
    };
    // Preferring 20 gives 16, which is 4 away against 12 for 32. 40 is 8 away from both 32 and 48,
    // and the 32 of 8 bits must win. 200 is nearer to 256 than to 48, and 1000 is beyond them all.
    const std::vector<Row> rows = {
        {32, 32, 8}, {16, 16, 4}, {20, 16, 4}, {40, 32, 8}, {48, 48, 4}, {200, 256, 32}, {1000, 256, 32},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("preferred " + std::to_string(row.preferred));
        auto icon = load(file, row.preferred);
        ASSERT_TRUE(icon.ok()) << icon.reason();
        EXPECT_EQ(icon->width, row.width);
        EXPECT_EQ(icon->bitsPerPixel, row.bitsPerPixel);
    }
}

TEST(IconImage, RefusesDamagedIconsWithAReason) {
    // The damage is done before encoding, while the directory keeps describing a sound 5-pixel,
    // 4-bit image, so the refusal has to come from the bitmap.
    auto withBitmap = [](std::function<void(Bitmap &)> damage) {
        Bitmap bm = pattern(4);
        damage(bm);
        return iconFile(directory({{5, 16, 4, 1}}), {encode(bm)});
    };
    const Bytes good = encode(pattern(4));
    struct Row {
        const char *label;
        std::vector<std::uint8_t> file;
        const char *reason;
    };
    const std::vector<Row> rows = {
        {"no such group", [] { Bytes f = res_test::resourceFile(); return f.vector(); }(), "no icon 1"},
        {"group empty", iconFile(Bytes{}, {good}), "icon directory"},
        {"group of cursors", iconFile(directory({{5, 16, 4, 1}}, 2), {good}), "not an icon directory"},
        {"group lists nothing", iconFile(directory({}), {good}), "lists no image"},
        {"group count beyond its data", [&] {
             // Bytes 4 and 5 of the group are its count, low byte first. The data is 6 + 14 = 20
             // bytes long, which leaves room for one entry.
             Bytes g = directory({{5, 16, 4, 1}});
             g.vector()[4] = 0xFF;
             g.vector()[5] = 0xFF;
             return iconFile(g, {good});
         }(), "lists 65535 images but has room for 1"},
        {"group count one beyond its data", [&] {
             Bytes g = directory({{5, 16, 4, 1}});
             g.vector()[4] = 2;
             return iconFile(g, {good});
         }(), "lists 2 images but has room for 1"},
        {"image missing", iconFile(directory({{5, 16, 4, 9}}), {good}), "image 9 is missing"},
        {"PNG image", [] {
             Bytes png;
             // The 32-bit value is written low byte first and gives 0D 0A 1A 0A, the rest of the
             // PNG signature. The zeros bring the image to 68 bytes, so it is not simply too short
             // for a bitmap header.
             png.u8(0x89).u8('P').u8('N').u8('G').u32(0x0A1A0A0D);
             for (int i = 0; i < 60; ++i) png.u8(0);
             return iconFile(directory({{5, 16, 4, 1}}), {png});
         }(), "PNG"},
        {"bitmap header too small", withBitmap([](Bitmap &b) { b.headerSize = 12; }), "header size 12"},
        {"bitmap header larger than the image", [&] {
             // Patched after encoding, because `encode` would really extend the header to 4000
             // bytes. The image stays 128 bytes long.
             Bytes bad = good;
             bad.vector()[0] = 0xA0;  // 4000
             bad.vector()[1] = 0x0F;
             return iconFile(directory({{5, 16, 4, 1}}), {bad});
         }(), "header size 4000"},
        {"width 0", withBitmap([](Bitmap &b) { b.width = 0; b.pixels.clear(); b.mask.clear(); }), "width 0"},
        {"width absurd", withBitmap([](Bitmap &b) {
             b.width = 100000;
             // With no height `encode` writes no rows and needs no pixels, while the height field
             // of 2 still claims one row.
             b.height = 0;
             b.heightField = 2;
             b.pixels.clear();
             b.mask.clear();
         }), "width 100000"},
        {"height negative", withBitmap([](Bitmap &b) { b.heightField = -6; }), "height -6"},
        {"height odd", withBitmap([](Bitmap &b) { b.heightField = 5; }), "height 5"},
        {"height absurd", withBitmap([](Bitmap &b) { b.heightField = 0x7FFFFFFE; }), "height 2147483646"},
        {"two planes", withBitmap([](Bitmap &b) { b.planes = 2; }), "2 planes"},
        {"3 bits per pixel", withBitmap([](Bitmap &b) { b.bitCount = 3; b.pixels.assign(15, 0); }), "3 bits per pixel"},
        {"16 bits per pixel", withBitmap([](Bitmap &b) { b.bitCount = 16; b.palette.clear(); }), "16 bits per pixel"},
        {"compressed", withBitmap([](Bitmap &b) { b.compression = 2; }), "compressed"},
        {"palette larger than the depth allows", withBitmap([](Bitmap &b) { b.coloursUsed = 17; b.palette.push_back(0); }),
         "palette of 17 colours"},
        {"pixel beyond a short palette", withBitmap([](Bitmap &b) {
             b.coloursUsed = 2;
             b.palette.resize(2);
             b.pixels.assign(15, 1);
             // Index 5 fits in 4 bits but not in the two colours that the header and the palette
             // agree on.
             b.pixels[7] = 5;
         }), "uses colour 5 of a palette of 2"},
        {"palette claims more than there is", withBitmap([](Bitmap &b) {
             // At 8 bits, `coloursUsed` 0 claims 256 colours, or 1024 bytes, but only 24 bytes of
             // colour rows and 12 of mask follow the header.
             b.bitCount = 8;
             b.palette.clear();
             b.pixels.assign(15, 0);
         }), "runs past the end"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        auto icon = load(row.file);
        ASSERT_FALSE(icon.ok());
        EXPECT_NE(icon.reason().find(row.reason), std::string::npos) << icon.reason();
    }
}
