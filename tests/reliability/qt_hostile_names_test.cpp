// The hostile file names of hostile_files.h, loaded for real by a child and
// listed by the program's own snapshot and pass, as the Qt presentation
// shows them: plain characters as they are (markup never read as such),
// controls, invisible and reordering characters and bytes that are no UTF-8
// as the very escapes the terminal shows, a path cut at its field's end
// without a broken character left behind, and each line copied by Ctrl+C
// exactly as it is shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QString>
#include <QTest>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "compare.h"
#include "hostile_files.h"
#include "list_contents.h"
#include "presentation/terminal/cell_text.h"
#include "presentation/qt/list_box_widget.h"
#include "qt_windows.h"
#include "resource.h"
#include "support/shown_text.h"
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
        {"right-to-left override", QStringLiteral("rlo\\u{202E}os")},
        {"return", QStringLiteral("cr\\rOVERWR")},
        {"zero width space", QStringLiteral("libc\\u{200B}")},
        {"newline", QStringLiteral("new\\nline")},
        {"tab", QStringLiteral("tab\\there")},
        {"as wide as the name column", QStringLiteral("q\\u{202E}gn")},
        {"spaces", QStringLiteral(" two  spa")},
        {"not UTF-8", QStringLiteral("lat\\xe9\\xff")},
        {"terminal escapes", QStringLiteral("\\e[31mred\\e")},
        {"markup", QStringLiteral("<b>bold<i")},
        {"backslash", QStringLiteral("back\\\\slas")},
        {"C1 control", QStringLiteral("c1\\xc2\\x9b2J")},
        {"DEL", QStringLiteral("del\\x7fete")},
        {"other bidi controls", QStringLiteral("bi\\u{2066}\\u{200F}")},
        {"Arabic letter mark", QStringLiteral("alm\\u{061C}")},
        {"zero width joiners", QStringLiteral("zw\\u{200C}\\u{200D}")},
        {"word joiner, invisible plus", QStringLiteral("wj\\u{2060}\\u{2064}")},
        {"grapheme joiner", QStringLiteral("cgj\\u{034F}")},
        {"soft hyphen", QStringLiteral("soft\\u{00AD}hy")},
        {"Hangul filler", QStringLiteral("hf\\u{3164}")},
        {"tag character", QStringLiteral("tag\\u{E0041}")},
        {"variation selector", QStringLiteral("vs\\u{FE0F}")},
        {"name past the path field", QString::fromUtf16(u"long\u00E9\u00E9")},
        {"path past PATH_MAX", QStringLiteral("deep")},
    };
    return rows;
}

// A line as the terminal draws it: each piece between tabs in its cells,
// the program's escapes of a tab and a backslash standing.
QString terminalLine(const std::string &line) {
    QStringList pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        QString piece;
        for (const platform::terminal::Glyph &g :
             platform::terminal::glyphsOf(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from),
                                          platform::terminal::TextOptions{.columnEscapes = true}))
            piece += QString::fromWCharArray(g.text.data(), static_cast<qsizetype>(g.text.size()));
        pieces.push_back(piece);
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    return pieces.join(QLatin1Char('\t'));
}

