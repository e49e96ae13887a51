// The Qt presentation and the real program on a Wayland compositor of the
// test's own (weston, headless): the window is shown at its one size and
// offers no maximise, the program starts on Qt's default socket when only
// QT_QPA_PLATFORM names Wayland, and refuses in one line when nothing
// answers there.  Skipped, with the reason, where weston or Qt's Wayland
// plugin is not installed.
#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/builtin_classes.h"
#include "presentation/qt/qt_presentation.h"
#include "program_instance.h"
#include "resource.h"
#include "user/window_system.h"
#include "weston_compositor.h"

namespace {

using namespace wayland_test;
using Clock = std::chrono::steady_clock;

// The window states Qt reports for a window, as the compositor sets them.
class StateLog final : public QObject {
public:
    std::vector<Qt::WindowStates> states;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange)
            if (auto *window = qobject_cast<QWindow *>(watched)) states.push_back(window->windowStates());
        return false;
    }
};

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The main window's template on the Qt presentation, on the compositor.
class MainWindowOnWeston : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = whyNoWayland(); !why.empty()) GTEST_SKIP() << why;
        compositor_ = std::make_unique<HeadlessCompositor>("tarvelin-test");
        ASSERT_TRUE(compositor_->running()) << "weston did not start:\n" << compositor_->log();
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        ::setenv("WAYLAND_DISPLAY", compositor_->socket().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", compositor_->runtimeDir().c_str(), 1);
        auto presentation = std::make_unique<platform::qt::QtPresentation>(
            argc_, argv_, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"});
        presentation_ = presentation.get();
        system_ = std::make_unique<platform::WindowSystem>(std::move(presentation), platform::builtInClasses());
        const HINSTANCE instance = testing_support::loadProgramInstance();
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
        wc.lpszClassName = "Tarvelin";
        ASSERT_NE(RegisterClass(&wc), 0);
        main_ = CreateDialog(instance, "Tarvelin", 0, nullptr);
        ASSERT_NE(main_, static_cast<HWND>(0));
        ShowWindow(main_, SW_SHOWNORMAL);
    }
    void TearDown() override {
        system_.reset();
        compositor_.reset();
    }

    QWindow *window() const {
        QWidget *widget = presentation_ != nullptr ? presentation_->widgetOf(main_) : nullptr;
        return widget != nullptr ? widget->windowHandle() : nullptr;
    }

    // Handles what the window system and Qt have to do, waiting for Qt's
    // events a little; true while the limit has not passed.
    bool step(Clock::time_point deadline) {
        platform::WindowSystem &system = platform::WindowSystem::current();
        while (system.hasPosted() || system.windowNeedingPaint() != 0) {
            MSG message;
            if (!GetMessage(&message, 0, 0, 0)) break;
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        presentation_->refreshChanged();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return Clock::now() < deadline;
    }

    std::unique_ptr<HeadlessCompositor> compositor_;

private:
    int argc_ = 1;
    char name_[16] = "qt_wayland_test";
    char *argv_[2] = {name_, nullptr};
    platform::qt::QtPresentation *presentation_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    HWND main_ = 0;
};

TEST_F(MainWindowOnWeston, ItKeepsItsOneSizeAndOffersNoMaximise) {
    const auto deadline = Clock::now() + generous;
    while (!(window() != nullptr && window()->isExposed()) && step(deadline)) {
    }
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->isExposed()) << "the compositor never showed the window";
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));

    // The template's style: a caption, a system menu and a minimize box, no
    // sizing border.  The decoration and the compositor are told so.
    const Qt::WindowFlags flags = window()->flags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QSize size = window()->size();
    EXPECT_EQ(window()->minimumSize(), size);
    EXPECT_EQ(window()->maximumSize(), size);

    // Weston shows it, with its decoration around it.
    const std::optional<View> shown =
        compositor_->waitForTopLevel("Tarvelin", ::getpid(), [&] { return step(deadline); });
    ASSERT_TRUE(shown.has_value()) << compositor_->sceneGraph();
    EXPECT_GE(shown->width(), size.width());
    EXPECT_GE(shown->height(), size.height());

    // What the maximise button of Qt's own decoration does, which it draws
    // whatever the window's flags: the compositor maximises the window, and
    // it stays as it was.
    StateLog log;
    window()->installEventFilter(&log);
    window()->setWindowStates(window()->windowStates() ^ Qt::WindowMaximized);
    const auto answered = [&] {
        bool maximised = false;
        for (const Qt::WindowStates states : log.states) maximised = maximised || (states & Qt::WindowMaximized);
        return maximised && !(window()->windowStates() & Qt::WindowMaximized);
    };
    while (!answered() && step(deadline)) {
    }
    window()->removeEventFilter(&log);
    std::string seen;
    for (const Qt::WindowStates states : log.states) seen += " " + std::to_string(states.toInt());
    EXPECT_TRUE(answered()) << "states reported:" << seen;
    EXPECT_EQ(window()->size(), size);
    const std::optional<View> after =
        compositor_->waitForTopLevel("Tarvelin", ::getpid(), [&] { return step(deadline); });
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->width(), shown->width());
    EXPECT_EQ(after->height(), shown->height());
}

