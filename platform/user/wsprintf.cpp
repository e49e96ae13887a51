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

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kOutputLimit = 1024;  // bytes, the NUL included

// Appends to a buffer of kOutputLimit bytes, dropping what does not fit.
class Output {
public:
    explicit Output(char *buffer) : buffer_(buffer) {}

    void put(char c) {
        if (length_ + 1 < kOutputLimit) buffer_[length_++] = c;
    }
    void put(std::string_view text) {
        const std::size_t room = kOutputLimit - 1 - length_;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + length_, text.data(), n);
        length_ += n;
    }
    void repeat(char c, std::size_t count) {
        while (count-- > 0) put(c);
    }
    int finish() {
        buffer_[length_] = '\0';
        return static_cast<int>(length_);
    }

private:
    char *buffer_;
    std::size_t length_ = 0;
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

// `body` padded to the width: blanks before (or after, with '-'), or zeros
// between the sign or prefix and the digits.
void putPadded(Output &out, const Spec &spec, std::string_view prefix, std::string_view body, bool zeroable) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        out.put(prefix);
        out.put(body);
        out.repeat(' ', pad);
    } else if (spec.zeroPad && zeroable) {
        out.put(prefix);
        out.repeat('0', pad);
        out.put(body);
    } else {
        out.repeat(' ', pad);
        out.put(prefix);
        out.put(body);
    }
}

void putNumber(Output &out, const Spec &spec, std::uint32_t magnitude, bool negative, unsigned base, bool upper) {
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[kOutputLimit];
    std::size_t start = sizeof text;
    do {
        text[--start] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    // A precision is the fewest digits; zero padding then gives way to it.
    const std::size_t wanted = spec.hasPrecision ? spec.precision : 1;
    while (sizeof text - start < wanted && start > 0) text[--start] = '0';
    std::string_view prefix = negative ? "-" : "";
    if (spec.alternate && base == 16) prefix = upper ? "0X" : "0x";
    putPadded(out, spec, prefix, std::string_view(text + start, sizeof text - start), !spec.hasPrecision);
}

}  // namespace

extern "C" int CDECL wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...) {
    Output out(lpszOut);
    if (lpszFormat == nullptr) return out.finish();
    std::va_list args;
    va_start(args, lpszFormat);
    for (const char *p = lpszFormat; *p != '\0';) {
        if (*p != '%') {
            const char *run = p;
            while (*p != '\0' && *p != '%') ++p;
            out.put(std::string_view(run, static_cast<std::size_t>(p - run)));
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
        switch (*p) {
        case 'd':
        case 'i': {
            const std::int32_t value =
                spec.isLong ? va_arg(args, LONG) : static_cast<std::int16_t>(va_arg(args, int));
            const std::uint32_t magnitude =
                value < 0 ? std::uint32_t{0} - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
            putNumber(out, spec, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const std::uint32_t value =
                spec.isLong ? va_arg(args, DWORD) : static_cast<std::uint16_t>(va_arg(args, unsigned));
            putNumber(out, spec, value, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            putPadded(out, spec, "", std::string_view(&c, 1), false);
            break;
        }
        case 's': {
            const char *text = va_arg(args, const char *);
            if (text == nullptr) text = "(null)";
            const std::size_t length = spec.hasPrecision ? strnlen(text, spec.precision) : std::strlen(text);
            putPadded(out, spec, "", std::string_view(text, length), false);
            break;
        }
        case '\0':
            // A '%' that ends the format: shown as written.
            out.put(std::string_view(conversion, static_cast<std::size_t>(p - conversion)));
            continue;
        default:
            // "%%" and conversions USER does not know: the character itself.
            out.put(*p);
            break;
        }
        ++p;
    }
    va_end(args);
    return out.finish();
}
