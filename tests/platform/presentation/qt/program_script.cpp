/*
 * A 5 ms timer polls the current step and acts once it is ready, giving the next step a fresh
 * deadline, until all are done or one times out.
 */
#include "program_script.h"

#include <windows.h>

#include "globals.h"

namespace testing_support {

ProgramScript::ProgramScript(std::vector<ScriptStep> steps, int secondsPerStep)
    : steps_(std::move(steps)), secondsPerStep_(secondsPerStep), deadline_(secondsPerStep * 1000) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(5);
}

void ProgramScript::tick() {
    if (finished() || !timedOut_.empty()) return;
    ScriptStep &step = steps_[next_];
    if (step.ready()) {
        // Moved on before act() runs, so a tick arriving inside act() cannot start the same step
        // twice.
        ++next_;
        deadline_ = QDeadlineTimer(secondsPerStep_ * 1000);
        step.act();
    } else if (deadline_.hasExpired()) {
        // End the program the way a user would, so the test can report.
        timedOut_ = step.what;
        timer_.stop();
        if (IsWindow(hMainWnd)) PostMessage(hMainWnd, WM_CLOSE, 0, 0);
    }
    if (finished()) timer_.stop();
}

}  // namespace testing_support
