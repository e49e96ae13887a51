#include "user/base_units.h"

#include "user/window_system.h"

namespace platform {

BaseUnits dialogBaseUnits(HWND window) {
    // A control takes the font of the dialog it is in, however deep.
    for (const Window *w = windowOf(window); w != nullptr; w = w->isChild() ? windowOf(w->parent) : nullptr)
        if (w->dialog != nullptr) return BaseUnits{w->dialog->baseUnitX, w->dialog->baseUnitY};
    const LONG system = GetDialogBaseUnits();
    return BaseUnits{LOWORD(system), HIWORD(system)};
}

}  // namespace platform
