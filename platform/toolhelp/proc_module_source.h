// The host's module list as a ModuleSource.
#pragma once

#include "toolhelp/module_source.h"
#include "toolhelp/proc_scanner.h"

namespace platform::toolhelp {

class ProcModuleSource : public ModuleSource {
public:
    explicit ProcModuleSource(ProcScanOptions options = {}) : scanner_(std::move(options)) {}

    // The next scan begins now, on a thread of its own (ProcScanner::scanAhead).
    void scanAhead() { scanner_.scanAhead(); }

    // An unreadable /proc gives an empty list, with the reason in its
    // shortfall: TOOLHELP's calls have no way to say why.
    std::shared_ptr<const ModuleSnapshot> scan() override {
        auto records = scanner_.scan();
        return std::make_shared<const ModuleSnapshot>(records ? std::move(*records) : std::vector<ModuleRecord>{},
                                                      scanner_.shortfall());
    }

private:
    ProcScanner scanner_;
};

}  // namespace platform::toolhelp
