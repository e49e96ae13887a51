// The device-independent bitmap of one icon image: a BITMAPINFOHEADER, a
// palette, the colour (XOR) bits and the AND mask, rows bottom first.
#pragma once

#include <cstdint>
#include <span>

#include "resources/icon_image.h"

namespace platform::resources::detail {

Result<IconImage> decodeIconBitmap(std::span<const std::uint8_t> data);

}  // namespace platform::resources::detail
