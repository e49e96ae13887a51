// The start-up benchmark's measure for the program on a display: the least
// Qt Widgets program that shows a list of as many items as the program's
// before list, told shown the same way (ShownWatch).
//
//   bench_minimal_qt --items=N
#include <QApplication>
#include <QListWidget>
#include <QString>

#include <cstdlib>
#include <cstring>

#include "presentation/qt/shown_watch.h"

int main(int argc, char **argv) {
    int items = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--items=", 8) == 0) items = std::atoi(argv[i] + 8);
    QApplication application(argc, argv);
    QListWidget list;
    for (int i = 0; i < items; ++i) list.addItem(QStringLiteral("module%1").arg(i, 5, 10, QLatin1Char('0')));
    list.resize(520, 420);
    list.show();
    const auto watch = platform::qt::ShownWatch::ifWanted();
    if (watch) watch->arm();
    return application.exec();
}
