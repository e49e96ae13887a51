// The pieces of drawScreen, one file each: frames, list boxes, buttons,
// statics and menus.
#pragma once

#include <windows.h>

#include <optional>

#include "presentation/terminal/draw.h"
#include "presentation/terminal/layout.h"

namespace platform::terminal {

struct Painter {
    Canvas &canvas;
    ViewState &view;
    HWND focus = 0;
};

// A child's cells are its pixel rectangle's, moved to its parent's client
// origin on the screen.
struct Origin {
    int col = 0, row = 0;
};

TextOptions labelText(bool unicode);
TextOptions plainText(bool unicode);

void drawFrame(Painter &painter, const Window &window, const FrameLayout &layout, bool active);
void drawMenuBar(Painter &painter, const Window &window, const FrameLayout &layout);
void drawPopup(Painter &painter, const OpenMenu &menu, const FrameLayout &layout);

void drawListBox(Painter &painter, const Window &list, Origin origin);
void drawButton(Painter &painter, const Window &button, Origin origin);
void drawStatic(Painter &painter, const Window &label, Origin origin);

// The cells of its row that a one-line control (a label, a push button, a
// check box, a radio button) draws on, from its parent's client origin;
// none for the others.
std::optional<CellRect> buttonLine(const Window &button, bool unicode);
std::optional<CellRect> staticLine(const Window &label, bool unicode);

// The columns of the menu bar items of a window drawn with `layout`.
int menuBarColumn(const Window &window, const FrameLayout &layout, int item, bool unicode);

}  // namespace platform::terminal
