// The three lists of the main window on a host window whose module list is
// a table of the test's own, in place of the system's.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_window.h"

namespace testing_support {

constexpr int beforeId = 103;
constexpr int afterId = 104;
constexpr int diffsId = 105;

class CompareTest : public ::testing::Test {
protected:
    CompareTest();

    HWND window() const { return host.handle(); }
    std::vector<std::string> texts(int listId) const;
    // Item texts with their data, as "NAME=count".
    std::vector<std::string> itemsWithData(int listId) const;

    void setModules(std::vector<ModuleRecord> modules) { host.setModules(std::move(modules)); }

    HostWindow host{std::vector<ModuleRecord>{}};
};

}  // namespace testing_support
