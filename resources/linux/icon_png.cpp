// Writes the program's main icon, as the build compiled it into the
// resources, to a PNG file for the desktop's icon theme:
//   tarvelin_icon_png OUTPUT.png
#include <QImage>
#include <QString>

#include <cstdio>
#include <span>

#include "presentation/qt/icon_image.h"
#include "resource.h"
#include "resources/resource_file.h"
#include "startup/module_image.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    namespace resources = platform::resources;
    const std::span<const std::uint8_t> bytes(moduleResourcesBegin,
                                              static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto set = resources::ResourceSet::parse(bytes);
    if (!set) {
        std::fprintf(stderr, "%s: the compiled resources do not read: %s\n", argv[0], set.reason().c_str());
        return 1;
    }
    constexpr int themeSize = 32;
    auto icon = resources::loadIcon(*set, resources::ResourceName::number(IDI_MAIN), themeSize);
    if (!icon) {
        std::fprintf(stderr, "%s: icon %d does not decode: %s\n", argv[0], IDI_MAIN, icon.reason().c_str());
        return 1;
    }
    QImage image = platform::qt::qtImage(*icon);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: icon %d has no pixels\n", argv[0], IDI_MAIN);
        return 1;
    }
    // The theme's folder promises its size.
    if (image.width() != themeSize || image.height() != themeSize)
        image = image.scaled(themeSize, themeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
