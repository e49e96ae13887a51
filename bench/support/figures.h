// What each benchmark program reports beyond Google Benchmark's own lines:
// its figures as ratios against a baseline measured in the same run, each
// with its goal, as rows of one table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Google Benchmark's console output, and the time of each benchmark kept
// by name: the median when it ran in repetitions.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // Real time of one iteration in milliseconds.
    std::optional<double> milliseconds(const std::string &name) const;
    std::optional<double> counter(const std::string &name, const std::string &counterName) const;

private:
    struct Kept {
        double milliseconds;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Kept> kept_;
};

enum class Goal {
    AtMost,   // the ratio must not exceed the goal
    AtLeast,  // the ratio must reach the goal
    None,     // a figure to report
};

struct Figure {
    std::string what;
    double value = 0;
    std::string unit;
    std::string baselineName;  // empty: a figure without a baseline
    double baseline = 0;
    double ratio = 0;  // value / baseline
    Goal goal = Goal::None;
    double target = 0;

    bool met() const;
};

// The rows of the table; printed on standard output, and appended to a
// file when the program was given --table=FILE.
class FigureTable {
public:
    void add(Figure figure) { figures_.push_back(std::move(figure)); }
    // A figure that could not be measured, with the reason.
    void missing(const std::string &what, const std::string &why);
    // Prints the rows and appends them to the file; false when a goal is missed.
    bool finish(const std::string &file) const;

private:
    std::vector<Figure> figures_;
    std::vector<std::pair<std::string, std::string>> missing_;
};

// Google Benchmark's Initialize.  With `interleave`, the repetitions of all
// benchmarks run in a random order unless the command line says otherwise,
// so that a figure and a baseline measured apart meet the same drift of the
// machine; paired measurements (paired.h) need no such help.
void initialize(int &argc, char **argv, bool interleave);

// Takes --NAME=VALUE out of argv before Google Benchmark reads it.
std::optional<std::string> takeOption(int &argc, char **argv, const std::string &name);


}  // namespace bench
