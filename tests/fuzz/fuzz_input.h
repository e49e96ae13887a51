// Takes a fuzzer's bytes apart into small values; past the end every read
// gives zero, so any input is a whole program of operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzzing {

class FuzzInput {
public:
    explicit FuzzInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }

    std::uint8_t byte() { return done() ? 0 : bytes_[at_++]; }

    std::uint16_t word() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }

    std::uint32_t dword() {
        const std::uint32_t low = word();
        return low | (static_cast<std::uint32_t>(word()) << 16);
    }

    // A text of up to `maxLength` characters from `alphabet`.
    std::string text(std::string_view alphabet, std::size_t maxLength) {
        const std::size_t length = byte() % (maxLength + 1);
        std::string result;
        for (std::size_t i = 0; i < length; ++i) result += alphabet[byte() % alphabet.size()];
        return result;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace fuzzing
