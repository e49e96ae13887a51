// GDI's measure of a text for the platform's own code, without the API's
// 16-bit clamp.
#pragma once

#include <windows.h>

#include <string_view>

namespace platform {

// Pixels across `text` (UTF-8) drawn in the font of `hdc`, as the
// presentation shows it; 0 when `hdc` is no device context.
int textExtent(HDC hdc, std::string_view text);

}  // namespace platform
