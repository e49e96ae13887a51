// Decoded icons as Qt images.
#pragma once

#include <QImage>

#include "resources/icon_image.h"

namespace platform::qt {

// A null image for an icon without pixels.
QImage qtImage(const resources::IconImage &icon);

}  // namespace platform::qt
