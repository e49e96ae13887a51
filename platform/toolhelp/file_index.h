// Finds an entry by its file's identity (a PositionTable keyed by the
// identity's mixed bits).  The entries, and the identities in them, are the
// owner's; the table is a few bytes a file, small enough to stay in a core's
// cache while the kernel's answers churn the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "support/position_table.h"
#include "toolhelp/module_rules.h"

namespace platform::toolhelp {

class FileIndex {
public:
    static constexpr std::uint32_t kAbsent = PositionTable::kAbsent;

    // Forgets every position; room for `expected` of them without growing.
    void reset(std::size_t expected = 0) { table_.reset(expected); }

    std::size_t size() const { return table_.size(); }

    // The position of `id`, or kAbsent.  idAt(position) is the identity of
    // the entry at that position.
    template <class IdAt>
    std::uint32_t find(FileId id, const IdAt &idAt) const {
        return table_.find(mixFileId(id), [&](std::uint32_t position) { return idAt(position) == id; });
    }

    // The position of `id`, and false; or, when it has none, `position`
    // becomes its position, and true.  Positions must stay below kAbsent.
    template <class IdAt>
    std::pair<std::uint32_t, bool> insert(FileId id, std::uint32_t position, const IdAt &idAt) {
        return table_.insert(
            mixFileId(id), position, [&](std::uint32_t at) { return idAt(at) == id; },
            [&](std::uint32_t at) { return mixFileId(idAt(at)); });
    }

private:
    PositionTable table_;
};

}  // namespace platform::toolhelp
