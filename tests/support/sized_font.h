// The headless presentation with a font that is not the system font's
// 8 x 16: every font measures so, and a text is not as wide as its
// characters count, 'W' and 'M' being as wide as the widest character.
// Arithmetic that holds only for 8 x 16 (x * 8 / 4 equals y * 16 / 8, the
// average width equals the widest) shows its faults here.
#pragma once

#include <string_view>

#include "presentation/headless.h"

namespace testing_support {

// Base units of 7 x 15: neither a multiple of 4 across nor of 8 down, so
// every template unit rounds, and the height is not twice the width.
inline constexpr platform::FontMetrics oddFont{
    .height = 15,
    .ascent = 12,
    .descent = 3,
    .internalLeading = 0,
    .externalLeading = 0,
    .averageWidth = 7,
    .maxWidth = 12,
    .weight = 400,
};

class SizedFontPresentation : public platform::HeadlessPresentation {
public:
    explicit SizedFontPresentation(platform::FontMetrics font = oddFont) : font_(font) {}

    platform::FontMetrics metrics(const platform::FontSpec &) override { return font_; }
    int textWidth(const platform::FontSpec &, std::string_view text) override {
        int width = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) width += (c == 'W' || c == 'M') ? font_.maxWidth : font_.averageWidth;
        return width;
    }

private:
    platform::FontMetrics font_;
};

// The headless presentation, except that a named font is as many pixels
// across on average, and for each character, as it has points, and twice
// that and one high: a template's font then has base units of its own, and
// text measured in another font than the one asked for shows.
class PointSizedPresentation : public platform::HeadlessPresentation {
public:
    platform::FontMetrics metrics(const platform::FontSpec &font) override {
        platform::FontMetrics m = HeadlessPresentation::metrics(font);
        if (font.isSystemFont()) return m;
        m.averageWidth = font.pointSize;
        m.maxWidth = font.pointSize;
        m.height = 2 * font.pointSize + 1;
        return m;
    }
    int textWidth(const platform::FontSpec &font, std::string_view text) override {
        if (font.isSystemFont()) return HeadlessPresentation::textWidth(font, text);
        return static_cast<int>(text.size()) * font.pointSize;
    }
};

}  // namespace testing_support
