// Builds compiled resource files and resource data byte by byte, so a test
// can make exactly the damage it wants.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace res_test {

class Bytes {
public:
    Bytes &u8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Bytes &u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
    Bytes &u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
    Bytes &i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    // UTF-16 code units, without the terminating NUL.
    Bytes &units(std::u16string_view text) {
        for (const char16_t c : text) u16(c);
        return *this;
    }
    Bytes &text(std::u16string_view text) { return units(text).u16(0); }
    Bytes &number(std::uint16_t n) { return u16(0xFFFF).u16(n); }
    Bytes &align4() {
        while (bytes_.size() % 4 != 0) u8(0);
        return *this;
    }
    Bytes &append(std::span<const std::uint8_t> more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t> &vector() { return bytes_; }
    operator std::span<const std::uint8_t>() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A type or name: a number, or a text.
using Id = std::variant<std::uint16_t, std::u16string>;

inline void putId(Bytes &b, const Id &id) {
    if (const auto *n = std::get_if<std::uint16_t>(&id))
        b.number(*n);
    else
        b.text(std::get<std::u16string>(id));
}

// One entry of a compiled resource file: header, then data padded to 4.
inline void putEntry(Bytes &file, const Id &type, const Id &name, std::span<const std::uint8_t> data,
                     std::uint16_t language = 0x0409) {
    Bytes header;
    putId(header, type);
    putId(header, name);
    header.align4();
    header.u32(0).u16(0x1030).u16(language).u32(0).u32(0);
    file.u32(static_cast<std::uint32_t>(data.size())).u32(static_cast<std::uint32_t>(8 + header.size()));
    file.append(header).append(data).align4();
}

// The empty entry that opens every 32-bit resource file.
inline Bytes resourceFile() {
    Bytes file;
    putEntry(file, std::uint16_t{0}, std::uint16_t{0}, {}, 0);
    return file;
}

}  // namespace res_test
