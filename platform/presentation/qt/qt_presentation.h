// The windows as Qt 6 widgets.  Each window gets a widget when it is
// created (top-level windows a TopLevelWidget, the built-in controls their
// own); the widgets draw from the window system's state and post what the
// user does.  GetMessage waits in Qt's event loop.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "presentation/qt/accessibility.h"
#include "presentation/qt/fonts.h"
#include "user/presentation.h"

class QApplication;

namespace platform::qt {

class FirstPaintWatch;
class KeyRouter;
class WindowView;

struct ApplicationNames {
    std::string applicationName;  // shown to users, and the window class for the window manager
    std::string desktopFileName;  // the .desktop entry, without its suffix
};

class QtPresentation final : public Presentation {
public:
    // Starts Qt (or joins the application that runs already).  `argc` must
    // outlive the presentation; Qt takes its own options out of argv.
    QtPresentation(int &argc, char **argv, const ApplicationNames &names);
    ~QtPresentation() override;
    QtPresentation(const QtPresentation &) = delete;
    QtPresentation &operator=(const QtPresentation &) = delete;

    FontMetrics metrics(const FontSpec &font) override;
    int textWidth(const FontSpec &font, std::string_view text) override;
    void windowChanged(HWND window, WindowChange change) override;
    // In every top-level window but the owned ones (dialogs), under its client area.
    void showNotice(std::string_view text) override;
    bool waitForInput() override;
    // Told after Qt's first paint of a window that follows the first wait.
    void tellWhenShown(ShownObserver *observer) override;

    // The widget that shows a window, or null.
    QWidget *widgetOf(HWND window) const;

    // Brings every widget whose window changed up to date.  Changes are
    // gathered while the program works and shown once, before it waits.
    void refreshChanged();

private:
    void create(HWND window);
    void destroy(HWND window);
    void showOrHide(HWND window);
    void followFocus();
    WindowView *viewOf(HWND window) const;

    struct Entry {
        WindowView *view;
        QPointer<QWidget> widget;  // Qt's parents own the widgets
    };

    std::unique_ptr<QApplication> ownApplication_;  // null when Qt ran already
    std::unique_ptr<KeyRouter> keyRouter_;
    std::unique_ptr<QObject> quitWatcher_;
    std::unique_ptr<AccessibleFactory> accessibleFactory_;  // after Qt's own, so asked first
    Fonts fonts_;
    std::unordered_map<HWND, Entry> views_;
    std::unordered_set<HWND> changed_;  // windows to refresh before the next wait
    bool quitting_ = false;
    std::unique_ptr<FirstPaintWatch> firstPaint_;  // only while someone waits for the first picture
};

}  // namespace platform::qt
