// Icons: an icon group's directory picks one of its images, whose
// device-independent bitmap becomes ARGB pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/resource_set.h"

namespace platform::resources {

struct IconImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;             // of the image it was decoded from: 4 for 16 colours
    std::vector<std::uint32_t> argb;  // width*height pixels, top row first, 0xAARRGGBB
};

// Decodes the icon group `name` of the set: picks the image that best fits
// `preferredSize` (then the one with more colours) and turns its bitmap (1,
// 4, 8, 24 or 32 bits per pixel, with its AND mask) into ARGB pixels.  A
// pixel that the mask makes transparent is 0; one that would invert the
// screen beneath cannot be shown here and is transparent too.
Result<IconImage> loadIcon(const ResourceSet &set, const ResourceName &name, int preferredSize = 32);

}  // namespace platform::resources
