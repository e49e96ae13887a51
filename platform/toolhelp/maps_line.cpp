#include <charconv>

#include "toolhelp/maps_line.h"

namespace platform::toolhelp {

namespace {

// Reads text up to the next `delimiter` (or to the end when it is '\0') as an
// unsigned number in `base`; the whole field must be digits.
template <typename Number>
bool takeNumber(std::string_view &rest, char delimiter, int base, Number &value) {
    std::size_t end = rest.size();
    if (delimiter != '\0') {
        end = rest.find(delimiter);
        if (end == std::string_view::npos) return false;
    }
    if (end == 0) return false;
    const char *first = rest.data();
    const auto [stop, error] = std::from_chars(first, first + end, value, base);
    // from_chars succeeds on leading digits alone, so `stop` must also reach the delimiter:
    // "12g4-" in base 16 stops at 'g' and fails. A value too large for Number fails through
    // `error`. Either way `rest` is left as it was.
    if (error != std::errc{} || stop != first + end) return false;
    rest.remove_prefix(end + (delimiter != '\0' ? 1 : 0));
    return true;
}

bool takeField(std::string_view &rest, std::string_view &field) {
    const std::size_t end = rest.find(' ');
    if (end == std::string_view::npos || end == 0) return false;
    field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

bool validPerms(std::string_view perms) {
    return perms.size() == 4 && (perms[0] == 'r' || perms[0] == '-') &&
           (perms[1] == 'w' || perms[1] == '-') && (perms[2] == 'x' || perms[2] == '-') &&
           (perms[3] == 'p' || perms[3] == 's');
}

}  // namespace

std::optional<MapsLine> parseMapsLine(std::string_view line) {
    std::uint64_t start = 0, end = 0, offset = 0;
    std::string_view rest = line, perms, inodeText;
    MapsLine parsed;
    if (!takeNumber(rest, '-', 16, start) || !takeNumber(rest, ' ', 16, end) || end < start)
        return std::nullopt;
    if (!takeField(rest, perms) || !validPerms(perms)) return std::nullopt;
    if (!takeNumber(rest, ' ', 16, offset)) return std::nullopt;
    if (!takeNumber(rest, ':', 16, parsed.deviceMajor) ||
        !takeNumber(rest, ' ', 16, parsed.deviceMinor))
        return std::nullopt;
    // The inode ends the line when there is no path; otherwise blanks pad
    // the path to a column.
    const std::size_t inodeEnd = rest.find(' ');
    inodeText = rest.substr(0, inodeEnd);
    if (!takeNumber(inodeText, '\0', 10, parsed.inode)) return std::nullopt;
    if (inodeEnd != std::string_view::npos) {
        // Only the padding before the path goes; blanks within it or at its end belong to the
        // name.
        rest.remove_prefix(inodeEnd);
        const std::size_t pathStart = rest.find_first_not_of(' ');
        parsed.path = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    }
    parsed.executable = perms[2] == 'x';
    return parsed;
}

namespace {

constexpr std::string_view kEscapedNewline = "\\012";

// `path` with each \012 made a newline, but for those whose bit is set in
// `literal` (the first escape's is the lowest), which stay as they stand.
void decodeReading(std::string_view path, unsigned literal, std::string &out) {
    out.clear();
    std::size_t from = 0;
    for (std::size_t at = path.find(kEscapedNewline); at != std::string_view::npos; at = path.find(kEscapedNewline, at)) {
        const bool asNewline = (literal & 1u) == 0;
        literal >>= 1;
        at += kEscapedNewline.size();
        if (!asNewline) continue;
        out.append(path, from, at - kEscapedNewline.size() - from);
        out.push_back('\n');
        from = at;
    }
    out.append(path, from, std::string_view::npos);
}

unsigned escapesIn(std::string_view path) {
    unsigned count = 0;
    for (std::size_t at = path.find(kEscapedNewline); at != std::string_view::npos && count < kAmbiguousEscapes;
         at = path.find(kEscapedNewline, at + kEscapedNewline.size()))
        ++count;
    return count;
}

}  // namespace

std::string_view decodeMapsPath(std::string_view path, std::string &out) {
    decodeReading(path, 0, out);
    return out;
}

std::string_view decodeMapsPath(std::string_view path, std::string &out, FileId id, const PathCheck &check) {
    const unsigned escapes = escapesIn(path);
    if (escapes > 0)
        for (unsigned literal = 0; literal < (1u << escapes); ++literal) {
            decodeReading(path, literal, out);
            if (check.names(out, id)) return out;
        }
    return decodeMapsPath(path, out);
}

}  // namespace platform::toolhelp
