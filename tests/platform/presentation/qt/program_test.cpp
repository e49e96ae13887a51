// The whole program on Qt's offscreen platform, with the real module list
// of this machine: a library loaded after the first record shows up in the
// differences list, the options rebuild it, the About box opens from the
// menu and holds the application until OK, and closing the main window
// ends WinMain with 0.  Every click goes through Qt.
#include <windows.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "controls/builtin_classes.h"
#include "globals.h"
#include "list_contents.h"
#include "presentation/qt/button_widget.h"
#include "presentation/qt/qt_presentation.h"
#include "presentation/qt/static_widget.h"
#include "presentation/qt/top_level_widget.h"
#include "program_instance.h"
#include "program_script.h"
#include "resource.h"
#include "user/window_system.h"

namespace {

using platform::qt::ButtonWidget;
using testing_support::listTexts;
using platform::qt::QtPresentation;
using platform::qt::StaticWidget;
using platform::qt::TopLevelWidget;
using testing_support::ProbeChild;
using testing_support::ProgramScript;
using testing_support::ScriptStep;

// Splits at tabs and keeps empty fields: "a\t\tb" gives a, an empty field and b. A line without a
// tab comes back as its one field, so the result is never empty.
std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

// The difference lines whose path is the probe library's.
std::vector<std::string> probeLines(const std::string &library) {
    std::vector<std::string> found;
    for (const std::string &line : listTexts(hMainWnd, IDC_DIFFS)) {
        const std::vector<std::string> f = fields(line);
        // The size is tested first: it keeps f[4] in range and drops lines of another shape, such
        // as the script's marker, which has no tab.
        if (f.size() == 5 && f[4] == library) found.push_back(line);
    }
    return found;
}

// `count` lower-case letters drawn at random, which no other run draws.
std::string randomLetters(std::size_t count) {
    std::random_device device;
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string letters;
    while (letters.size() < count) letters += static_cast<char>(letter(device));
    return letters;
}

// A copy of the probe library in a folder of its own, so that only this
// test's probe child maps it, under a name whose first nine bytes (the
// module name) are this run's own: a file of another run that the program
// met first would hold the name and leave this one an alias.
class PrivateLibrary {
public:
    PrivateLibrary() {
        char pattern[] = "/tmp/tarvelin-qt-probe-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        folder_ = pattern;
        const std::filesystem::path path = folder_ / (randomLetters(9) + "probe.so");
        std::error_code failed;
        if (std::filesystem::copy_file(testing_support::probeLibrary(), path, failed)) path_ = path.string();
    }
    ~PrivateLibrary() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    PrivateLibrary(const PrivateLibrary &) = delete;
    PrivateLibrary &operator=(const PrivateLibrary &) = delete;

