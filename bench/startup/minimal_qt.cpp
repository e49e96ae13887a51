// The start-up benchmark's measure for the program on a display: the least
// Qt Widgets program that shows a list of as many items as the program's
// before list, told shown the same way as the program on Qt (FirstPaintWatch
// and bench::ShownSignal).
//
//   bench_minimal_qt --items=N
#include <QApplication>
#include <QListWidget>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "presentation/qt/first_paint_watch.h"
#include "support/shown_signal.h"

int main(int argc, char **argv) {
    int items = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--items=", 8) == 0) items = std::atoi(argv[i] + 8);
    bench::ShownSignal shown;
    QApplication application(argc, argv);
    QListWidget list;
    for (int i = 0; i < items; ++i) list.addItem(QStringLiteral("module%1").arg(i, 5, 10, QLatin1Char('0')));
    list.resize(520, 420);
    list.show();
    std::optional<platform::qt::FirstPaintWatch> watch;
    if (shown.wanted()) watch.emplace(shown).arm();
    return application.exec();
}
