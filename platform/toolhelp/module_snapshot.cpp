#include <algorithm>
#include <numeric>

#include "toolhelp/module_snapshot.h"
#include "support/text.h"

namespace platform::toolhelp {

ModuleSnapshot::ModuleSnapshot(std::vector<ModuleRecord> rows) : rows_(std::move(rows)) {
    if (rows_.size() > kMaxModules) rows_.resize(kMaxModules);
}

bool ModuleSnapshot::nameBefore(const NameKey &a, const NameKey &b) const {
    // The rows are read only when the prefixes cannot tell.
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return compareNoCase(rows_[a.position].name, rows_[b.position].name) < 0;
}

void ModuleSnapshot::indexNames() const {
    if (namesIndexed_) return;
    namesIndexed_ = true;
    byName_.reserve(rows_.size());
    for (std::uint32_t position = 0; position < rows_.size(); ++position)
        byName_.push_back({foldedPrefix(rows_[position].name), position});
    // A stable sort of positions in order keeps the first of equals in front.
    // A scan of /proc comes in name order already: checking is cheaper.
    const auto byName = [this](const NameKey &a, const NameKey &b) { return nameBefore(a, b); };
    if (!std::is_sorted(byName_.begin(), byName_.end(), byName))
        std::stable_sort(byName_.begin(), byName_.end(), byName);
}

void ModuleSnapshot::indexHandles() const {
    if (handlesIndexed_) return;
    handlesIndexed_ = true;
    byHandle_.resize(rows_.size());
    std::iota(byHandle_.begin(), byHandle_.end(), 0u);
    // Handle and position fit one 32-bit key (positions stay below 65,536):
    // a plain sort of the keys orders by handle, then position.
    static_assert(kMaxModules <= 0x10000);
    for (std::uint32_t &position : byHandle_) position |= std::uint32_t{rows_[position].handle} << 16;
    std::sort(byHandle_.begin(), byHandle_.end());
    for (std::uint32_t &key : byHandle_) key &= 0xFFFFu;
}

std::optional<std::size_t> ModuleSnapshot::findName(std::string_view name) const {
    indexNames();
    const FoldedPrefix prefix = foldedPrefix(name);
    const auto it = std::lower_bound(byName_.begin(), byName_.end(), name, [&](const NameKey &row, std::string_view wanted) {
        if (row.prefix != prefix) return row.prefix < prefix;
        return compareNoCase(rows_[row.position].name, wanted) < 0;
    });
    if (it == byName_.end() || it->prefix != prefix || !equalNoCase(rows_[it->position].name, name)) return std::nullopt;
    return it->position;
}

std::optional<std::size_t> ModuleSnapshot::findHandle(std::uint16_t handle) const {
    indexHandles();
    const auto it = std::lower_bound(
        byHandle_.begin(), byHandle_.end(), handle,
        [this](std::uint32_t row, std::uint16_t wanted) { return rows_[row].handle < wanted; });
    if (it == byHandle_.end() || rows_[*it].handle != handle) return std::nullopt;
    return *it;
}

}  // namespace platform::toolhelp
