// A window system on the headless presentation with one top-level window
// to hold controls, recording what its controls tell it.  Made with a module
// table, TOOLHELP reads that table instead of /proc.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "headless_system.h"

namespace testing_support {

struct Notification {
    int id;
    WORD code;
    HWND from;
};

class HostWindow {
public:
    HostWindow();
    explicit HostWindow(std::vector<ModuleRecord> modules);
    // On a presentation of the test's own, reading /proc.
    explicit HostWindow(std::unique_ptr<platform::HeadlessPresentation> presentation);
    ~HostWindow();

    HWND handle() const { return handle_; }
    platform::HeadlessPresentation &presentation() { return system_->presentation(); }
    // Only for a host made with a module table.
    void setModules(std::vector<ModuleRecord> modules) { system_->setModules(std::move(modules)); }

    HWND addListBox(int id, DWORD style = LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_USETABSTOPS,
                    int height = 64);
    HWND addButton(int id, DWORD style, const char *text);

    const std::vector<Notification> &notifications() const { return notifications_; }
    void clearNotifications() { notifications_.clear(); }
    // Runs for each WM_COMMAND as it arrives, before it is recorded.
    std::function<void(const Notification &)> onCommand;

private:
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void createHost();

    std::unique_ptr<HeadlessSystem> system_;
    HWND handle_ = 0;
    std::vector<Notification> notifications_;
};

}  // namespace testing_support
