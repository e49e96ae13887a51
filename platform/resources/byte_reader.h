// A cursor over little-endian bytes for the resource parsers.  A read past
// the end, or a failure the parser reports, stops the cursor for good: every
// later read gives 0 and moves nothing, so a parser can read a whole record
// and check once.  The first reason is the one kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "resources/resource_set.h"

namespace platform::resources::detail {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return failure_.empty(); }
    const std::string &failure() const { return failure_; }
    void fail(std::string reason);

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::span<const std::uint8_t> take(std::size_t count);
    void skip(std::size_t count) { take(count); }
    // To the next multiple of 4 from the start of the bytes (not of memory:
    // the parsers' buffers start where the compiler aligned them).
    void alignTo4();

    // A NUL-terminated UTF-16 text, as UTF-8.
    std::string text();
    // A text, or 0xFFFF and a 16-bit number.
    ResourceName nameOrNumber();
    // As nameOrNumber, but a lone 0 unit means none at all.
    std::optional<ResourceName> optionalNameOrNumber();

private:
    bool need(std::size_t count, const char *what);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    std::string failure_;
};

}  // namespace platform::resources::detail
