// Decodes every resource of a set that the reader understands; what a
// loader would do with a file, for tests that feed it damaged ones.
#pragma once

#include <cstddef>

#include "resources/resource_file.h"

namespace res_test {

struct Decoded {
    std::size_t dialogs = 0, menus = 0, icons = 0, failures = 0;
};

inline Decoded decodeAll(const platform::resources::ResourceSet &set) {
    namespace res = platform::resources;
    Decoded d;
    for (const res::Resource &r : set.all()) {
        if (!r.type.isNumber()) continue;
        switch (static_cast<res::ResourceType>(std::get<std::uint16_t>(r.type.value))) {
        case res::ResourceType::Dialog:
            (res::parseDialogTemplate(r.data) ? d.dialogs : d.failures)++;
            break;
        case res::ResourceType::Menu:
            (res::parseMenuTemplate(r.data) ? d.menus : d.failures)++;
            break;
        case res::ResourceType::GroupIcon:
            (res::loadIcon(set, r.name) ? d.icons : d.failures)++;
            break;
        default:
            break;
        }
    }
    return d;
}

}  // namespace res_test
