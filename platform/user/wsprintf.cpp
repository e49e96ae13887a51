// wsprintf: USER's formatter, with its small set of conversions.
//
//   %[-][#][0][width][.precision][l]type   type: d i u x X c s
//
// Without `l` an integer argument is a 16-bit int, as in the 16-bit
// interface: only its low word counts (%d and %i read it signed).  With `l`
// it is a LONG or DWORD.  A precision gives the fewest digits of a number
// and the most bytes of a text.  Output stops at 1,024 bytes, the NUL
// included, as USER's does; a NULL text prints as "(null)".

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

constexpr std::size_t kOutputLimit = 1024;  // bytes, the NUL included

// Appends to a buffer of kOutputLimit bytes, dropping what does not fit.
class Output {
public:
    explicit Output(char *buffer) : start_(buffer), next_(buffer), end_(buffer + kOutputLimit - 1) {}

    void put(char c) {
        if (next_ < end_) *next_++ = c;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    void put(const char *text, std::size_t length) {
        const std::size_t n = std::min(length, room());
        if (n == 0) return;  // an empty sign or prefix: no call
        std::memcpy(next_, text, n);
        next_ += n;
    }
    void repeat(char c, std::size_t count) {
        // Most counts are 0 or a few: no call for them.
        for (std::size_t n = std::min(count, room()); n > 0; --n) *next_++ = c;
    }
    int finish() {
        *next_ = '\0';
        return static_cast<int>(next_ - start_);
    }

private:
    std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }

    char *start_;
    char *next_;
    char *end_;  // where the NUL goes when the buffer is full
};

struct Spec {
    bool left = false;
    bool alternate = false;
    bool zeroPad = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    bool isLong = false;
};

std::size_t readNumber(const char *&format) {
    std::size_t value = 0;
    while (*format >= '0' && *format <= '9') {
        if (value < kOutputLimit) value = value * 10 + static_cast<std::size_t>(*format - '0');
        ++format;
    }
    return value;
}

// What one conversion shows: a sign or prefix, zeros, then the body.
struct Field {
    std::string_view prefix;
    std::size_t zeros = 0;
    std::string_view body;
    bool zeroable = false;  // whether the '0' flag may pad it
};

// The field padded to the width: blanks before (or after, with '-'), or more
// zeros between the sign or prefix and the digits.
void putPadded(Output &out, const Spec &spec, const Field &field) {
    const std::size_t length = field.prefix.size() + field.zeros + field.body.size();
    const std::size_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        out.put(field.prefix);
        out.repeat('0', field.zeros);
        out.put(field.body);
        out.repeat(' ', pad);
    } else if (spec.zeroPad && field.zeroable) {
        out.put(field.prefix);
        out.repeat('0', pad + field.zeros);
        out.put(field.body);
    } else {
        out.repeat(' ', pad);
        out.put(field.prefix);
        out.repeat('0', field.zeros);
        out.put(field.body);
    }
}

// A number's field, its digits written backwards from `end`.  The bases are
// constants so that the compiler divides by multiplying.
Field numberField(const Spec &spec, std::uint32_t magnitude, bool negative, unsigned base, bool upper, char *end) {
    char *first = end;
    if (base == 10) {
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    } else {
        const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            *--first = digits[magnitude % 16];
            magnitude /= 16;
        } while (magnitude != 0);
    }
    Field field;
    field.body = std::string_view(first, static_cast<std::size_t>(end - first));
    // A precision is the fewest digits; zero padding then gives way to it.
    const std::size_t wanted = spec.hasPrecision ? spec.precision : 1;
    field.zeros = wanted > field.body.size() ? wanted - field.body.size() : 0;
    field.zeroable = !spec.hasPrecision;
    if (negative) field.prefix = "-";
    if (spec.alternate && base == 16) field.prefix = upper ? "0X" : "0x";
    return field;
}

}  // namespace

extern "C" int CDECL wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...) {
    Output out(lpszOut);
    if (lpszFormat == nullptr) return out.finish();
    std::va_list args;
    va_start(args, lpszFormat);
    char digits[16];  // a number's digits, written from the end (4294967295 at most), or a %c's character
    for (const char *p = lpszFormat; *p != '\0';) {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        const char *conversion = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '#')
                spec.alternate = true;
            else if (*p == '0')
                spec.zeroPad = true;
            else
                break;
        }
        spec.width = readNumber(p);
        if (*p == '.') {
            ++p;
            spec.hasPrecision = true;
            spec.precision = readNumber(p);
        }
        if (*p == 'l' || *p == 'L') {
            spec.isLong = true;
            ++p;
        }
        Field field;
        switch (*p) {
        case 'd':
        case 'i': {
            const std::int32_t value =
                spec.isLong ? va_arg(args, LONG) : static_cast<std::int16_t>(va_arg(args, int));
            const std::uint32_t magnitude =
                value < 0 ? std::uint32_t{0} - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
            field = numberField(spec, magnitude, value < 0, 10, false, std::end(digits));
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const std::uint32_t value =
                spec.isLong ? va_arg(args, DWORD) : static_cast<std::uint16_t>(va_arg(args, unsigned));
            field = numberField(spec, value, false, *p == 'u' ? 10 : 16, *p == 'X', std::end(digits));
            break;
        }
        case 'c':
            digits[0] = static_cast<char>(va_arg(args, int));
            field.body = std::string_view(digits, 1);
            break;
        case 's': {
            const char *text = va_arg(args, const char *);
            if (text == nullptr) text = "(null)";
            field.body = std::string_view(text, spec.hasPrecision ? strnlen(text, spec.precision) : std::strlen(text));
            break;
        }
        case '\0':
            // A '%' that ends the format: shown as written.
            out.put(std::string_view(conversion, static_cast<std::size_t>(p - conversion)));
            continue;
        default:
            // "%%" and conversions USER does not know: the character itself.
            out.put(*p++);
            continue;
        }
        putPadded(out, spec, field);
        ++p;
    }
    va_end(args);
    return out.finish();
}
