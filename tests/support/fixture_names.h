// Names for a test's own files that no other process on the machine uses at
// the same time, short enough to survive the module name's nine-byte cut:
// two suites run at once (two clones, a build and its sanitizer builds)
// then never show each other's files under one name.
#pragma once

#include <unistd.h>

#include <string>

namespace testing_support {

// This process's id in five base-36 characters (ids stay below 2^22, 36^5
// is past 2^25): unique among the processes that run at once.
inline std::string processTag() {
    constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned long id = static_cast<unsigned long>(::getpid());
    std::string tag(5, '0');
    for (std::size_t i = tag.size(); i-- > 0; id /= 36) tag[i] = digits[id % 36];
    return tag;
}

}  // namespace testing_support
