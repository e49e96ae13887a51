/*
 * Turns one icon's bitmap bytes into ARGB pixels, top row first. decodeIconBitmap reads header,
 * palette, colour rows and mask rows from a single ByteReader, so the order of the reads is the
 * layout of the data. Between header and palette, check refuses sizes and formats that the later
 * arithmetic and the pixel function do not handle. Only then are rows cut out and each pixel
 * combined with its mask bit or its own alpha.
 */
#include "resources/dib.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "resources/byte_reader.h"

namespace platform::resources::detail {

namespace {

constexpr std::uint32_t biRgb = 0;
constexpr int maximumSide = 256;  // the largest icon a directory entry can describe

struct Header {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // colour bits and mask together: twice the icon's
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};

Header readHeader(ByteReader &r) {
    Header h;
    h.size = r.u32();
    h.width = static_cast<std::int32_t>(r.u32());
    h.height = static_cast<std::int32_t>(r.u32());
    h.planes = r.u16();
    h.bitCount = r.u16();
    h.compression = r.u32();
    r.skip(12);  // image size and resolution
    h.coloursUsed = r.u32();
    r.u32();  // important colours
    return h;
}

// Returns an empty string when the header is usable, otherwise the reason for refusing it. The
// limits also keep the later size products small: at most 256 rows of 1024 colour bytes.
std::string check(const Header &h, std::size_t available) {
    // readHeader consumes exactly 40 bytes, so a smaller size would make the later `h.size - 40`
    // wrap around.
    if (h.size < 40 || h.size > available) return "bitmap header size " + std::to_string(h.size) + " is impossible";
    if (h.width <= 0 || h.width > maximumSide) return "icon width " + std::to_string(h.width) + " is impossible";
    // A 32-pixel icon says 64 here; an odd number could not split into two equal halves.
    if (h.height <= 0 || h.height % 2 != 0 || h.height / 2 > maximumSide)
        return "icon height " + std::to_string(h.height) + " (with its mask) is impossible";
    if (h.planes != 1) return "bitmap has " + std::to_string(h.planes) + " planes";
    const auto b = h.bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 24 && b != 32)
        return std::to_string(b) + " bits per pixel are not supported";
    if (h.compression != biRgb) return "compressed bitmaps are not supported";
    // Testing the depth first keeps the shift below 32 bits; a 4-bit image may declare at most 16
    // colours.
    if (b <= 8 && h.coloursUsed > (1u << b))
        return "palette of " + std::to_string(h.coloursUsed) + " colours for " + std::to_string(b) + " bits per pixel";
    return {};
}

// Bytes in a row, padded to a multiple of 4. At 1 bit, width 33 gives (33 + 31) / 32 * 4 = 8
// bytes.
std::size_t stride(int width, int bitCount) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

// A pixel's colour bits from its row, as a palette index or 0xRRGGBB.
std::uint32_t pixel(std::span<const std::uint8_t> row, int x, int bitCount) {
    const auto ux = static_cast<std::size_t>(x);
    switch (bitCount) {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    case 1: return (row[ux / 8] >> (7 - ux % 8)) & 1u;
    // Even pixels sit in the high half of the byte: x = 5 is the low half of byte 2.
    case 4: return (ux % 2 == 0) ? row[ux / 2] >> 4 : row[ux / 2] & 0x0Fu;
    case 8: return row[ux];
    case 24: return static_cast<std::uint32_t>(row[3 * ux] | (row[3 * ux + 1] << 8) | (row[3 * ux + 2] << 16));
    default:
        // The fourth byte is alpha. It is cast before shifting because as a promoted int, 0x80 or
        // more would shift into the sign bit.
        return static_cast<std::uint32_t>(row[4 * ux] | (row[4 * ux + 1] << 8) | (row[4 * ux + 2] << 16)) |
               (static_cast<std::uint32_t>(row[4 * ux + 3]) << 24);
    }
}

// A set bit means transparent; the bit order is that of a 1-bit colour row.
bool masked(std::span<const std::uint8_t> row, int x) {
    const auto ux = static_cast<std::size_t>(x);
    return (row[ux / 8] >> (7 - ux % 8)) & 1u;
}

}  // namespace

