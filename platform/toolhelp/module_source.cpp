#include <cstdint>
#include <utility>

#include "toolhelp/module_list.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_module_source.h"

namespace platform::toolhelp {

namespace {

// The one module list of the process: TOOLHELP's functions are free
// functions, so what they share lives here.
struct ModuleListState {
    std::unique_ptr<ModuleSource> installed;  // none: the host's /proc
    std::unique_ptr<ModuleSource> host;       // made on first use
    std::shared_ptr<const ModuleSnapshot> walk;
    std::uint64_t walkMessage = 0;  // the message `walk` was taken in
    std::uint64_t message = 0;      // counts beginMessage() calls

    ModuleSource &source() {
        if (installed) return *installed;
        if (!host) host = std::make_unique<ProcModuleSource>();
        return *host;
    }

    const std::shared_ptr<const ModuleSnapshot> &takeScan() {
        walk = source().scan();
        walkMessage = message;
        return walk;
    }
};

ModuleListState &state() {
    static ModuleListState instance;
    return instance;
}

}  // namespace

std::shared_ptr<const ModuleSnapshot> scanForWalk() { return state().takeScan(); }

std::shared_ptr<const ModuleSnapshot> currentWalk() { return state().walk; }

std::shared_ptr<const ModuleSnapshot> scanForLookup() {
    ModuleListState &s = state();
    if (s.walk && s.walkMessage == s.message && s.source().stillCurrent(*s.walk)) return s.walk;
    return s.takeScan();
}

void beginMessage() { ++state().message; }

ScopedModuleSource::ScopedModuleSource(std::unique_ptr<ModuleSource> source) {
    ModuleListState &s = state();
    previous_ = std::exchange(s.installed, std::move(source));
    s.walk.reset();
}

ScopedModuleSource::~ScopedModuleSource() {
    ModuleListState &s = state();
    s.installed = std::move(previous_);
    s.walk.reset();
}

// Each set() makes one snapshot that every scan then shares, so neither
// ModuleFirst nor ModuleFindName copies the table.
class ScopedModuleTable::Table : public ModuleSource {
public:
    explicit Table(std::vector<ModuleRecord> rows) { set(std::move(rows)); }

    void set(std::vector<ModuleRecord> rows) {
        current_ = std::make_shared<const ModuleSnapshot>(std::move(rows));
    }

    std::shared_ptr<const ModuleSnapshot> scan() override { return current_; }

    bool stillCurrent(const ModuleSnapshot &taken) const override { return &taken == current_.get(); }

private:
    std::shared_ptr<const ModuleSnapshot> current_;
};

ScopedModuleTable::ScopedModuleTable(std::vector<ModuleRecord> rows)
    : ScopedModuleTable(std::make_unique<Table>(std::move(rows))) {}

ScopedModuleTable::ScopedModuleTable(std::unique_ptr<Table> table)
    : table_(table.get()), guard_(std::move(table)) {}

void ScopedModuleTable::set(std::vector<ModuleRecord> rows) { table_->set(std::move(rows)); }

}  // namespace platform::toolhelp
