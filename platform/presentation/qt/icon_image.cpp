#include "presentation/qt/icon_image.h"

#include <cstring>

namespace platform::qt {

QImage qtImage(const resources::IconImage &icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.argb.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height))
        return {};
    // ARGB32 keeps each pixel as one 0xAARRGGBB word, as the decoder does.
    QImage image(icon.width, icon.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height; ++y)
        std::memcpy(image.scanLine(y), icon.argb.data() + static_cast<std::size_t>(y) * icon.width,
                    static_cast<std::size_t>(icon.width) * sizeof(std::uint32_t));
    return image;
}

}  // namespace platform::qt
