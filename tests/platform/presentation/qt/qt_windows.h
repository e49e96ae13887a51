// The main window's template on the Qt presentation (offscreen), with a
// window procedure of the test's own in place of the program's, so each
// test starts fresh: the layout, fonts, menu and icon are the program's,
// the state is the test's.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

#include "presentation/qt/qt_presentation.h"
#include "user/window_system.h"

namespace testing_support {

class QtWindows : public ::testing::Test {
protected:
    QtWindows();
    ~QtWindows() override;

    HWND main() const { return main_; }
    HWND item(int id) const { return GetDlgItem(main_, id); }
    QWidget *widgetOf(HWND hwnd) const { return presentation_->widgetOf(hwnd); }
    template <typename T>
    T *widgetAs(int id) const {
        return dynamic_cast<T *>(widgetOf(item(id)));
    }

    // Handles what is posted and what needs painting, then lets Qt catch up.
    void pump();

    // WM_COMMAND wParams the main window received.
    std::vector<WPARAM> commands;

private:
    static LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int argc_ = 1;
    char name_[16] = "qt_windows";
    char *argv_[2] = {name_, nullptr};
    platform::qt::QtPresentation *presentation_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    HWND main_ = 0;
};

}  // namespace testing_support
