/*
 * Holds a fixed list of module rows and answers lookups by name or handle with a row's position.
 * The constructor trims the list, and each kind of lookup builds its own index on first use,
 * inside const methods that take no lock. Both indexes store positions rather than rows, so they
 * stay right only while the rows keep their order and contents.
 */
#include <algorithm>
#include <numeric>

#include "toolhelp/module_snapshot.h"
#include "support/text.h"

namespace platform::toolhelp {

ModuleSnapshot::ModuleSnapshot(std::vector<ModuleRecord> rows, ScanShortfall shortfall)
    : rows_(std::move(rows)), shortfall_(std::move(shortfall)) {
    if (rows_.size() > kMaxModules) {
        // The excess has to be counted before the resize, which loses the original size. It adds
        // to what the scan had already left out.
        shortfall_.filesLeftOut += rows_.size() - kMaxModules;
        rows_.resize(kMaxModules);
    }
}

bool ModuleSnapshot::nameAt(std::uint32_t position, const FoldedPrefix &key, std::string_view name) const {
    return equalNoCase(foldedNames_[position], rows_[position].name, key, name);
}

void ModuleSnapshot::indexNames() const {
    if (namesIndexed_) return;
    namesIndexed_ = true;
    foldedNames_.resize(rows_.size());
    byName_.reset(rows_.size());
    const auto hashAt = [this](std::uint32_t at) { return hashNoCase(foldedNames_[at], rows_[at].name); };
    // Rows go in in order, and a name already there keeps its row: the first.
    for (std::uint32_t position = 0; position < rows_.size(); ++position) {
        const std::string &name = rows_[position].name;
        // The folded prefix is stored before the insert because the table's callbacks read
        // foldedNames_ by position.
        const FoldedPrefix key = foldedNames_[position] = foldedPrefix(name);
        byName_.insert(hashNoCase(key, name), position, [&](std::uint32_t at) { return nameAt(at, key, name); }, hashAt);
    }
}

void ModuleSnapshot::indexHandles() const {
    if (handlesIndexed_) return;
    handlesIndexed_ = true;
    byHandle_.resize(rows_.size());
    std::iota(byHandle_.begin(), byHandle_.end(), 0u);
    // Handle and position fit one 32-bit key (positions stay below 65,536):
    // a plain sort of the keys orders by handle, then position.
    static_assert(kMaxModules <= 0x10000);
    // The handle takes the high 16 bits and the position the low ones: handle 0x0012 at position 3
    // becomes 0x00120003.
    for (std::uint32_t &position : byHandle_) position |= std::uint32_t{rows_[position].handle} << 16;
    std::sort(byHandle_.begin(), byHandle_.end());
    // Dropping the handle bits leaves bare positions, still in sorted order, which findHandle uses
    // as row indexes.
    for (std::uint32_t &key : byHandle_) key &= 0xFFFFu;
}

std::optional<std::size_t> ModuleSnapshot::findName(std::string_view name) const {
    indexNames();
    const FoldedPrefix key = foldedPrefix(name);
    const std::uint32_t position = byName_.find(hashNoCase(key, name), [&](std::uint32_t at) { return nameAt(at, key, name); });
    if (position == PositionTable::kAbsent) return std::nullopt;
    return position;
}

std::optional<std::size_t> ModuleSnapshot::findHandle(std::uint16_t handle) const {
    indexHandles();
    const auto it = std::lower_bound(
        byHandle_.begin(), byHandle_.end(), handle,
        [this](std::uint32_t row, std::uint16_t wanted) { return rows_[row].handle < wanted; });
    // The search stops at the first handle not below the wanted one, which may be a larger one, so
    // equality is checked here. Among rows sharing a handle it stops at the lowest position.
    if (it == byHandle_.end() || rows_[*it].handle != handle) return std::nullopt;
    return *it;
}

}  // namespace platform::toolhelp