// The real program with `variables`, its standard input /dev/null (no
// terminal to fall back to) and its output in `log`.
std::unique_ptr<testing_support::ChildProcess> startProgram(const std::vector<std::string> &variables,
                                                             const std::filesystem::path &log) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    testing_support::ChildStart start;
    start.environment = environmentWith(variables);
    start.descriptors = {{nothing, STDIN_FILENO}, {out, STDOUT_FILENO}, {out, STDERR_FILENO}};
    auto program = std::make_unique<testing_support::ChildProcess>(std::vector<std::string>{TARVELIN_PROGRAM}, start);
    if (out >= 0) ::close(out);
    if (nothing >= 0) ::close(nothing);
    return program;
}

std::string contents(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines the program itself wrote (Qt adds notes of its own).
std::vector<std::string> programLines(const std::string &output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("tarvelin:")) lines.push_back(line);
    return lines;
}

int colourCount(const QImage &image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// QT_QPA_PLATFORM=wayland and nothing else: Qt connects to wayland-0 in
// XDG_RUNTIME_DIR, and so must the program's display check.
TEST(ProgramOnWeston, ShowsItsWindowOnTheDefaultSocketWhenOnlyQtQpaPlatformNamesWayland) {
    if (const std::string why = whyNoWayland(); !why.empty()) GTEST_SKIP() << why;
    const HeadlessCompositor compositor("wayland-0");
    ASSERT_TRUE(compositor.running()) << "weston did not start:\n" << compositor.log();
    std::vector<std::string> variables = compositor.clientVariables(true);
    variables.push_back("QT_QPA_PLATFORM=wayland");
    const std::filesystem::path log = compositor.runtimeDir() + "/program.log";
    const auto program = startProgram(variables, log);
    ASSERT_TRUE(program->started());

    const std::optional<View> view =
        compositor.waitForTopLevel("Tarvelin", program->pid(), [&] { return program->running(); });
    ASSERT_TRUE(view.has_value()) << "no window of the program's on the compositor; it wrote:\n"
                                  << contents(log) << "\nweston's scene graph:\n" << compositor.sceneGraph();
    EXPECT_GT(view->width(), 200);
    EXPECT_GT(view->height(), 200);

    // Drawn: the lower half of the window, its lists and buttons, in many
    // colours.  A screenshot is kept under the build folder.
    QImage screen;
    const auto deadline = Clock::now() + generous;
    const auto drawn = [&] {
        const QRect lowerHalf(view->left, view->top + view->height() / 2, view->width(), view->height() / 2);
        return !screen.isNull() && colourCount(screen.copy(lowerHalf)) > 8;
    };
    while (!drawn() && program->running() && Clock::now() < deadline) {
        const std::string shot = compositor.screenshot();
        screen = shot.empty() ? QImage() : QImage(QString::fromStdString(shot));
    }
    EXPECT_TRUE(drawn()) << "the window was never drawn";
    QDir().mkpath(QStringLiteral(QT_TEST_ARTIFACTS));
    if (!screen.isNull()) {
        EXPECT_TRUE(screen.save(QStringLiteral(QT_TEST_ARTIFACTS "/wayland_screen.png")));
    }

    EXPECT_TRUE(program->running()) << contents(log);
    EXPECT_TRUE(programLines(contents(log)).empty()) << contents(log);
    program->terminate();
    EXPECT_TRUE(program->waitFor(generous).has_value()) << "the program did not end on SIGTERM";
}

// No compositor at the default socket, or no runtime folder for it: one
// line says so, and Qt never gets to end the process.
TEST(ProgramOnWayland, NoCompositorAtTheDefaultSocketIsRefusedInOneLine) {
    if (const std::string why = whyNoWayland(); !why.empty()) GTEST_SKIP() << why;
    char folder[] = "/tmp/tarvelin-no-wayland-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string empty = folder;
    struct Row {
        std::vector<std::string> variables;
        std::string reasonHas;
    };
    const std::vector<Row> rows{
        {{"XDG_RUNTIME_DIR=" + empty},
         "no Wayland compositor answers at " + empty + "/wayland-0 (WAYLAND_DISPLAY is not set: the default socket)"},
        {{}, "XDG_RUNTIME_DIR is not set, where the Wayland socket wayland-0 would be"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reasonHas);
        std::vector<std::string> variables = row.variables;
        variables.push_back("QT_QPA_PLATFORM=wayland");
        const std::filesystem::path log = empty + "/program.log";
        const auto program = startProgram(variables, log);
        ASSERT_TRUE(program->started());
        const std::optional<int> status = program->waitFor(generous);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        const std::string output = contents(log);
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << output;
        EXPECT_EQ(WEXITSTATUS(*status), 1) << output;
        const std::vector<std::string> lines = programLines(output);
        ASSERT_EQ(lines.size(), 1u) << output;
        EXPECT_EQ(lines[0].rfind("tarvelin: cannot start: nowhere to show its window (Qt: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(row.reasonHas), std::string::npos) << lines[0];
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
