// Module tables of any size, for the benchmarks that stand a table in for
// the system's module list.
#pragma once

#include <string>
#include <vector>

#include "toolhelp/module_snapshot.h"

namespace bench {

// `count` modules named PREFIX and a number, in name order, each with its
// own handle, usage count and path.
std::vector<platform::toolhelp::ModuleRecord> moduleTable(int count, const std::string &prefix);

// The same table after a program started: every `every`-th module replaced
// by a new one, and the one after it with another usage count.
std::vector<platform::toolhelp::ModuleRecord> changedTable(std::vector<platform::toolhelp::ModuleRecord> rows,
                                                           int every);

}  // namespace bench
