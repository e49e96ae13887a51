// Writes the program's main icon, as the build compiled it into the
// resources, to a PNG file of one size of the desktop's icon theme:
//   tarvelin_icon_png SIZE OUTPUT.png
// A size the icon was drawn at is written as drawn.  A multiple of 32 is the
// 32-pixel image with every pixel repeated: the icon is pixel art, which
// smoothing would blur.  Any other size is refused, since only a drawing
// can make it.
#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <span>

#include "presentation/qt/icon_image.h"
#include "resource.h"
#include "resources/resource_file.h"
#include "startup/module_image.h"

namespace {

namespace resources = platform::resources;

constexpr int drawnSide = 32;  // the image the program itself shows

resources::IconImage enlarged(const resources::IconImage &icon, int factor) {
    resources::IconImage big;
    big.width = icon.width * factor;
    big.height = icon.height * factor;
    big.bitsPerPixel = icon.bitsPerPixel;
    big.argb.reserve(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.argb.push_back(icon.argb[static_cast<std::size_t>((y / factor) * icon.width + x / factor)]);
    return big;
}

}  // namespace

int main(int argc, char **argv) {
    int side = 0;
    const char *sizeText = argc == 3 ? argv[1] : "";
    const char *sizeEnd = sizeText + std::strlen(sizeText);
    const auto parsed = std::from_chars(sizeText, sizeEnd, side);
    if (argc != 3 || parsed.ec != std::errc{} || parsed.ptr != sizeEnd || side < 1 || side > 256) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png   (SIZE from 1 to 256 pixels)\n", argv[0]);
        return 2;
    }
    const std::span<const std::uint8_t> bytes(moduleResourcesBegin,
                                              static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto set = resources::ResourceSet::parse(bytes);
    if (!set) {
        std::fprintf(stderr, "%s: the compiled resources do not read: %s\n", argv[0], set.reason().c_str());
        return 1;
    }
    const auto name = resources::ResourceName::number(IDI_MAIN);
    auto icon = resources::loadIcon(*set, name, side);
    if (icon && icon->width != side && side % drawnSide == 0) {
        icon = resources::loadIcon(*set, name, drawnSide);
        if (icon && icon->width == drawnSide) icon = enlarged(*icon, side / drawnSide);
    }
    if (!icon) {
        std::fprintf(stderr, "%s: icon %d does not decode: %s\n", argv[0], IDI_MAIN, icon.reason().c_str());
        return 1;
    }
    if (icon->width != side || icon->height != side) {
        std::fprintf(stderr, "%s: icon %d has no image of %d pixels to draw that size from (the nearest is %dx%d)\n",
                     argv[0], IDI_MAIN, side, icon->width, icon->height);
        return 1;
    }
    const QImage image = platform::qt::qtImage(*icon);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: icon %d has no pixels\n", argv[0], IDI_MAIN);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
