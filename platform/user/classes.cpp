// Window classes and the resources they name: icons, cursors, menus.
#include <windows.h>

#include <algorithm>

#include "resources/resource_file.h"
#include "user/window_system.h"

using namespace platform;

extern "C" {

// A class is registered under a string name only: a null name or an integer atom in its place
// gives 0, as does a null result from the window system. On success the caller gets the atom held
// by the stored class.
ATOM WINAPI RegisterClass(const WNDCLASS FAR *lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || IS_INTRESOURCE(lpWndClass->lpszClassName))
        return 0;
    WindowClass windowClass;
    windowClass.name = lpWndClass->lpszClassName;
    windowClass.style = lpWndClass->style;
    windowClass.proc = lpWndClass->lpfnWndProc;
    windowClass.classExtra = lpWndClass->cbClsExtra;
    windowClass.windowExtra = lpWndClass->cbWndExtra;
    windowClass.instance = lpWndClass->hInstance;
    windowClass.icon = lpWndClass->hIcon;
    windowClass.cursor = lpWndClass->hCursor;
    windowClass.background = lpWndClass->hbrBackground;
    // The menu name is either a string or a number carried in the pointer itself, and the number
    // must not be read as text. MAKEINTRESOURCE(5), for example, sets menuNumber to 5 and leaves
    // menuName alone; a null pointer leaves both at their defaults.
    if (lpWndClass->lpszMenuName != nullptr) {
        if (IS_INTRESOURCE(lpWndClass->lpszMenuName))
            windowClass.menuNumber = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpWndClass->lpszMenuName));
        else
            windowClass.menuName = lpWndClass->lpszMenuName;
    }
    // The local class is moved from here, so the atom has to be read through the returned pointer.
    const WindowClass *registered = WindowSystem::current().registerClass(std::move(windowClass));
    return registered != nullptr ? registered->atom : 0;
}

// Takes the class by its string name only; an atom in the pointer gives FALSE before any lookup.
BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance) {
    if (lpszClassName == nullptr || IS_INTRESOURCE(lpszClassName)) return FALSE;
    return WindowSystem::current().unregisterClass(lpszClassName, hInstance) ? TRUE : FALSE;
}

HICON WINAPI LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) {
    WindowSystem &system = WindowSystem::current();
    Instance *instance = system.instance(hInstance);
    if (instance == nullptr || lpszIcon == nullptr) return 0;  // no stock icons here
    const resources::ResourceName name = resources::resourceNameFrom(lpszIcon);
    // An icon is loaded once per instance: asking again for the same name returns the first
    // handle, without decoding the resource or adding to the icon table.
    for (const auto &[loaded, handle] : instance->loadedIcons)
        if (loaded.matches(name)) return handle;
    auto image = resources::loadIcon(instance->resources, name);
    if (!image) return 0;
    const HICON handle = system.icons().add(std::make_unique<resources::IconImage>(std::move(image).value()));
    // Only a handle that was really given is remembered, so a failed add is tried afresh on the
    // next call.
    if (handle != 0) instance->loadedIcons.emplace_back(name, handle);
    return handle;
}

HCURSOR WINAPI LoadCursor(HINSTANCE, LPCSTR lpszCursor) {
    // Only the stock cursors, which the presentation draws as its own.
    if (lpszCursor == nullptr || !IS_INTRESOURCE(lpszCursor)) return 0;
    // The shape is the number in the pointer: IDC_ARROW gives 32512.
    const WORD shape = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpszCursor));
    HandleTable<Cursor> &cursors = WindowSystem::current().cursors();
    HCURSOR found = 0;
    // The walk goes on after a match, so the test on found keeps the first handle.
    cursors.forEach([&](HCURSOR handle, const Cursor &cursor) {
        if (found == 0 && cursor.shape == shape) found = handle;
    });
    // A shape gets its table entry on first request, and later calls for it share that handle.
    return found != 0 ? found : cursors.add(std::make_unique<Cursor>(Cursor{shape}));
}

// Unlike LoadIcon, nothing is remembered here: each successful call parses the template again and
// adds a separate Menu, so two loads of one name give two independent menus. An unknown instance,
// a missing resource or a template that does not parse gives 0.
HMENU WINAPI LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName) {
    WindowSystem &system = WindowSystem::current();
    const Instance *instance = system.instance(hInstance);
    if (instance == nullptr || lpszMenuName == nullptr) return 0;
    const resources::Resource *resource =
        instance->resources.find(resources::ResourceType::Menu, resources::resourceNameFrom(lpszMenuName));
    if (resource == nullptr) return 0;
    auto menu = resources::parseMenuTemplate(resource->data);
    if (!menu) return 0;
    return system.menus().add(std::make_unique<Menu>(Menu{std::move(menu).value()}));
}

}  // extern "C"
