// The program itself, WinMain to its end, on the headless presentation:
// `whileShown` runs once the main window has painted (the before snapshot
// taken) and the loop waits for input; the program ends after it.
#pragma once

#include <functional>

namespace bench {

// WinMain's result, or -1 when the program's resources do not load.
int runProgram(const std::function<void()> &whileShown);

// What dispatching a message does first: TOOLHELP then rescans at most once
// for the rest of it.  Calls the main window's procedure with a command as
// the message loop would deliver it.
void sendCommand(int id);

}  // namespace bench
