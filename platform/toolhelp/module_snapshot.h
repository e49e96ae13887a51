// The module list at one moment, with the indexes that let ModuleFindName
// and ModuleFindHandle answer in O(log n).  The indexes are built at the
// first lookup: a snapshot that is only walked (ModuleFirst, ModuleNext)
// never needs them.  Like every call of TOOLHELP, lookups come from the
// program's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::toolhelp {

// One entry of the system's module list, already cut to MODULEENTRY's bounds:
// name at most 9 bytes, path at most 255 bytes.
struct ModuleRecord {
    std::string name;
    std::uint16_t handle = 0;
    std::uint16_t usage = 0;
    std::string path;

    bool operator==(const ModuleRecord &) const = default;
};

// wNext is 16 bits and holds the position after the entry it describes.
inline constexpr std::size_t kMaxModules = 65535;

class ModuleSnapshot {
public:
    // Keeps the rows in the order given; rows past kMaxModules are dropped.
    explicit ModuleSnapshot(std::vector<ModuleRecord> rows);

    const std::vector<ModuleRecord> &rows() const { return rows_; }

    // Position of the first row, in enumeration order, whose name equals
    // `name` without regard to case.
    std::optional<std::size_t> findName(std::string_view name) const;
    // Position of the first row with this handle.
    std::optional<std::size_t> findHandle(std::uint16_t handle) const;

private:
    void index() const;

    std::vector<ModuleRecord> rows_;
    mutable bool indexed_ = false;
    mutable std::vector<std::uint32_t> byName_;    // positions by folded name, then position
    mutable std::vector<std::uint32_t> byHandle_;  // positions by handle, then position
};

}  // namespace platform::toolhelp
