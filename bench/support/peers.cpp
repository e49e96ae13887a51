/*
 * Runs outside commands through a shell, collects their whole output and reduces it to a number of
 * distinct files. The lsof path parses rows here, gathers unique pairs of process and file, then
 * groups them by file; the shell path leaves that work to awk and counts the lines that come out.
 * An empty output is no failure to the function that runs the command, so each listing checks for
 * an empty result itself.
 */
#include "support/peers.h"

#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bench {

namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Rows are COMMAND PID [TID TASKCMD] USER FD TYPE DEVICE SIZE/OFF NODE NAME;
// a mapped file's FD is txt or mem, and its name is the rest of the row.
void countLsofRow(std::string_view line, std::set<std::pair<std::string_view, std::string_view>> &seen) {
    const auto w = words(line);
    if (w.size() < 8) return;
    // FD is word 3 in the short row and word 5 when TID and TASKCMD are present, so each position
    // is tried until one reads txt or mem.
    for (std::size_t fd = 3; fd < w.size() && fd <= 5; ++fd) {
        if (w[fd] != "txt" && w[fd] != "mem") continue;
        if (fd + 5 >= w.size()) return;
        // NAME is five words after FD. The word points into `line`, so the pointer difference is
        // its offset, and taking the rest keeps a path with blanks whole.
        const std::string_view name = line.substr(static_cast<std::size_t>(w[fd + 5].data() - line.data()));
        seen.emplace(w[1], name);
        return;
    }
}

}  // namespace

platform::Result<std::string> commandOutput(const std::string &command) {
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return platform::Failure{"cannot run " + command};
    std::string out;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    ::pclose(pipe);
    return out;
}

platform::Result<std::size_t> lsofListing() {
    auto out = commandOutput("lsof -n 2>/dev/null");
    if (!out) return platform::Failure{out.reason()};
    // The views here and in `processes` point into `out`, which must stay alive and unchanged
    // until the count is taken. The set drops repeated rows, such as those of several threads.
    std::set<std::pair<std::string_view, std::string_view>> seen;  // (pid, file)
    std::string_view rest = *out;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        countLsofRow(rest.substr(0, end), seen);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    std::unordered_map<std::string_view, std::size_t> processes;
    for (const auto &[pid, file] : seen) ++processes[file];
    if (processes.empty()) return platform::Failure{"lsof -n listed no mapped file"};
    return processes.size();
}

platform::Result<std::size_t> shellListing() {
    // grep -H names the file before each line, so awk knows the process.
    auto out = commandOutput(
        "grep -s -H ' ..x. ' /proc/[0-9]*/maps | "
        "awk '{ split($1, f, \":\"); p = $6; if (p !~ /^\\//) next; k = f[1] SUBSEP p; "
        "if (!(k in s)) { s[k] = 1; n[p]++ } } END { for (p in n) print n[p], p }'");
    if (!out) return platform::Failure{out.reason()};
    std::size_t lines = 0;
    // awk prints one line per distinct path, so the newlines are the files.
    for (const char c : *out) lines += c == '\n';
    if (lines == 0) return platform::Failure{"the pipeline listed nothing"};
    return lines;
}

}  // namespace bench
