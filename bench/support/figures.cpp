/*
 * Turns benchmark runs into table rows that compare each figure with its baseline and goal.
 * RecordingReporter prints runs as usual and keeps one time, with its counters, per benchmark
 * name; the caller looks these up after the run and builds Figure entries from them. FigureTable
 * then prints the measured rows, followed by those that could not be measured. The command-line
 * helpers work on argc and argv in place, so a program takes its own options out before Google
 * Benchmark checks for unrecognized ones.
 */
#include "support/figures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace bench {

namespace {

double toMilliseconds(double time, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return time / 1e6;
    case benchmark::kMicrosecond: return time / 1e3;
    case benchmark::kMillisecond: return time;
    case benchmark::kSecond: return time * 1e3;
    }
    return time;
}

// Precision follows magnitude: 132.4 gives "132", 12.34 gives "12.3", 1.234 gives "1.23" and
// 0.001234 gives "0.0012". Whole numbers print without decimals at any size.
std::string number(double value) {
    char text[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 100 || value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (magnitude >= 10)
        std::snprintf(text, sizeof text, "%.1f", value);
    else if (magnitude >= 0.01)
        std::snprintf(text, sizeof text, "%.3g", value);
    else
        std::snprintf(text, sizeof text, "%.2g", value);
    return text;
}

std::string goalText(const Figure &f) {
    switch (f.goal) {
    case Goal::AtMost: return "≤ " + number(f.target);
    case Goal::AtLeast: return "≥ " + number(f.target);
    case Goal::None: return "—";
    }
    return "";
}

}  // namespace

void RecordingReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // A failed run leaves no entry, so lookups return nullopt and the caller can report the
        // figure as missing.
        if (run.error_occurred) continue;
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "median") continue;
        // Without repetitions the iteration itself is the figure; with them
        // the median, which comes after the iterations and replaces them.
        Kept kept{toMilliseconds(run.GetAdjustedRealTime(), run.time_unit), {}};
        for (const auto &[name, value] : run.counters) kept.counters[name] = value.value;
        // The function name excludes suffixes such as the iteration and repeat counts, so the name
        // given at registration finds the entry.
        kept_[run.run_name.function_name] = std::move(kept);
    }
}

std::optional<double> RecordingReporter::milliseconds(const std::string &name) const {
    const auto it = kept_.find(name);
    if (it == kept_.end()) return std::nullopt;
    return it->second.milliseconds;
}

std::optional<double> RecordingReporter::counter(const std::string &name, const std::string &counterName) const {
    const auto it = kept_.find(name);
    if (it == kept_.end()) return std::nullopt;
    const auto c = it->second.counters.find(counterName);
    if (c == it->second.counters.end()) return std::nullopt;
    return c->second;
}

// Judges the ratio, not the value, and the bound itself passes: 300 ms against 200 ms is 1.5,
// which meets AtMost 1.5.
bool Figure::met() const {
    switch (goal) {
    case Goal::AtMost: return ratio <= target;
    case Goal::AtLeast: return ratio >= target;
    case Goal::None: return true;
    }
    return true;
}

void FigureTable::missing(const std::string &what, const std::string &why) { missing_.emplace_back(what, why); }

bool FigureTable::finish(const std::string &file) const {
    std::ostringstream rows;
    bool allMet = true;
    for (const Figure &f : figures_) {
        const bool met = f.met();
        allMet = allMet && met;
        rows << "| " << f.what << " | " << number(f.value) << ' ' << f.unit << " | ";
        // Two dashes fill the baseline and ratio cells, keeping every row at six columns.
        if (f.baselineName.empty())
            rows << "— | — | ";
        else
            rows << f.baselineName << ": " << number(f.baseline) << ' ' << f.unit << " | " << number(f.ratio) << " | ";
        rows << goalText(f) << " | "
             << (f.goal == Goal::None ? "—" : met ? "met" : "**missed**") << " |\n";
    }
    // Missing figures do not change the result; only a missed goal makes it false.
    for (const auto &[what, why] : missing_) rows << "| " << what << " | — | — | — | — | not measured: " << why << " |\n";
    std::cout << "\nFigures:\n" << rows.str() << std::flush;
    if (!file.empty()) {
        // Appending lets several programs add their rows to one file.
        std::ofstream out(file, std::ios::app);
        out << rows.str();
    }
    return allMet;
}

void initialize(int &argc, char **argv, bool interleave) {
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    // Goes in right after the program name, so that the same flag given by the user is parsed
    // later and wins.
    if (interleave) args.insert(args.begin() + (argc > 0 ? 1 : 0), interleaving);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // Initialize keeps what it does not know, in order, for the caller.
    for (int i = 0; i < count; ++i) argv[i] = args[static_cast<std::size_t>(i)];
    argv[count] = nullptr;
    argc = count;
}

std::optional<std::string> takeOption(int &argc, char **argv, const std::string &name) {
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        // Copied before the shift below overwrites this slot. An empty value still counts as
        // given: "--table=" returns "", not nullopt.
        std::string value = argv[i] + prefix.size();
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return std::nullopt;
}

}  // namespace bench
