// A part of the platform beyond USER that keeps state of its own for each
// window system (TOOLHELP's module list, say).  The window system owns its
// parts, so they live and end with it, and tells them when a message begins;
// USER knows them only through this interface.
#pragma once

namespace platform {

class SystemPart {
public:
    virtual ~SystemPart() = default;

    // DispatchMessage is about to hand a message to its window.
    virtual void messageBegins() {}
};

}  // namespace platform
