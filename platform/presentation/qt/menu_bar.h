// A window's menu, parsed from its template, as a Qt menu bar.  Choosing an
// item posts its command to the window.
#pragma once

#include <windows.h>

#include <QMenuBar>

#include "resources/menu_template.h"

namespace platform::qt {

// Fills `bar` with the template's items, replacing what it held.
void fillMenuBar(QMenuBar &bar, const resources::MenuTemplate &menu, HWND window);

// Whether the bar has an item whose '&' letter is `key` with Alt: that key
// belongs to the bar.
bool menuBarTakesMnemonic(const QMenuBar &bar, const QKeySequence &key);

}  // namespace platform::qt
