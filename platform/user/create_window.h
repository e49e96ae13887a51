// Creating a window with what the dialog manager knows beyond CreateWindow's
// arguments: the font of the template and its dialog state, which must be in
// place before the window's procedure sees WM_CREATE.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gdi/font.h"
#include "user/presentation.h"
#include "user/window.h"

namespace platform {

struct WindowCreation {
    LPCSTR className = nullptr;
    LPCSTR text = nullptr;  // a text, or MAKEINTRESOURCE(n) for a resource number
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels; x may be CW_USEDEFAULT
    HWND parent = 0;                          // parent of a child, owner of a top-level window
    int id = 0;                               // a child's ID
    HMENU menu = 0;                           // a top-level window's menu; 0: the class menu
    HINSTANCE instance = 0;
    LPVOID param = nullptr;
    FontSpec font;
    std::unique_ptr<DialogState> dialog;
};

HWND createWindow(WindowCreation creation);

// Marks the window and everything inside it as needing paint.
void invalidateTree(HWND handle);

// Tells the presentation what changed, if the window still exists.
void notifyChange(HWND handle, WindowChange change);

}  // namespace platform
