// Whoever wants to know when the user first sees the program's windows
// whole: a measure of the program's start, say.  A presentation tells it
// once (Presentation::tellWhenShown).
#pragma once

namespace platform {

class ShownObserver {
public:
    // The presentation's first picture after the program first waited for
    // input is out: the main window with what its first paint put in it.
    virtual void shown() = 0;

protected:
    ~ShownObserver() = default;
};

}  // namespace platform
