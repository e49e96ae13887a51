/*
 * Builds module rows from a running number alone, so equal arguments give equal tables, and
 * derives a second table from the first by replacing and recounting rows at a fixed stride.
 */
#include "support/module_tables.h"

#include <cstdio>

namespace bench {

using platform::toolhelp::ModuleRecord;

namespace {

ModuleRecord row(const std::string &prefix, int i) {
    char name[16];
    // Two prefix characters and seven digits: prefix "AB" and 42 give "AB0000042"; the zero
    // padding makes text order follow the numbers.
    std::snprintf(name, sizeof name, "%.2s%07d", prefix.c_str(), i);
    return {name, static_cast<std::uint16_t>(1 + (i * 7919) % 0xFFFE), static_cast<std::uint16_t>(1 + i % 40),
            "/usr/lib/x86_64-linux-gnu/" + std::string(name) + ".so.1"};
}

}  // namespace

std::vector<ModuleRecord> moduleTable(int count, const std::string &prefix) {
    std::vector<ModuleRecord> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) rows.push_back(row(prefix, i));
    return rows;
}

std::vector<ModuleRecord> changedTable(std::vector<ModuleRecord> rows, int every) {
    // `every` must be positive or the loop never advances. Ten rows and a stride of 4 replace rows
    // 0, 4 and 8 and recount 1, 5 and 9.
    for (std::size_t i = 0; i + 1 < rows.size(); i += static_cast<std::size_t>(every)) {
        // The new module keeps its place in the order: same number, a later prefix letter.
        rows[i].name[1] = static_cast<char>(rows[i].name[1] + 1);
        rows[i].path = "/opt/program/lib/" + rows[i].name + ".so";
        ++rows[i + 1].usage;
    }
    return rows;
}

}  // namespace bench
