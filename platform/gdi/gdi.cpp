// Device contexts and text measurement.  A device context carries the font
// of its window (USER's GetDC puts it there); text is measured in that font.
#include "gdi/gdi.h"
#include "gdi/measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

// Keeps a reference, so `measure` must outlive this object. One Gdi at a time: a second would take
// over as the current one, and the end of either leaves none.
Gdi::Gdi(TextMeasure &measure) : measure_(measure) { current_ = this; }

Gdi::~Gdi() { current_ = nullptr; }

// Aborts because current() returns a reference and has no value to give for a missing Gdi.
void Gdi::noneExists() {
    std::fputs("platform: no window system exists\n", stderr);
    std::abort();
}

}  // namespace platform

using namespace platform;

namespace {

DeviceContext *contextOf(HDC hdc) { return Gdi::current().deviceContexts().get(hdc); }

// TEXTMETRIC fields are 16 bits wide: 40000 becomes 32767 here, where a plain cast would wrap it
// to -25536.
short clampShort(int value) { return static_cast<short>(std::clamp(value, -32768, 32767)); }

}  // namespace

int platform::textExtent(HDC hdc, std::string_view text) {
    const DeviceContext *dc = contextOf(hdc);
    return dc != nullptr ? Gdi::current().textWidth(dc->font, text) : 0;
}

extern "C" {

BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR *lptm) {
    const DeviceContext *dc = contextOf(hdc);
    if (dc == nullptr || lptm == nullptr) return FALSE;
    const FontMetrics m = Gdi::current().metrics(dc->font);
    // Fields not assigned below, such as tmItalic and tmOverhang, read as 0.
    std::memset(lptm, 0, sizeof *lptm);
    lptm->tmHeight = clampShort(m.height);
    lptm->tmAscent = clampShort(m.ascent);
    lptm->tmDescent = clampShort(m.descent);
    lptm->tmInternalLeading = clampShort(m.internalLeading);
    lptm->tmExternalLeading = clampShort(m.externalLeading);
    lptm->tmAveCharWidth = clampShort(m.averageWidth);
    lptm->tmMaxCharWidth = clampShort(m.maxWidth);
    lptm->tmWeight = clampShort(m.weight);
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFF;
    lptm->tmDefaultChar = '?';
    lptm->tmBreakChar = ' ';
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    return TRUE;
}

DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString) {
    const DeviceContext *dc = contextOf(hdc);
    // A negative count is refused before the cast to size_t, which would turn it into a huge
    // length. The count alone bounds the text, so it needs no NUL.
    if (dc == nullptr || lpszString == nullptr || cbString < 0) return 0;
    const int width = textExtent(hdc, std::string_view(lpszString, static_cast<std::size_t>(cbString)));
    const int height = Gdi::current().metrics(dc->font).height;
    // Width goes in the low word, height in the high one: 24 by 16 pixels gives 0x00100018.
    // Clamping keeps a width of 70000 at 65535 instead of letting it wrap to 4464.
    return static_cast<DWORD>(MAKELONG(std::clamp(width, 0, 0xFFFF), std::clamp(height, 0, 0xFFFF)));
}

}  // extern "C"
