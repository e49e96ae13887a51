// libFuzzer entry: any bytes as the maps files of a few processes (a NUL
// byte starts the next process), read as the text reader reads them and,
// line by line, as the PROCMAP_QUERY reader hands paths over.  The module
// list must keep MODULEENTRY's bounds and order, and TOOLHELP must hand out
// exactly what the list holds.
#include <toolhelp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/headless.h"
#include "support/text.h"
#include "toolhelp/maps_line.h"
#include "toolhelp/module_census.h"
#include "toolhelp/module_rules.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace th = platform::toolhelp;

namespace {

[[noreturn]] void broken(const char *what, std::size_t row) {
    std::fprintf(stderr, "module list broken: %s (row %zu)\n", what, row);
    std::abort();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 1
// when none starts there (a foreign byte is a character of its own).
std::size_t characterLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    auto within = [&](std::size_t i, unsigned low, unsigned high) { return byte(i) >= low && byte(i) <= high; };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 1;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 1;
    }
    return 1;
}

// `path` cut to the field, whole characters only.
std::string_view cutToField(std::string_view path) {
    std::size_t kept = 0;
    while (kept < path.size()) {
        const std::size_t next = characterLength(path.substr(kept));
        if (kept + next > th::kModulePathBytes) break;
        kept += next;
    }
    return path.substr(0, kept);
}

// `paths`: every path the input shows, unescaped as its reader does.
void checkRecords(const std::vector<th::ModuleRecord> &rows, std::size_t processes,
                  const std::vector<std::string> &paths) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const th::ModuleRecord &r = rows[i];
        if (r.name.empty() || r.name.size() > th::kModuleNameBytes) broken("name of 1 to 9 bytes", i);
        if (r.path.empty() || r.path.front() != '/' || r.path.size() > th::kModulePathBytes)
            broken("absolute path of at most 255 bytes", i);
        if (r.name.find('\0') != std::string::npos || r.path.find('\0') != std::string::npos)
            broken("no NUL inside a field", i);
        if (r.usage == 0 || r.usage > processes) broken("usage of 1 to the number of processes", i);
        if (r.handle == 0) broken("nonzero handle", i);
        bool fromInput = false;
        for (const std::string &p : paths) fromInput = fromInput || cutToField(p) == r.path;
        if (!fromInput) broken("path is one of the input's, cut at a character's end", i);
        if (i > 0 && platform::compareNoCase(rows[i - 1].name, r.name) >= 0) broken("sorted by unique names", i);
    }
    std::vector<bool> handles(0x10000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (handles[rows[i].handle]) broken("unique handles", i);
        handles[rows[i].handle] = true;
        if (rows.size() < 0x7FFF && rows[i].handle > 0x7FFF) broken("handles print as positive numbers", i);
    }
}

// A source that hands out one fixed list, as a scan of /proc would.
class FixedSource : public th::ModuleSource {
public:
    explicit FixedSource(std::vector<th::ModuleRecord> rows)
        : snapshot_(std::make_shared<th::ModuleSnapshot>(std::move(rows))) {}
    std::shared_ptr<const th::ModuleSnapshot> scan() override { return snapshot_; }

private:
    std::shared_ptr<const th::ModuleSnapshot> snapshot_;
};

bool sameEntry(const MODULEENTRY &entry, const th::ModuleRecord &r) {
    return entry.szModule[sizeof entry.szModule - 1] == '\0' && entry.szExePath[sizeof entry.szExePath - 1] == '\0' &&
           r.name == entry.szModule && r.path == entry.szExePath && entry.hModule == r.handle &&
           entry.wcUsage == r.usage;
}

void checkToolhelp(const std::vector<th::ModuleRecord> &rows) {
    // TOOLHELP's module list is its window system's, which needs no control here.
    platform::WindowSystem system(std::make_unique<platform::HeadlessPresentation>(), {});
    th::ScopedModuleSource source(std::make_unique<FixedSource>(rows));
    MODULEENTRY entry;
    std::memset(&entry, 0x5A, sizeof entry);
    entry.dwSize = sizeof entry;
    std::size_t i = 0;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry), ++i)
        if (i >= rows.size() || !sameEntry(entry, rows[i])) broken("the walk gives the list", i);
    if (i != rows.size()) broken("the walk ends with the list", i);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        MODULEENTRY found;
        found.dwSize = sizeof found;
        if (ModuleFindName(&found, rows[r].name.c_str()) == 0) broken("every name is found", r);
        if (!sameEntry(found, rows[r])) broken("a lookup gives the module of that name", r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string_view> processes = split(input, '\0');

    th::ModuleCensus asText;
    th::ModuleCensus asQuery;
    std::vector<std::string> textPaths, queryPaths;
    std::string decoded;
    for (std::string_view maps : processes) {
        asText.beginProcess();
        asText.addMapsText(maps);
        asQuery.beginProcess();
        for (std::string_view line : split(maps, '\n')) {
            const auto parsed = th::parseMapsLine(line);
            if (!parsed || !parsed->executable) continue;
            asQuery.addMapping(parsed->deviceMajor, parsed->deviceMinor, parsed->inode, parsed->path,
                               th::PathForm::Raw);
            queryPaths.emplace_back(parsed->path);
            textPaths.emplace_back(th::decodeMapsPath(parsed->path, decoded));
        }
    }
    th::ModuleRegistry textNames, queryNames;
    const std::vector<th::ModuleRecord> text = asText.takeRecords(textNames);
    const std::vector<th::ModuleRecord> query = asQuery.takeRecords(queryNames);
    checkRecords(text, processes.size(), textPaths);
    checkRecords(query, processes.size(), queryPaths);
    // Without a backslash there is nothing to unescape: both readers agree.
    if (input.find('\\') == std::string_view::npos && text != query) broken("both readers give one list", 0);
    checkToolhelp(text);
    return 0;
}
