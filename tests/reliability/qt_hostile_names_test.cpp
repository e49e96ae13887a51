// The hostile file names of hostile_files.h, loaded for real by a child and
// listed by the program's own snapshot and pass, as the Qt presentation
// shows them: characters as they are (markup and escapes never read as
// such), bytes that are no UTF-8 as replacement characters, and a path cut
// at its field's end without a broken character left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "compare.h"
#include "hostile_files.h"
#include "loader_child.h"
#include "presentation/qt/list_box_widget.h"
#include "qt_windows.h"
#include "resource.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_scanner.h"

namespace {

namespace th = platform::toolhelp;
using platform::qt::ListBoxWidget;
using reliability::HostileFile;

// The module list of one process, as if it were the whole system's.
class OneProcess : public th::ModuleSource {
public:
    explicit OneProcess(pid_t pid) : pid_(pid) {}
    std::shared_ptr<const th::ModuleSnapshot> scan() override {
        th::ProcScanOptions options;
        options.pids = {pid_};
        auto records = th::ProcScanner(options).scan();
        return std::make_shared<th::ModuleSnapshot>(records ? *records : std::vector<th::ModuleRecord>{});
    }

private:
    pid_t pid_;
};

struct Shown {
    const char *label;  // of the hostile file
    QString name;       // as the differences line begins
};

const std::vector<Shown> &shownNames() {
    static const std::vector<Shown> rows{
        {"newline", QStringLiteral("new\nline")},
        {"tab", QStringLiteral("tab\there")},
        {"spaces", QStringLiteral(" two  spa")},
        {"not UTF-8", QString::fromUtf16(u"lat\uFFFD\uFFFD")},
        {"terminal escapes", QString::fromUtf16(u"\u001B[31mred\u001B")},
        {"markup", QStringLiteral("<b>bold<i")},
        {"backslash", QStringLiteral("back\\slas")},
        {"name past the path field", QString::fromUtf16(u"long\u00E9\u00E9")},
        {"path past PATH_MAX", QStringLiteral("deep")},
    };
    return rows;
}

using QtHostileNames = testing_support::QtWindows;

TEST_F(QtHostileNames, EachLineShowsItsCharactersAsTheyAre) {
    reliability::HostileFiles files(RELIABILITY_PROBE_PLUGIN);
    ASSERT_TRUE(files.valid());
    reliability::LoaderChild plain({});
    reliability::LoaderChild hostile(files.paths());
    ASSERT_TRUE(plain.loaded());
    ASSERT_TRUE(hostile.loaded());
    {
        th::ScopedModuleSource before(std::make_unique<OneProcess>(plain.pid()));
        FillModuleList(main(), IDC_BEFORE);
    }
    th::ScopedModuleSource after(std::make_unique<OneProcess>(hostile.pid()));
    FillModuleList(main(), IDC_AFTER);
    ListDifferences(main(), IDC_DIFFS, IDC_BEFORE, IDC_AFTER);
    pump();

    auto *diffs = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(diffs, nullptr);
    const auto lines = static_cast<int>(SendDlgItemMessage(main(), IDC_DIFFS, LB_GETCOUNT, 0, 0));
    ASSERT_EQ(lines, static_cast<int>(files.files().size()));
    for (const Shown &row : shownNames()) {
        SCOPED_TRACE(row.label);
        int found = -1;
        for (int i = 0; i < lines; ++i)
            if (diffs->rowText(i).startsWith(row.name + QStringLiteral("\t1  \t"))) found = i;
        ASSERT_GE(found, 0) << "no line shows the name as written";
        const QString shown = diffs->rowText(found);
        // Only the bytes that are no UTF-8 become replacement characters.
        const bool foreign = std::string(row.label) == "not UTF-8";
        EXPECT_EQ(shown.count(QChar(0xFFFD)), foreign ? 4 : 0) << shown.toStdString();
    }

    // Every row is drawn, hostile text and all.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETTOPINDEX, 0, 0);
    pump();
    const QImage image = diffs->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

}  // namespace
