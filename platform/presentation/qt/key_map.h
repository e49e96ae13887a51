// Qt's keys as the window system's virtual keys.
#pragma once

#include <windows.h>

#include <QKeyEvent>

#include <optional>

#include "user/input.h"

namespace platform::qt {

struct PlatformKey {
    WORD virtualKey = 0;
    char16_t character = 0;  // what the key types, 0 for none
    input::KeyModifiers modifiers;
};

// None for a key the window system has no name for, and for a modifier
// pressed alone (which stays Qt's, so the menu bar can take Alt).
std::optional<PlatformKey> platformKey(const QKeyEvent &event);

}  // namespace platform::qt
