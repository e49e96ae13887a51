// ModuleFirst, ModuleNext, ModuleFindName and ModuleFindHandle over the
// module list of the current window system (module_list.h).

#include <toolhelp.h>

#include <cstring>
#include <optional>
#include <string_view>

#include "toolhelp/module_list.h"
#include "toolhelp/module_rules.h"

namespace platform::toolhelp {

namespace {

bool sized(const MODULEENTRY *entry) { return entry && entry->dwSize == sizeof(MODULEENTRY); }

// Copies `text` into a fixed field, cut on a character boundary and padded
// with NULs, so the field always ends in one.
template <std::size_t N>
void copyField(char (&field)[N], std::string_view text) {
    const std::string_view kept = utf8Prefix(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, kept.data(), kept.size());
}

// Fills `entry` with row `position` of `snapshot`; wNext then names the row
// after it.
BOOL fill(MODULEENTRY *entry, const ModuleSnapshot &snapshot, std::size_t position) {
    const ModuleRecord &row = snapshot.rows()[position];
    copyField(entry->szModule, row.name);
    entry->hModule = row.handle;
    entry->wcUsage = row.usage;
    copyField(entry->szExePath, row.path);
    entry->wNext = static_cast<WORD>(position + 1);
    return TRUE;
}

}  // namespace

}  // namespace platform::toolhelp

namespace th = platform::toolhelp;

extern "C" {

BOOL WINAPI ModuleFirst(MODULEENTRY FAR *lpme) {
    if (!th::sized(lpme)) return FALSE;
    const auto snapshot = th::ModuleList::current().scanForWalk();
    if (snapshot->rows().empty()) return FALSE;
    return th::fill(lpme, *snapshot, 0);
}

BOOL WINAPI ModuleNext(MODULEENTRY FAR *lpme) {
    if (!th::sized(lpme)) return FALSE;
    const auto &snapshot = th::ModuleList::current().walk();
    // A filled entry never holds wNext 0: it is the position after it.
    if (!snapshot || lpme->wNext == 0 || lpme->wNext >= snapshot->rows().size()) return FALSE;
    return th::fill(lpme, *snapshot, lpme->wNext);
}

HMODULE WINAPI ModuleFindName(MODULEENTRY FAR *lpme, LPCSTR lpszName) {
    if (!th::sized(lpme) || !lpszName) return 0;
    const auto &snapshot = th::ModuleList::current().scanForLookup();
    const auto position = snapshot->findName(lpszName);
    if (!position) return 0;
    th::fill(lpme, *snapshot, *position);
    return lpme->hModule;
}

HMODULE WINAPI ModuleFindHandle(MODULEENTRY FAR *lpme, HMODULE hModule) {
    if (!th::sized(lpme) || hModule == 0) return 0;
    const auto &snapshot = th::ModuleList::current().scanForLookup();
    const auto position = snapshot->findHandle(hModule);
    if (!position) return 0;
    th::fill(lpme, *snapshot, *position);
    return lpme->hModule;
}

}  // extern "C"
