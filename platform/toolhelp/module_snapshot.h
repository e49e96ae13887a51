// The module list at one moment, with the indexes that let ModuleFindName
// answer at once and ModuleFindHandle in O(log n).  Each index is built at the
// first lookup that needs it: a snapshot that is only walked (ModuleFirst,
// ModuleNext) needs neither.  Like every call of TOOLHELP, lookups come from the
// program's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/position_table.h"
#include "support/text.h"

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

// What a scan could not put in its list; nothing, for a whole list.
struct ScanShortfall {
    std::string failure;               // why there is no list at all
    std::size_t processesUnread = 0;   // for want of file descriptors or memory
    int unreadError = 0;               // why the first of them could not be read (an errno)
    std::size_t processesCut = 0;      // whose memory maps were too long to read whole
    std::size_t filesLeftOut = 0;      // more files than a list holds

    bool whole() const { return failure.empty() && processesUnread == 0 && processesCut == 0 && filesLeftOut == 0; }
    bool operator==(const ScanShortfall &) const = default;
};

class ModuleSnapshot {
public:
    // Keeps the rows in the order given; rows past kMaxModules are dropped,
    // and counted as left out.
    explicit ModuleSnapshot(std::vector<ModuleRecord> rows, ScanShortfall shortfall = {});

    const std::vector<ModuleRecord> &rows() const { return rows_; }
    // What the scan could not put in the rows.
    const ScanShortfall &shortfall() const { return shortfall_; }

    // Position of the first row, in enumeration order, whose name equals
    // `name` without regard to case.
    std::optional<std::size_t> findName(std::string_view name) const;
    // Position of the first row with this handle.
    std::optional<std::size_t> findHandle(std::uint16_t handle) const;

private:
    void indexNames() const;
    void indexHandles() const;
    // Whether the row at `position` is named `name`, whose folded prefix is `key`.
    bool nameAt(std::uint32_t position, const FoldedPrefix &key, std::string_view name) const;

    std::vector<ModuleRecord> rows_;
    ScanShortfall shortfall_;
    mutable bool namesIndexed_ = false;
    mutable bool handlesIndexed_ = false;
    mutable std::vector<FoldedPrefix> foldedNames_;  // each row's, for the name index
    mutable PositionTable byName_;                   // the first position of each folded name
    mutable std::vector<std::uint32_t> byHandle_;  // positions by handle, then position
};

}  // namespace platform::toolhelp
