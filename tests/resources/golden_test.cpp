// The compiled resources against their reviewed dump in golden/: the
// templates, the menu and the icons as the platform reads them.  After a
// deliberate change to the script, the icons or the reader, write the dump
// again with
//
//     TARVELIN_UPDATE_GOLDEN=1 build/tests/resources/resources_test --gtest_filter='Golden*'
//
// and review the diff of tests/resources/golden/ like any other change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "resource_dump.h"

namespace {

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first lines where the two differ, with the line numbers of the golden file.
std::string firstDifferences(const std::string &golden, const std::string &now) {
    const std::vector<std::string> a = linesOf(golden), b = linesOf(now);
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
        const std::string was = i < a.size() ? a[i] : "(no line)";
        const std::string is = i < b.size() ? b[i] : "(no line)";
        if (was == is) continue;
        out << "line " << i + 1 << ":\n  golden: " << was << "\n  now:    " << is << "\n";
        ++shown;
    }
    return out.str();
}

TEST(GoldenResources, TheCompiledResourcesReadAsTheirReviewedDump) {
    const bool update = std::getenv("TARVELIN_UPDATE_GOLDEN") != nullptr;
    for (const auto &[name, text] : tarvelin_test::dumpResources(tarvelin_test::compiledResources())) {
        SCOPED_TRACE(name);
        const std::string path = std::string(GOLDEN_DIR) + "/" + name;
        if (update) {
            std::ofstream(path, std::ios::binary) << text;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no " << path << ": write it with TARVELIN_UPDATE_GOLDEN=1";
        std::ostringstream golden;
        golden << in.rdbuf();
        if (golden.str() != text)
            ADD_FAILURE() << path << " differs from what the build reads now:\n"
                          << firstDifferences(golden.str(), text)
                          << "if the change is meant, write it again with TARVELIN_UPDATE_GOLDEN=1 and review the diff";
    }
}

}  // namespace
