// Filling a shown list box on the Qt presentation, with 5,000 and 32,000
// items, against filling it on the headless presentation: what showing the
// list costs on top of keeping it.  Each fill is the program's own
// (FillModuleList over a module table), and on Qt it ends once Qt has
// handled what the fill asked of it, the repaint included.
//
//   bench_qt_fill [--table=FILE] [Google Benchmark options]   (needs a display)
#include <windows.h>

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "compare.h"
#include "controls/builtin_classes.h"
#include "presentation/headless.h"
#include "presentation/qt/qt_option.h"
#include "presentation/qt/qt_presentation.h"
#include "support/figures.h"
#include "support/module_tables.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace {

constexpr int kSizes[] = {5000, 32000};
constexpr int kListId = 104;

int qtArgc = 1;
char qtName[] = "bench_qt_fill";
char *qtArgv[] = {qtName, nullptr};

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Lets Qt handle what is pending: the widgets' updates (which the loop
// brings about before it waits), then the paints that they asked for.
void settle(bool qt) {
    if (!qt) return;
    if (auto *shown = dynamic_cast<platform::qt::QtPresentation *>(&platform::WindowSystem::current().presentation()))
        shown->refreshChanged();
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void fill(benchmark::State &state, bool qt, int size) {
    std::unique_ptr<platform::Presentation> presentation;
    if (qt)
        presentation =
            platform::qt::makeQtPresentation(qtArgc, qtArgv, platform::ModuleNames{"TARVELIN", "Tarvelin"}).value();
    else
        presentation = std::make_unique<platform::HeadlessPresentation>();
    platform::WindowSystem system(std::move(presentation), platform::builtInClasses());
    platform::toolhelp::ScopedModuleTable table(bench::moduleTable(size, "mq"));

    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "BenchHost";
    RegisterClass(&wc);
    const HWND host = CreateWindow("BenchHost", "fill", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 520, 420, 0, 0,
                                   0, nullptr);
    // The program's after list: sorted, with a border and a vertical bar.
    CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY,
                 8, 8, 232, 300, host, static_cast<HMENU>(kListId), 0, nullptr);
    ShowWindow(host, SW_SHOWNORMAL);
    for (int i = 0; i < 20; ++i) settle(qt);

    for (auto _ : state) {
        platform::WindowSystem::current().beginMessage();
        FillModuleList(host, kListId);
        settle(qt);
    }
    state.counters["items"] = static_cast<double>(SendDlgItemMessage(host, kListId, LB_GETCOUNT, 0, 0));
    DestroyWindow(host);
    settle(qt);
}

std::string nameFor(bool qt, int size) { return std::string(qt ? "fill/qt/" : "fill/headless/") + std::to_string(size); }

}  // namespace

int main(int argc, char **argv) {
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv, true);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    bench::FigureTable table;
    std::string whyNot;
    platform::PresentationHold display;  // kept until the application has its own connection
    if (!platform::qt::canRunQt(whyNot, display)) {
        for (const int size : kSizes)
            table.missing("fill of a shown list box on Qt, " + std::to_string(size) + " items", whyNot);
        table.finish(tableFile);
        return 1;
    }
    // One application for every run; each presentation joins it.
    QApplication application(qtArgc, qtArgv);
    display.reset();

    for (const int size : kSizes)
        for (const bool qt : {false, true})
            benchmark::RegisterBenchmark(nameFor(qt, size).c_str(), fill, qt, size)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const int size : kSizes) {
        const std::string what = "fill of a shown list box on Qt, " + std::to_string(size) + " items";
        const auto onQt = reporter.milliseconds(nameFor(true, size));
        const auto headless = reporter.milliseconds(nameFor(false, size));
        if (!onQt || !headless) {
            table.missing(what, "no time");
            continue;
        }
        table.add({what, *onQt, "ms", "headless", *headless, *onQt / *headless, bench::Goal::AtMost, 3});
    }
    return table.finish(tableFile) ? 0 : 3;
}
