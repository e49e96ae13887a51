// GDI of one window system: its device contexts and fonts, and text
// measured in them.  The window system makes it with the presentation that
// measures (user/window_system.h) and owns it; the API's GDI calls act on
// the current one, and there must be one.
#pragma once

#include <windows.h>

#include <string_view>

#include "gdi/font.h"
#include "support/handle_table.h"

namespace platform {

struct DeviceContext {
    HWND window = 0;
    FontSpec font;
    bool painting = false;  // made by BeginPaint
};

class Gdi {
public:
    explicit Gdi(TextMeasure &measure);
    ~Gdi();
    Gdi(const Gdi &) = delete;
    Gdi &operator=(const Gdi &) = delete;

    // Inline: every GDI call of the API asks.
    static Gdi &current() {
        if (current_ == nullptr) [[unlikely]]
            noneExists();
        return *current_;
    }

    HandleTable<DeviceContext> &deviceContexts() { return deviceContexts_; }
    HandleTable<FontSpec> &fonts() { return fonts_; }

    FontMetrics metrics(const FontSpec &font) { return measure_.metrics(font); }
    // Width in pixels of `text` (UTF-8) drawn in `font`.
    int textWidth(const FontSpec &font, std::string_view text) { return measure_.textWidth(font, text); }

private:
    [[noreturn]] static void noneExists();

    static inline Gdi *current_ = nullptr;
    TextMeasure &measure_;
    HandleTable<DeviceContext> deviceContexts_;
    HandleTable<FontSpec> fonts_;
};

}  // namespace platform
