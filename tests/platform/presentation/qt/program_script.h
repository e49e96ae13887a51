// The whole program on the Qt presentation, driven the way a user would:
// each step waits until the program shows what it needs, then acts
// through Qt.  The steps run from a Qt timer, which fires only while the
// program waits for input, so a step never sees a command half done.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ScriptStep {
    std::string what;
    std::function<bool()> ready;  // checked each time the program is idle
    std::function<void()> act;
};

class ProgramScript {
public:
    explicit ProgramScript(std::vector<ScriptStep> steps, int secondsPerStep = 60);

    bool finished() const { return next_ == steps_.size(); }
    // The step that timed out, or empty.
    const std::string &timedOut() const { return timedOut_; }

private:
    void tick();

    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    int secondsPerStep_;
    QDeadlineTimer deadline_;
    QTimer timer_;
    std::string timedOut_;
};

// Runs `program` (which starts WinMain and returns its result) in a forked
// child, because the program's variables live once per process, and checks
// that the child ended by itself with 0 and with no failed step.
void expectProgramEndsWithZero(const std::function<int()> &program);

}  // namespace testing_support
