// Readable module records in test failure messages.
#pragma once

#include <ostream>
#include <vector>

#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

inline void PrintTo(const ModuleRecord &r, std::ostream *os) {
    *os << "{" << ::testing::PrintToString(r.name) << " handle " << r.handle << " usage " << r.usage << " "
        << ::testing::PrintToString(r.path) << "}";
}

}  // namespace platform::toolhelp

// The records of `a` that `b` lacks, and the other way round.
inline std::string listDifference(const std::vector<platform::toolhelp::ModuleRecord> &a,
                                  const std::vector<platform::toolhelp::ModuleRecord> &b) {
    std::string out;
    for (const auto &r : a)
        if (std::find(b.begin(), b.end(), r) == b.end()) out += "  only first: " + ::testing::PrintToString(r) + "\n";
    for (const auto &r : b)
        if (std::find(a.begin(), a.end(), r) == a.end()) out += "  only second: " + ::testing::PrintToString(r) + "\n";
    return out;
}
