// Whether the process can still open the descriptors Qt needs as it starts.
// GLib ends the process (SIGTRAP) when it cannot make the wake-up
// descriptor of an event loop, and the loader cannot open Qt's libraries
// at all with too few; so the start-up code asks before it loads Qt.
#pragma once

#include <string>

namespace platform {

// Descriptors Qt takes as it starts on X: its libraries as they load, its
// connection, GLib's wake-up descriptor for each thread's event loop,
// D-Bus and the accessibility bus, with room for the files the first module
// scan opens meanwhile.  Qt on X without D-Bus was measured to need 11.
inline constexpr long descriptorsQtNeeds = 24;

// Whether `open` descriptors taken of `limit` leave Qt enough; if not, why not.
inline bool enoughDescriptors(long limit, long open, std::string &whyNot) {
    if (limit - open >= descriptorsQtNeeds) return true;
    whyNot = "too few file descriptors (ulimit -n is " + std::to_string(limit) + ", " + std::to_string(open) +
             " open; Qt needs " + std::to_string(descriptorsQtNeeds) + " free)";
    return false;
}

// enoughDescriptors() for this process: RLIMIT_NOFILE's soft limit (which
// the module list has raised to the hard one) and the descriptors open now.
bool processHasDescriptorsForQt(std::string &whyNot);

}  // namespace platform
