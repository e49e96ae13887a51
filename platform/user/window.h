// The window system's records: window classes and windows.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "gdi/font.h"
#include "gdi/system_font.h"

namespace platform {

// State that a control keeps per window; created when the control is
// created, freed with the window.
class ControlState {
public:
    virtual ~ControlState() = default;
};

struct WindowClass {
    std::string name;  // compared without regard to case
    ATOM atom = 0;
    UINT style = 0;
    WINDOWPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = 0;  // 0 for the built-in classes
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;      // a menu named by text, or
    WORD menuNumber = 0;       // a menu named by number (when menuName is empty)
    std::vector<BYTE> extraBytes;
};

// The dialog manager's own class, for a template that names none; its
// procedure is DefDlgProc.
inline constexpr const char *dialogClassName = "#32770";

// A window made from a dialog template.
struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    int result = 0;
    int baseUnitX = systemFontMetrics.averageWidth;  // of the dialog's font: 4 template units across
    int baseUnitY = systemFontMetrics.height;        // and 8 down
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct Window {
    HWND handle = 0;
    const WindowClass *windowClass = nullptr;
    WINDOWPROC proc = nullptr;
    HINSTANCE instance = 0;
    HWND parent = 0;  // for a child window
    HWND owner = 0;   // for a top-level window
    int id = 0;       // a child's ID
    DWORD style = 0;
    std::string text;
    std::optional<WORD> textResource;  // text given as a resource number (an icon static)
    // Client area in pixels: relative to the parent's client area for a
    // child, to the screen for a top-level window.
    PixelRect rect;
    bool defaultPosition = false;  // created with CW_USEDEFAULT: the presentation places it
    bool needsPaint = false;
    bool destroying = false;
    HMENU menu = 0;
    FontSpec font;
    std::vector<HWND> children;  // creation order, which is also tab order
    std::vector<int> childIds;   // their IDs, in step: GetDlgItem reads these alone
    std::vector<BYTE> extraBytes;
    std::unique_ptr<ControlState> control;
    std::unique_ptr<DialogState> dialog;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool isVisible() const { return (style & WS_VISIBLE) != 0; }
    bool isEnabled() const { return (style & WS_DISABLED) == 0; }

    // The control's state if it is a T.  Every control's state is a final
    // class, so its type is compared, not searched: each message to a
    // control asks, and a dynamic_cast cost more than many a message.
    template <typename T>
    T *controlAs() const {
        static_assert(std::is_final_v<T>);
        if (control == nullptr) return nullptr;
        const ControlState &state = *control;
        return typeid(state) == typeid(T) ? static_cast<T *>(control.get()) : nullptr;
    }
};

}  // namespace platform
