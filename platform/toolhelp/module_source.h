// Where TOOLHELP's module list comes from: the host's /proc by default, or a
// fixed table that a test installs in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

class ModuleSource {
public:
    virtual ~ModuleSource() = default;

    // The module list as it is now, in enumeration order.
    virtual std::vector<ModuleRecord> scan() = 0;

    // True when every scan() is exact and cheap (a fixed table): ModuleFindName
    // then asks the source each time instead of keeping one scan per message.
    virtual bool answersInstantly() const { return false; }
};

// Installs `source` as the module list for as long as the returned guard
// lives; the previous source comes back when it goes.
class ScopedModuleSource {
public:
    explicit ScopedModuleSource(std::unique_ptr<ModuleSource> source);
    ~ScopedModuleSource();
    ScopedModuleSource(const ScopedModuleSource &) = delete;
    ScopedModuleSource &operator=(const ScopedModuleSource &) = delete;

private:
    std::unique_ptr<ModuleSource> previous_;
};

// The test seam: a module table of the caller's own, enumerated in the order
// given, in place of /proc.  set() changes it in place (a module loads,
// unloads or changes its count).
class ScopedModuleTable {
public:
    explicit ScopedModuleTable(std::vector<ModuleRecord> rows);
    void set(std::vector<ModuleRecord> rows);

private:
    class Table;
    Table *table_;  // owned by the installed source
    ScopedModuleSource guard_;
};

// The USER core calls this before it dispatches each message, so that
// ModuleFindName rescans /proc at most once per message handled.
void beginMessage();

}  // namespace platform::toolhelp
