// UTF-16LE, as the compiled resource file stores its texts, to UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::resources::detail {

// `units` holds 2 bytes per code unit.  A lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::span<const std::uint8_t> units);

}  // namespace platform::resources::detail
