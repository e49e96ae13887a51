// The window system of one process: its handle tables, its GDI, its
// classes, the message queue, the focus, the presentation that shows it
// all, and the state of the platform's other parts (system_part.h).  One
// exists at a time; the start-up code makes it, and each test makes its own.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "gdi/gdi.h"
#include "resources/resource_file.h"
#include "support/handle_table.h"
#include "user/presentation.h"
#include "user/system_part.h"
#include "user/window.h"

namespace platform {

// A loaded module: the program's own instance and its resources.
struct Instance {
    std::string moduleName;
    std::vector<std::uint8_t> bytes;  // the compiled resource file
    resources::ResourceSet resources;
    std::vector<std::pair<resources::ResourceName, HICON>> loadedIcons;  // LoadIcon hands out one handle per icon
};

struct Menu {
    resources::MenuTemplate menu;
};

struct Cursor {
    WORD shape = 0;  // IDC_ARROW and friends
};

class WindowSystem {
public:
    // The classes of the built-in controls come from above USER: whoever
    // makes the system passes them (controls/builtin_classes.h).  USER adds
    // its own dialog class after them.
    WindowSystem(std::unique_ptr<Presentation> presentation, std::vector<WindowClass> builtInClasses);
    ~WindowSystem();
    WindowSystem(const WindowSystem &) = delete;
    WindowSystem &operator=(const WindowSystem &) = delete;

    // The window system that the API calls act on; there must be one.
    // Inline: every call of the API asks.
    static WindowSystem &current() {
        if (current_ == nullptr) [[unlikely]]
            noneExists();
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    Presentation &presentation() { return *presentation_; }
    // Its device contexts and fonts, and text measured by the presentation.
    Gdi &gdi() { return gdi_; }

    // Registers a module whose resources come from a compiled resource
    // file, or fails with the reader's reason.
    Result<HINSTANCE> loadInstance(std::string moduleName, std::span<const std::uint8_t> resourceFile);
    Instance *instance(HINSTANCE handle) const { return instances_.get(handle); }

    Window *window(HWND handle) const { return windows_.get(handle); }
    std::size_t windowCount() const { return windows_.size(); }
    // How many times a top-level window was shown since the system began
    // (one made and destroyed again before it was shown does not count).
    std::size_t topLevelWindowsShown() const { return topLevelWindowsShown_; }
    void countShownTopLevel() { ++topLevelWindowsShown_; }
    template <typename F>
    void forEachWindow(F &&visit) const { windows_.forEach(visit); }

    // ---- Classes
    const WindowClass *registerClass(WindowClass windowClass);  // null when the name is taken
    bool unregisterClass(std::string_view name, HINSTANCE instance);
    const WindowClass *findClass(std::string_view name, HINSTANCE instance) const;

    // ---- Handles of the other objects
    HandleTable<Window> &windows() { return windows_; }
    HandleTable<resources::IconImage> &icons() { return icons_; }
    HandleTable<Menu> &menus() { return menus_; }
    HandleTable<Cursor> &cursors() { return cursors_; }

    // ---- Focus and activation
    HWND focus() const { return focus_; }
    void setFocusHandle(HWND handle) { focus_ = handle; }
    HWND activeWindow() const { return active_; }
    void setActiveWindow(HWND handle) { active_ = handle; }

    // ---- The message queue
    // A WM_SIZE for a window that has one waiting takes its place: only the
    // latest size counts, and a list box fits its rows to it.
    void post(const MSG &message);
    void postFront(const MSG &message) { queue_.push_front(message); }
    bool hasPosted() const { return !queue_.empty(); }
    bool takePosted(MSG &message);
    void dropMessagesFor(HWND handle);
    void postQuit(int exitCode);
    bool quitPending() const { return quitPending_; }
    int takeQuit();

    // A visible window that needs painting, top-level windows before their
    // children; 0 when none does.
    HWND windowNeedingPaint() const;

    // ---- The system's notice (Presentation::showNotice): a line that
    // stays until another replaces it.  Each text is shown once, however
    // often it is given.
    void setNotice(std::string text);
    const std::string &notice() const { return notice_; }

    // ---- The platform's other parts
    // The part of type T, made when first asked for; it lives as long as
    // this system does.
    template <typename T>
    T &part() {
        if (SystemPart *found = findPart(typeid(T))) return static_cast<T &>(*found);
        return static_cast<T &>(addPart(std::make_unique<T>()));
    }
    // Tells every part that a message begins; DispatchMessage calls it.
    void beginMessage();

private:
    [[noreturn]] static void noneExists();
    SystemPart *findPart(const std::type_info &type) const;
    SystemPart &addPart(std::unique_ptr<SystemPart> part);

    static inline WindowSystem *current_ = nullptr;
    std::unique_ptr<Presentation> presentation_;
    Gdi gdi_;  // measures with the presentation, so it ends first
    HandleTable<Window> windows_;
    HandleTable<Instance> instances_;
    HandleTable<resources::IconImage> icons_;
    HandleTable<Menu> menus_;
    HandleTable<Cursor> cursors_;
    std::vector<std::unique_ptr<WindowClass>> classes_;
    ATOM nextClassAtom_ = 0xC000;  // where registered class atoms start on the platform
    std::deque<MSG> queue_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    HWND focus_ = 0;
    HWND active_ = 0;
    std::size_t topLevelWindowsShown_ = 0;
    std::string notice_;
    std::vector<std::unique_ptr<SystemPart>> parts_;  // a handful: found by a walk
};

// Shortcut for the window of a handle in the current system, or null.
inline Window *windowOf(HWND handle) { return WindowSystem::current().window(handle); }

}  // namespace platform
