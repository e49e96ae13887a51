/*
 * Creates a top-level window on a headless system and records the WM_COMMAND messages its child
 * controls send. Each constructor builds the system first and then calls createHost, since a
 * window needs a running system. The window procedure is static and finds its object through
 * activeHost, so one host at a time can receive notifications.
 */
#include "host_window.h"

#include <cstdlib>

namespace testing_support {

namespace {
HostWindow *activeHost = nullptr;
}

HostWindow::HostWindow() : system_(std::make_unique<HeadlessSystem>()) { createHost(); }

HostWindow::HostWindow(std::vector<ModuleRecord> modules)
    : system_(std::make_unique<HeadlessSystem>(std::move(modules))) {
    createHost();
}

HostWindow::HostWindow(std::unique_ptr<platform::HeadlessPresentation> presentation)
    : system_(std::make_unique<HeadlessSystem>(std::move(presentation), std::nullopt)) {
    createHost();
}

void HostWindow::createHost() {
    // Set before CreateWindow, which already calls HostProc.
    activeHost = this;

    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "TestHost";
    RegisterClass(&wc);
    handle_ = CreateWindow("TestHost", "host", WS_OVERLAPPED | WS_CAPTION, 0, 0, 640, 480, 0, 0, 0, nullptr);
    if (handle_ == 0) std::abort();
}

HostWindow::~HostWindow() {
    // Ends the system while activeHost is still set, so a WM_COMMAND sent during teardown finds
    // live members.
    system_.reset();
    activeHost = nullptr;
}

HWND HostWindow::addListBox(int id, DWORD style, int height) {
    return CreateWindow("LISTBOX", "ListBox1", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | style, 8,
                        8, 232, height, handle_, static_cast<HMENU>(id), 0, nullptr);
}

HWND HostWindow::addButton(int id, DWORD style, const char *text) {
    return CreateWindow("BUTTON", text, WS_CHILD | WS_VISIBLE | style, 8, 100, 120, 24, handle_,
                        static_cast<HMENU>(id), 0, nullptr);
}

LRESULT CALLBACK HostWindow::HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && activeHost != nullptr) {
        // Unpacks the 16-bit layout: lParam 0x00010204 gives code 1 from window 0x0204. The cast
        // to short keeps negative ids, so 0xFFFF becomes -1.
        const Notification n{static_cast<short>(wParam), HIWORD(lParam), LOWORD(lParam)};
        if (activeHost->onCommand) activeHost->onCommand(n);
        activeHost->notifications_.push_back(n);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace testing_support
