/*
 * Builds one sentence from a scan's shortfall, opening with the local time of the scan. A whole
 * list gives an empty string, and a failure gives its reason alone, without the counts. Otherwise
 * each nonzero count adds a clause, and the clauses are joined with semicolons.
 */
#include "toolhelp/scan_notice.h"

#include <cstring>
#include <vector>

namespace platform::toolhelp {

namespace {

// 12345 as "12,345".
std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so `at` counts digits that no comma has shifted yet: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string counted(std::size_t number, const char *one, const char *many) {
    return grouped(number) + " " + (number == 1 ? one : many);
}

// Empty when the local time cannot be worked out, since the buffer starts as an empty string.
std::string clockTime(std::time_t when) {
    std::tm local{};
    char text[16] = "";
    if (::localtime_r(&when, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

std::string scanNotice(const ScanShortfall &shortfall, std::time_t when) {
    if (shortfall.whole()) return {};
    const std::string taken = "The module list of " + clockTime(when);
    if (!shortfall.failure.empty()) return taken + " could not be read: " + shortfall.failure + ".";
    std::vector<std::string> parts;
    if (shortfall.processesUnread > 0)
        parts.push_back(counted(shortfall.processesUnread, "process", "processes") + " could not be read (" +
                        std::strerror(shortfall.unreadError) + ")");
    if (shortfall.processesCut > 0)
        parts.push_back(counted(shortfall.processesCut, "process", "processes") +
                        (shortfall.processesCut == 1 ? " has" : " have") + " a memory map too long to read whole");
    if (shortfall.filesLeftOut > 0)
        parts.push_back(counted(shortfall.filesLeftOut, "file", "files") + " did not fit in it");
    std::string line = taken + " is incomplete: ";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? "; " : "") + parts[i];
    return line + ".";
}

}  // namespace platform::toolhelp
