// GDI for the platform's own code: a window's device context held for a
// scope, and a text's width in it without the API's 16-bit clamp.
#pragma once

#include <windows.h>

#include <string_view>

namespace platform {

// Pixels across `text` (UTF-8) drawn in the font of `hdc`, as the
// presentation shows it; 0 when `hdc` is no device context.
int textExtent(HDC hdc, std::string_view text);

// GetDC(window) until the end of the scope.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), hdc_(GetDC(window)) {}
    ~WindowDC() {
        if (hdc_ != 0) ReleaseDC(window_, hdc_);
    }
    WindowDC(const WindowDC &) = delete;
    WindowDC &operator=(const WindowDC &) = delete;

    HDC get() const { return hdc_; }
    // The font's metrics; all zero when there is no device context.
    TEXTMETRIC metrics() const {
        TEXTMETRIC tm{};
        if (hdc_ != 0) GetTextMetrics(hdc_, &tm);
        return tm;
    }
    int extent(std::string_view text) const { return textExtent(hdc_, text); }

private:
    HWND window_;
    HDC hdc_;
};

}  // namespace platform
