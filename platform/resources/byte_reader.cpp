/*
 * Decodes integers, blocks and UTF-16 texts from a byte span, moving one shared offset. The reads
 * check their length through need(), or look for the terminator themselves, and report trouble to
 * fail(). Since a failed read returns an ordinary-looking 0 or empty value, callers must consult
 * ok() before relying on results.
 */
#include "resources/byte_reader.h"

#include <utility>

#include "resources/utf16.h"

namespace platform::resources::detail {

// The reason must not be empty, because ok() judges by the stored text. Moving to the end leaves
// remaining() at 0.
void ByteReader::fail(std::string reason) {
    if (ok()) failure_ = std::move(reason);
    offset_ = bytes_.size();
}

bool ByteReader::need(std::size_t count, const char *what) {
    if (!ok()) return false;
    // Comparing with what remains, rather than adding count to the offset, cannot overflow for a
    // huge count.
    if (count <= remaining()) return true;
    fail(std::string(what) + " at offset " + std::to_string(offset_) + " runs past the end (" +
         std::to_string(bytes_.size()) + " bytes)");
    return false;
}

std::uint8_t ByteReader::u8() {
    if (!need(1, "a byte")) return 0;
    return bytes_[offset_++];
}

std::uint16_t ByteReader::u16() {
    if (!need(2, "a 16-bit value")) return 0;
    const auto value = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
}

std::uint32_t ByteReader::u32() {
    if (!need(4, "a 32-bit value")) return 0;
    std::uint32_t value = 0;
    // Starts from the last byte, the highest: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[offset_ + static_cast<std::size_t>(i)];
    offset_ += 4;
    return value;
}

// The block is a view into the reader's bytes, valid only as long as they are.
std::span<const std::uint8_t> ByteReader::take(std::size_t count) {
    if (!need(count, "a block")) return {};
    const auto block = bytes_.subspan(offset_, count);
    offset_ += count;
    return block;
}

void ByteReader::alignTo4() {
    if (!ok()) return;
    // Padding missing at the very end is no fault: nothing follows it.
    const std::size_t padding = (4 - offset_ % 4) % 4;
    // Offset 6 moves by 2 to 8; offset 8 stays.
    offset_ += padding < remaining() ? padding : remaining();
}

std::string ByteReader::text() {
    if (!ok()) return {};
    std::size_t end = offset_;
    while (end + 1 < bytes_.size() && (bytes_[end] | bytes_[end + 1]) != 0) end += 2;
    // An odd byte left at the end cannot form a terminator, so it fails too.
    if (end + 1 >= bytes_.size()) {
        fail("a text at offset " + std::to_string(offset_) + " has no terminating NUL");
        return {};
    }
    std::string result = utf8FromUtf16(bytes_.subspan(offset_, end - offset_));
    offset_ = end + 2;
    return result;
}

ResourceName ByteReader::nameOrNumber() {
    if (!need(2, "a name")) return ResourceName::number(0);
    if (bytes_[offset_] == 0xFF && bytes_[offset_ + 1] == 0xFF) {
        offset_ += 2;
        return ResourceName::number(u16());
    }
    return ResourceName::text(text());
}

// Nothing returned means either a 0 unit or a failure; ok() tells which.
std::optional<ResourceName> ByteReader::optionalNameOrNumber() {
    if (!need(2, "a name")) return std::nullopt;
    if (bytes_[offset_] == 0 && bytes_[offset_ + 1] == 0) {
        offset_ += 2;
        return std::nullopt;
    }
    return nameOrNumber();
}

}  // namespace platform::resources::detail