Result<IconImage> decodeIconBitmap(std::span<const std::uint8_t> data) {
    static constexpr std::array<std::uint8_t, 4> pngSignature{0x89, 'P', 'N', 'G'};
    if (data.size() >= 4 && std::equal(pngSignature.begin(), pngSignature.end(), data.begin()))
        return Failure{"icon images stored as PNG are not supported"};

    ByteReader r(data);
    const Header h = readHeader(r);
    // Truncated data is reported first, before check judges fields that may not have been read.
    if (!r.ok()) return Failure{"icon bitmap header: " + r.failure()};
    if (const std::string problem = check(h, data.size()); !problem.empty()) return Failure{"icon bitmap: " + problem};

    const int width = h.width;
    const int height = h.height / 2;
    const int bitCount = h.bitCount;
    r.skip(h.size - 40);  // the rest of a newer, longer header
    std::vector<std::uint32_t> palette;
    if (bitCount <= 8) {
        // Zero stands for the full palette of the depth, so 4 bits give 16 entries.
        const std::uint32_t colours = h.coloursUsed != 0 ? h.coloursUsed : 1u << bitCount;
        for (std::uint32_t i = 0; i < colours && r.ok(); ++i) {
            const auto quad = r.take(4);
            // The bytes are blue, green, red and an unused one, which is dropped: palette colours
            // carry no alpha.
            if (r.ok()) palette.push_back(static_cast<std::uint32_t>(quad[0] | (quad[1] << 8) | (quad[2] << 16)));
        }
    }
    const std::size_t colourStride = stride(width, bitCount);
    const std::size_t maskStride = stride(width, 1);
    const auto colourBits = r.take(colourStride * static_cast<std::size_t>(height));
    const auto maskBits = r.take(maskStride * static_cast<std::size_t>(height));
    // One test covers the palette and both blocks of rows; the subspan calls below rely on it
    // having passed.
    if (!r.ok()) return Failure{"icon bitmap: " + r.failure()};

    // A 32-bit image carries its own alpha; an old one with all alpha zero
    // relies on the mask like the others.
    bool ownAlpha = false;
    // 32-bit rows need no padding, so stepping by 4 from byte 3 meets just the alpha bytes. One
    // that is not zero is enough.
    if (bitCount == 32)
        for (std::size_t i = 3; i < colourBits.size(); i += 4) ownAlpha = ownAlpha || colourBits[i] != 0;

    IconImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitCount;
    image.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto out = image.argb.begin();
    for (int y = 0; y < height; ++y) {
        const auto source = static_cast<std::size_t>(height - 1 - y);  // rows are stored bottom first
        const auto colourRow = colourBits.subspan(source * colourStride, colourStride);
        const auto maskRow = maskBits.subspan(source * maskStride, maskStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = pixel(colourRow, x, bitCount);
            if (bitCount <= 8) {
                // A palette may be shorter than the depth allows: with 10 colours at 4 bits, index
                // 12 is refused instead of read past the end.
                if (value >= palette.size())
                    return Failure{"icon bitmap: pixel " + std::to_string(x) + "," + std::to_string(y) +
                                   " uses colour " + std::to_string(value) + " of a palette of " +
                                   std::to_string(palette.size())};
                value = palette[value];
            }
            std::uint32_t argb = 0;
            // With its own alpha the pixel is copied whole and the mask ignored. Otherwise an
            // unmasked pixel becomes opaque and a masked one stays 0, whatever its colour bits.
            if (ownAlpha)
                argb = value;
            else if (!masked(maskRow, x))
                argb = 0xFF000000u | (value & 0x00FFFFFFu);
            *out++ = argb;
        }
    }
    return image;
}

}  // namespace platform::resources::detail
