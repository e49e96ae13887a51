// The whole program, WinMain to its end, on the headless presentation with
// a module table of the test's own.  The program's variables and WNDPROC's
// statics live once per process, so each run happens in a child process.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless_system.h"

namespace testing_support {

class ProgramRun {
public:
    using Step = std::function<void(ProgramRun &)>;

    explicit ProgramRun(std::vector<ModuleRecord> modules) : modules_(std::move(modules)) {}

    // Runs on a headless presentation whose every font measures `font`,
    // not the system font's 8 x 16 (sized_font.h).
    ProgramRun &inFont(platform::FontMetrics font) {
        font_ = font;
        return *this;
    }

    // Each step runs when the program waits for input, after the last one's
    // messages have been handled.
    ProgramRun &then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }

    // Runs the program in a child process; the child's test assertions count
    // as this test's.  Returns WinMain's result, or -1 if the child failed.
    int run();

    // For the steps:
    void setModules(std::vector<ModuleRecord> modules);
    std::vector<std::string> texts(int listId) const;
    std::vector<std::string> itemsWithData(int listId) const;
    LRESULT checked(int boxId) const;
    void click(int controlId);

private:
    std::vector<ModuleRecord> modules_;
    std::vector<Step> steps_;
    std::optional<platform::FontMetrics> font_;
    HeadlessSystem *system_ = nullptr;  // while it runs
};

}  // namespace testing_support
