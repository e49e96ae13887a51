/*
 * Keeps the state behind the API calls: the constructor makes this object the current system and
 * registers the classes, and the destructor destroys the windows while the calls can still find
 * it. Windows point at the class records held here, so a class stays as long as a window uses it.
 * Posted messages wait in a queue, while a quit is a flag with a code and a paint request a flag
 * on the window; GetMessage asks for them in that order. Parts are found by their type and told
 * when a message is dispatched.
 */
#include "user/window_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "support/text.h"
#include "user/window_tree.h"

namespace platform {

WindowSystem::WindowSystem(std::unique_ptr<Presentation> presentation, std::vector<WindowClass> builtInClasses)
    : presentation_(std::move(presentation)), gdi_(*presentation_) {
    if (current_ != nullptr) {
        std::fputs("platform: a second window system was made while one exists\n", stderr);
        std::abort();
    }
    current_ = this;
    for (WindowClass &builtIn : builtInClasses) registerClass(std::move(builtIn));
    WindowClass dialogClass;
    dialogClass.name = dialogClassName;
    dialogClass.proc = DefDlgProc;
    dialogClass.windowExtra = DLGWINDOWEXTRA;
    registerClass(std::move(dialogClass));
}

WindowSystem::~WindowSystem() {
    // Top-level windows first; DestroyWindow takes their children along.
    std::vector<HWND> topLevel;
    // The handles are gathered before anything is destroyed, since DestroyWindow changes the table
    // that this walk reads.
    windows_.forEach([&](HWND handle, const Window &window) {
        if (!window.isChild()) topLevel.push_back(handle);
    });
    // Destroying one window can take others in the list with it, so each handle is looked up
    // again. current_ is cleared only afterwards, because DestroyWindow and the window procedures
    // reach this system through it.
    for (HWND handle : topLevel)
        if (windows_.get(handle) != nullptr) DestroyWindow(handle);
    current_ = nullptr;
}

void WindowSystem::noneExists() {
    std::fputs("platform: no window system exists\n", stderr);
    std::abort();
}

Result<HINSTANCE> WindowSystem::loadInstance(std::string moduleName,
                                             std::span<const std::uint8_t> resourceFile) {
    auto instance = std::make_unique<Instance>();
    instance->moduleName = std::move(moduleName);
    instance->bytes.assign(resourceFile.begin(), resourceFile.end());
    // Parsing reads the instance's own copy of the bytes, so the caller's span need not outlive
    // the call.
    auto parsed = resources::ResourceSet::parse(instance->bytes);
    if (!parsed) return Failure{"resources of " + instance->moduleName + ": " + parsed.reason()};
    instance->resources = std::move(parsed).value();
    const HINSTANCE handle = instances_.add(std::move(instance));
    if (handle == 0) return Failure{"no instance handle left"};
    return handle;
}

void WindowSystem::setNotice(std::string text) {
    if (text == notice_) return;
    notice_ = std::move(text);
    presentation_->showNotice(notice_);
}

const WindowClass *WindowSystem::registerClass(WindowClass windowClass) {
    if (windowClass.name.empty() || windowClass.proc == nullptr) return nullptr;
    // A name is taken only within one instance: two modules may each register "Main", but "Main"
    // and "MAIN" in one module clash.
    for (const auto &existing : classes_)
        if (existing->instance == windowClass.instance && equalNoCase(existing->name, windowClass.name))
            return nullptr;
    windowClass.extraBytes.assign(static_cast<std::size_t>(std::max(0, windowClass.classExtra)), 0);
    windowClass.atom = nextClassAtom_;
    // The counter stays at 0xFFFF once there, instead of wrapping to 0.
    if (nextClassAtom_ < 0xFFFF) ++nextClassAtom_;
    // Each class has its own allocation, so the pointers that windows and callers hold stay valid
    // when the vector grows.
    classes_.push_back(std::make_unique<WindowClass>(std::move(windowClass)));
    return classes_.back().get();
}

bool WindowSystem::unregisterClass(std::string_view name, HINSTANCE instance) {
    auto it = std::find_if(classes_.begin(), classes_.end(), [&](const auto &c) {
        // Instance 0 never matches, so built-in classes cannot be unregistered.
        return c->instance == instance && c->instance != 0 && equalNoCase(c->name, name);
    });
    if (it == classes_.end()) return false;
    bool inUse = false;
    windows_.forEach([&](HWND, const Window &w) { inUse = inUse || w.windowClass == it->get(); });
    if (inUse) return false;
    classes_.erase(it);
    return true;
}

const WindowClass *WindowSystem::findClass(std::string_view name, HINSTANCE instance) const {
    // The instance's own classes first, then any application's, then the built-in ones.
    const WindowClass *anyApplication = nullptr;
    const WindowClass *builtIn = nullptr;
    // Only a match in the caller's own instance ends the walk; among the others, the class
    // registered first wins in its group.
    for (const auto &c : classes_) {
        if (!equalNoCase(c->name, name)) continue;
        if (c->instance != 0 && c->instance == instance) return c.get();
        if (c->instance != 0 && anyApplication == nullptr) anyApplication = c.get();
        if (c->instance == 0 && builtIn == nullptr) builtIn = c.get();
    }
    return anyApplication != nullptr ? anyApplication : builtIn;
}

SystemPart *WindowSystem::findPart(const std::type_info &type) const {
    for (const auto &part : parts_) {
        // The comparison is with the exact dynamic type: a part derived from the one asked for is
        // not found.
        const SystemPart &held = *part;
        if (typeid(held) == type) return part.get();
    }
    return nullptr;
}

SystemPart &WindowSystem::addPart(std::unique_ptr<SystemPart> part) {
    parts_.push_back(std::move(part));
    return *parts_.back();
}

void WindowSystem::beginMessage() {
    // A part must not add another from messageBegins, as growing the vector would invalidate this
    // walk.
    for (const auto &part : parts_) part->messageBegins();
}

void WindowSystem::post(const MSG &message) {
    if (message.message == WM_SIZE) {
        const auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const MSG &m) {
            return m.hwnd == message.hwnd && m.message == WM_SIZE;
        });
        // The new size takes over the old one's place in the queue: with a WM_SIZE and then a key
        // waiting, it still arrives before the key.
        if (waiting != queue_.end()) {
            *waiting = message;
            return;
        }
    }
    queue_.push_back(message);
}

bool WindowSystem::takePosted(MSG &message) {
    // When nothing waits, `message` is left untouched.
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void WindowSystem::dropMessagesFor(HWND handle) {
    std::erase_if(queue_, [handle](const MSG &m) { return m.hwnd == handle; });
}

void WindowSystem::postQuit(int exitCode) {
    // A second quit before the first is taken replaces its code. Being no queue entry, it is not
    // lost when a window's messages are dropped.
    quitPending_ = true;
    quitCode_ = exitCode;
}

int WindowSystem::takeQuit() {
    quitPending_ = false;
    return quitCode_;
}

HWND WindowSystem::windowNeedingPaint() const {
    HWND found = 0;
    bool foundTopLevel = false;
    windows_.forEach([&](HWND handle, const Window &w) {
        // A child is only kept until a top-level window turns up, whatever the table's order. The
        // flag is not cleared here, and a window that is not showing keeps its own until it shows.
        if (foundTopLevel || !w.needsPaint || !isShowing(handle)) return;
        if (!w.isChild()) {
            found = handle;
            foundTopLevel = true;
        } else if (found == 0) {
            found = handle;
        }
    });
    return found;
}

}  // namespace platform
