#include <algorithm>
#include <numeric>

#include "toolhelp/module_snapshot.h"
#include "support/text.h"

namespace platform::toolhelp {

ModuleSnapshot::ModuleSnapshot(std::vector<ModuleRecord> rows) : rows_(std::move(rows)) {
    if (rows_.size() > kMaxModules) rows_.resize(kMaxModules);
}

void ModuleSnapshot::index() const {
    if (indexed_) return;
    indexed_ = true;
    byName_.resize(rows_.size());
    std::iota(byName_.begin(), byName_.end(), 0u);
    byHandle_ = byName_;
    // Stable sorts of positions in order keep the first of equals in front.
    // A scan of /proc comes in name order already: checking is cheaper.
    const auto byName = [this](std::uint32_t a, std::uint32_t b) {
        return compareNoCase(rows_[a].name, rows_[b].name) < 0;
    };
    if (!std::is_sorted(byName_.begin(), byName_.end(), byName))
        std::stable_sort(byName_.begin(), byName_.end(), byName);
    // Handle and position fit one 32-bit key (positions stay below 65,536):
    // a plain sort of the keys orders by handle, then position.
    static_assert(kMaxModules <= 0x10000);
    for (std::uint32_t &position : byHandle_) position |= std::uint32_t{rows_[position].handle} << 16;
    std::sort(byHandle_.begin(), byHandle_.end());
    for (std::uint32_t &key : byHandle_) key &= 0xFFFFu;
}

std::optional<std::size_t> ModuleSnapshot::findName(std::string_view name) const {
    index();
    const auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                                     [this](std::uint32_t row, std::string_view wanted) {
                                         return compareNoCase(rows_[row].name, wanted) < 0;
                                     });
    if (it == byName_.end() || compareNoCase(rows_[*it].name, name) != 0) return std::nullopt;
    return *it;
}

std::optional<std::size_t> ModuleSnapshot::findHandle(std::uint16_t handle) const {
    index();
    const auto it = std::lower_bound(
        byHandle_.begin(), byHandle_.end(), handle,
        [this](std::uint32_t row, std::uint16_t wanted) { return rows_[row].handle < wanted; });
    if (it == byHandle_.end() || rows_[*it].handle != handle) return std::nullopt;
    return *it;
}

}  // namespace platform::toolhelp