    const std::string &path() const { return path_; }
    // The file's base name, cut to nine bytes.
    std::string moduleName() const { return std::filesystem::path(path_).filename().string().substr(0, 9); }

private:
    std::filesystem::path folder_;
    std::string path_;
};

QWidget *widgetFor(QtPresentation &qt, HWND dialog, int id) { return qt.widgetOf(GetDlgItem(dialog, id)); }

// Null when there is no menu bar or no such item. The text has to match in full, mnemonic mark
// included, as in "&About...".
QAction *menuCommand(QtPresentation &qt, const QString &text) {
    auto *window = dynamic_cast<TopLevelWidget *>(qt.widgetOf(hMainWnd));
    if (window == nullptr || window->menuBar() == nullptr) return nullptr;
    for (QAction *top : window->menuBar()->actions())
        if (top->menu() != nullptr)
            for (QAction *action : top->menu()->actions())
                if (action->text() == text) return action;
    return nullptr;
}

// The About box: the one other window, once it is up.
HWND aboutBox() {
    // Stays 0 until such a window is visible, and the script keeps waiting on that.
    HWND found = 0;
    platform::WindowSystem::current().forEachWindow([&](HWND handle, const platform::Window &w) {
        if (!w.isChild() && handle != hMainWnd && w.isVisible()) found = handle;
    });
    return found;
}

// The picture is for people to look at: the test fails if it cannot be saved, not for how it
// looks.
void saveArtifact(QWidget *widget, const char *name) {
    QDir().mkpath(QStringLiteral(QT_TEST_ARTIFACTS));
    const QString path = QStringLiteral(QT_TEST_ARTIFACTS "/") + QString::fromLatin1(name);
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// Runs the program in this (child) process; returns WinMain's result.
int runProgram() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "tarvelin";
    char *argv[] = {name, nullptr};
    auto owned = std::make_unique<QtPresentation>(argc, argv, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"});
    QtPresentation &qt = *owned;
    platform::WindowSystem system(std::move(owned), platform::builtInClasses());
    const HINSTANCE instance = testing_support::loadProgramInstance();

    const PrivateLibrary copy;
    const std::string &library = copy.path();
    EXPECT_FALSE(library.empty()) << "could not copy the probe library";
    std::unique_ptr<ProbeChild> probe;
    HWND about = 0;
    const char *const marker = "~ not a module";
    auto click = [&](HWND dialog, int id) {
        QWidget *widget = widgetFor(qt, dialog, id);
        ASSERT_NE(widget, nullptr) << "no widget for control " << id;
        QTest::mouseClick(widget, Qt::LeftButton);
    };

    ProgramScript script({
        {"the before list filled at the first paint",
         [] { return SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_GETCOUNT, 0, 0) > 0; },
         [&] {
             EXPECT_EQ(SendDlgItemMessage(hMainWnd, IDC_BYNAME, BM_GETCHECK, 0, 0), 1);
             EXPECT_EQ(SendDlgItemMessage(hMainWnd, IDC_BYCOUNT, BM_GETCHECK, 0, 0), 0);
             probe = std::make_unique<ProbeChild>(std::vector<std::string>{library});
             ASSERT_TRUE(probe->loaded());
             click(hMainWnd, IDC_LISTDIFF);
         }},
        {"the probe library listed", [&] { return !probeLines(library).empty(); },
         [&] {
             const std::vector<std::string> lines = probeLines(library);
             ASSERT_EQ(lines.size(), 1u);
             const std::vector<std::string> f = fields(lines[0]);
             EXPECT_EQ(f[3], "so");
             EXPECT_EQ(f[1], "1  ") << "only the probe child maps it";
             EXPECT_EQ(f[0], copy.moduleName()) << "the file's base name, cut to nine bytes";
             saveArtifact(qt.widgetOf(hMainWnd), "main_window.png");
             // A line no pass writes: the rebuild must take it away.
             SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(marker));
             click(hMainWnd, IDC_BYCOUNT);
         }},
        {"\"by count\" rebuilt the list once",
         [&] { return SendDlgItemMessage(hMainWnd, IDC_BYCOUNT, BM_GETCHECK, 0, 0) == 1; },
         [&] {
             EXPECT_EQ(probeLines(library).size(), 1u);
             const std::vector<std::string> lines = listTexts(hMainWnd, IDC_DIFFS);
             EXPECT_EQ(std::find(lines.begin(), lines.end(), marker), lines.end()) << "the list was emptied first";
             QAction *command = menuCommand(qt, QStringLiteral("&About..."));
             ASSERT_NE(command, nullptr);
             command->trigger();
         }},
        {"the About box up", [&] { return (about = aboutBox()) != 0; },
         [&] {
             char date[64] = {};
             GetDlgItemText(about, IDC_DATE, date, sizeof date);
             EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} {1,2}\\d{1,2} \\d{4}$"))
                             .match(QString::fromLatin1(date))
                             .hasMatch())
                 << date;
             auto *shown = dynamic_cast<StaticWidget *>(widgetFor(qt, about, IDC_DATE));
             ASSERT_NE(shown, nullptr);
             EXPECT_EQ(shown->shownText(), QString::fromLatin1(date));
             EXPECT_FALSE(IsWindowEnabled(hMainWnd)) << "the box holds the application";
             EXPECT_EQ(qt.widgetOf(about)->windowModality(), Qt::ApplicationModal);
             saveArtifact(qt.widgetOf(about), "about_box.png");
             // Neither a click on the main window nor Escape nor the window
             // manager's close ends the box.
             click(hMainWnd, IDC_RESETALL);
             QTest::keyClick(qt.widgetOf(about), Qt::Key_Escape);
             QCloseEvent close;
             QApplication::sendEvent(qt.widgetOf(about), &close);
         }},
        {"the About box still up", [] { return true; },
         [&] {
             EXPECT_TRUE(IsWindow(about));
             EXPECT_EQ(probeLines(library).size(), 1u) << "the main window took no click";
             click(about, IDOK);
         }},
        {"the About box gone", [&] { return !IsWindow(about) && IsWindowEnabled(hMainWnd); },
         [&] {
             EXPECT_EQ(GetFocus(), GetDlgItem(hMainWnd, IDC_LISTDIFF)) << "the focus is back in the main window";
             qt.widgetOf(hMainWnd)->close();
         }},
    });

    const int result = WinMain(instance, 0, name, SW_SHOWNORMAL);
    EXPECT_EQ(script.timedOut(), "") << "timed out waiting for this";
    EXPECT_TRUE(script.finished());
    if (probe) probe->stop();
    return result;
}

// Qt is started in the forked child, not in the process that runs gtest.
TEST(QtProgram, ListsALibraryLoadedAfterTheFirstRecordAndEndsWithZero) {
    testing_support::expectProgramEndsWithZero(runProgram);
}

}  // namespace
