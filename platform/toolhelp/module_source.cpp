/*
 * Swaps a module source into the current list and puts the former one back when the guard is
 * destroyed. The table variant builds on that guard: it hands its source over to be installed and
 * keeps a plain pointer, through which later changes reach the source in place. Each change
 * replaces the whole snapshot, so one already handed out keeps its old rows.
 */
#include "toolhelp/module_source.h"

#include <utility>

#include "toolhelp/module_list.h"

namespace platform::toolhelp {

ScopedModuleSource::ScopedModuleSource(std::unique_ptr<ModuleSource> source)
    : list_(&ModuleList::current()), listAlive_(list_->lifetime()), previous_(list_->install(std::move(source))) {}

ScopedModuleSource::~ScopedModuleSource() {
    // The list is held by plain pointer, so its lifetime token is checked before the pointer is
    // used.
    if (!listAlive_.expired()) list_->install(std::move(previous_));
}

// Each set() makes one snapshot that every scan then shares, so neither
// ModuleFirst nor ModuleFindName copies the table.
class ScopedModuleTable::Table : public ModuleSource {
public:
    explicit Table(std::vector<ModuleRecord> rows) { set(std::move(rows), {}); }

    void set(std::vector<ModuleRecord> rows, ScanShortfall shortfall) {
        current_ = std::make_shared<const ModuleSnapshot>(std::move(rows), std::move(shortfall));
    }

    std::shared_ptr<const ModuleSnapshot> scan() override { return current_; }

    // Identity is enough here: each set() makes a new snapshot object, so even equal rows count as
    // a change.
    bool stillCurrent(const ModuleSnapshot &taken) const override { return &taken == current_.get(); }

private:
    std::shared_ptr<const ModuleSnapshot> current_;
};

ScopedModuleTable::ScopedModuleTable(std::vector<ModuleRecord> rows)
    : ScopedModuleTable(std::make_unique<Table>(std::move(rows))) {}

// table_ is declared before guard_, so the pointer is read before ownership moves away; the
// reverse order would store null.
ScopedModuleTable::ScopedModuleTable(std::unique_ptr<Table> table)
    : table_(table.get()), guard_(std::move(table)) {}

void ScopedModuleTable::set(std::vector<ModuleRecord> rows, ScanShortfall shortfall) {
    table_->set(std::move(rows), std::move(shortfall));
}

}  // namespace platform::toolhelp
