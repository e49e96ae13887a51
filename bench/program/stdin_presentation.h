// A presentation that shows nothing and takes its "user" from standard
// input, one command a line, blocking in read() while none comes: the
// program at rest, to be measured from outside.
//
//   ping               answers "pong B A D" on standard output once every
//                      command before it has been handled: the number of
//                      items in the before, after and differences lists
//   click ID           clicks the main window's control ID
//   table N PREFIX     the module table becomes N modules named PREFIX...
#pragma once

#include <memory>
#include <string>

#include "presentation/headless.h"
#include "toolhelp/module_source.h"

namespace bench {

class StdinPresentation : public platform::HeadlessPresentation {
public:
    // `table` is the module table in place of /proc, or null for /proc itself.
    void useTable(platform::toolhelp::ScopedModuleTable *table) { table_ = table; }

    // Blocks until a command comes; false at the end of input.
    bool waitForInput() override;

private:
    void run(const std::string &line);

    platform::toolhelp::ScopedModuleTable *table_ = nullptr;
    std::string pending_;
};

}  // namespace bench
