// Fonts as GDI knows them: a font as the program asks for it, its metrics,
// and what measures text in it, which is the presentation that draws it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A font as the program asks for it; an empty face is the system font.
struct FontSpec {
    std::string face;
    int pointSize = 0;
    bool bold = false;

    bool isSystemFont() const { return face.empty(); }
    bool operator==(const FontSpec &) const = default;
};

// In pixels; gdi/system_font.h has the system font's.
struct FontMetrics {
    int height = 0;  // of a line, internal leading included
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = 0;
};

// Measures text as it will be drawn.  The presentation is one
// (user/presentation.h); GDI asks it through gdi/gdi.h.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;

    virtual FontMetrics metrics(const FontSpec &font) = 0;
    // Width in pixels of `text` (UTF-8) drawn in `font`.
    virtual int textWidth(const FontSpec &font, std::string_view text) = 0;
};

}  // namespace platform
