// The Windows 3.1 system font: 16 pixels high, 8 across on average and at
// most.  A presentation without fonts of its own measures every font so
// (the headless one, and the terminal, whose cells stand for its
// characters), and records that the font fills in start from it.
#pragma once

#include "gdi/font.h"

namespace platform {

inline constexpr FontMetrics systemFontMetrics{
    .height = 16,
    .ascent = 13,
    .descent = 3,
    .internalLeading = 0,
    .externalLeading = 0,
    .averageWidth = 8,
    .maxWidth = 8,
    .weight = 400,
};

}  // namespace platform