// Two more copies whose names differ only in a byte that is no UTF-8.
class OddPair {
public:
    OddPair() {
        char pattern[] = "/tmp/tarvelin-odd-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        folder_ = pattern;
        for (const char *name : {"odd\xFE.so", "odd\xFF.so"}) {
            const std::filesystem::path path = folder_ / name;
            std::error_code failed;
            std::filesystem::copy_file(testing_support::probeLibrary(), path, failed);
            if (!failed) paths_.push_back(path.string());
        }
    }
    ~OddPair() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    OddPair(const OddPair &) = delete;
    OddPair &operator=(const OddPair &) = delete;
    const std::vector<std::string> &paths() const { return paths_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
};

using QtHostileNames = testing_support::QtWindows;

TEST_F(QtHostileNames, EachLineShowsWhatTheTerminalShows) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "the terminal's widths need a UTF-8 locale";
    reliability::HostileFiles files(testing_support::probeLibrary());
    ASSERT_TRUE(files.valid());
    OddPair odd;
    ASSERT_EQ(odd.paths().size(), 2u);
    std::vector<std::string> loaded = files.paths();
    loaded.insert(loaded.end(), odd.paths().begin(), odd.paths().end());
    testing_support::ProbeChild plain({});
    testing_support::ProbeChild hostile(loaded);
    ASSERT_TRUE(plain.loaded());
    ASSERT_TRUE(hostile.loaded());
    {
        th::ScopedModuleSource before(std::make_unique<OneProcess>(plain.pid()));
        FillModuleList(main(), IDC_BEFORE);
    }
    th::ScopedModuleSource after(std::make_unique<OneProcess>(hostile.pid()));
    FillModuleList(main(), IDC_AFTER);
    // The program's stops: each column under its heading.
    const std::int16_t stops[] = {XPOS_COUNT - XPOS_DIFFS, XPOS_HANDLE - XPOS_DIFFS, XPOS_TYPE - XPOS_DIFFS,
                                  XPOS_PATH - XPOS_DIFFS};
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(stops));
    ListDifferences(main(), IDC_DIFFS, IDC_BEFORE, IDC_AFTER);
    pump();

    auto *diffs = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(diffs, nullptr);
    const std::vector<std::string> lines = testing_support::listTexts(main(), IDC_DIFFS);
    ASSERT_EQ(lines.size(), loaded.size());
    SetFocus(GetDlgItem(main(), IDC_DIFFS));
    pump();
    // A line of plain text, as every line's columns must stand.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>("plain\t1  \t00000001\tso\t/plain.so"));
    pump();
    const LRESULT plainIndex = SendDlgItemMessage(main(), IDC_DIFFS, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>("plain\t1  \t00000001\tso\t/plain.so"));
    ASSERT_GE(plainIndex, 0);
    const std::vector<ListBoxWidget::Column> plainColumns = diffs->rowColumns(static_cast<int>(plainIndex));
    ASSERT_EQ(plainColumns.size(), 5u);
    SendDlgItemMessage(main(), IDC_DIFFS, LB_DELETESTRING, static_cast<WPARAM>(plainIndex), 0);
    pump();
    const int blank = diffs->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const QString shown = diffs->rowText(static_cast<int>(i));
        EXPECT_EQ(shown, terminalLine(lines[i]));
        EXPECT_FALSE(shown.contains(QChar(0xFFFD)));
        for (const char32_t c : shown.toUcs4())
            EXPECT_TRUE(c == U'\t' || c == U'\\' || platform::shownAs(c) == platform::ShownAs::Itself)
                << static_cast<unsigned>(c);
        // Ctrl+C copies the line as it is shown, tabs between its columns.
        SendDlgItemMessage(main(), IDC_DIFFS, LB_SETCURSEL, i, 0);
        pump();
        QApplication::clipboard()->clear();
        QTest::keyClick(widgetOf(main())->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        pump();
        EXPECT_EQ(QApplication::clipboard()->text(), shown);

        // Every column where the plain line has it, its text (cut short
        // with a mark if need be) a blank's width clear of the next.
        const std::vector<ListBoxWidget::Column> columns = diffs->rowColumns(static_cast<int>(i));
        const QStringList pieces = shown.split(QLatin1Char('\t'));
        ASSERT_EQ(columns.size(), 5u);
        ASSERT_EQ(pieces.size(), 5);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE(columns[c].text.toStdString());
            EXPECT_EQ(columns[c].x, plainColumns[c].x) << "column " << c << " moved";
            const bool cut = columns[c].text != pieces[static_cast<qsizetype>(c)];
            if (cut) {
                EXPECT_TRUE(columns[c].text.endsWith(QChar(0x2026)));
                EXPECT_TRUE(pieces[static_cast<qsizetype>(c)].startsWith(columns[c].text.chopped(1)));
            }
            if (c + 1 < columns.size()) {
                EXPECT_LE(diffs->fontMetrics().horizontalAdvance(columns[c].text) + blank,
                          columns[c + 1].x - columns[c].x)
                    << "column " << c << " runs into the next";
            }
        }
    }
    ASSERT_EQ(shownNames().size(), files.files().size()) << "a hostile file with no row of its own";
    for (const Shown &row : shownNames()) {
        SCOPED_TRACE(row.label);
        int found = -1;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (diffs->rowText(i).startsWith(row.name + QStringLiteral("\t1  \t"))) found = i;
        EXPECT_GE(found, 0) << "no line shows the name so";
    }
    int oddLines = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const QString shown = diffs->rowText(i);
        if (shown.startsWith(QStringLiteral("odd\\xfe\t")) || shown.startsWith(QStringLiteral("odd\\xff\t"))) ++oddLines;
    }
    EXPECT_EQ(oddLines, 2) << "names that differ in a byte that is no UTF-8 show apart";

    // Every row is drawn, hostile text and all.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETTOPINDEX, 0, 0);
    pump();
    const QImage image = diffs->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

}  // namespace
