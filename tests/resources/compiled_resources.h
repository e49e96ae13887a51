// The program's compiled resource file, as the module image embeds it.
#pragma once

#include <cstdint>
#include <span>

#include "resources/resource_file.h"
#include "startup/module_image.h"

namespace tarvelin_test {

inline std::span<const std::uint8_t> moduleResources() {
    return {moduleResourcesBegin, static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin)};
}

// Parsed once, on first use. Every caller gets the same set, so pointers found in it can be
// compared across calls. If parsing fails the set is empty, and lookups find nothing.
inline const platform::resources::ResourceSet &compiledResources() {
    static const platform::resources::ResourceSet set = [] {
        auto parsed = platform::resources::ResourceSet::parse(moduleResources());
        return parsed ? std::move(parsed).value() : platform::resources::ResourceSet{};
    }();
    return set;
}

}  // namespace tarvelin_test
