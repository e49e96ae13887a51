/*
 * Walks the stat line field by field after the last ')', converting the three fields it keeps and
 * stepping over the rest; a missing field or a malformed number gives up the whole line.
 */
#include "toolhelp/task_stat.h"

#include <charconv>

namespace platform::toolhelp {

namespace {

// The next field, up to a blank or the line's end; false when there is none.
bool nextField(std::string_view &rest, std::string_view &field) {
    // The blank after a field is left for the next call to take, so two blanks in a row read as an
    // empty field and fail.
    if (rest.empty() || rest.front() != ' ') return false;
    rest.remove_prefix(1);
    const std::size_t end = rest.find_first_of(" \n");
    field = rest.substr(0, end);
    rest.remove_prefix(field.size());
    return !field.empty();
}

template <typename Number>
bool number(std::string_view field, Number &value) {
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the field: 12x stops at the x and is refused.
    return error == std::errc{} && stop == field.data() + field.size();
}

}  // namespace

std::optional<TaskStat> parseTaskStat(std::string_view text) {
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1), field;
    TaskStat stat;
    for (int index = 3; index <= 22; ++index) {
        if (!nextField(rest, field)) return std::nullopt;
        if (index == 4 && !number(field, stat.parent)) return std::nullopt;
        if (index == 9 && !number(field, stat.flags)) return std::nullopt;
        if (index == 22 && !number(field, stat.startTime)) return std::nullopt;
    }
    return stat;
}

}  // namespace platform::toolhelp
