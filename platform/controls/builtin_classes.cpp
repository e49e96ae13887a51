/*
 * Turns a constant table of control classes into the WindowClass records that runProgram hands to
 * the window system at construction.
 */
#include "controls/builtin_classes.h"

#include "controls/button.h"
#include "controls/listbox.h"
#include "controls/static.h"

namespace platform {

namespace {

struct BuiltInClass {
    const char *name;
    WINDOWPROC proc;
    UINT style;
};

// Only the button asks to be redrawn whole when its width or height changes; the other two pass no
// style bits.
constexpr BuiltInClass builtIns[] = {
    {"BUTTON", ButtonWndProc, CS_HREDRAW | CS_VREDRAW},
    {"LISTBOX", ListBoxWndProc, 0},
    {"STATIC", StaticWndProc, 0},
};

}  // namespace

std::vector<WindowClass> builtInClasses() {
    std::vector<WindowClass> classes;
    for (const BuiltInClass &builtIn : builtIns) {
        WindowClass windowClass;
        windowClass.name = builtIn.name;
        windowClass.proc = builtIn.proc;
        windowClass.style = builtIn.style;
        classes.push_back(std::move(windowClass));
    }
    return classes;
}

}  // namespace platform
