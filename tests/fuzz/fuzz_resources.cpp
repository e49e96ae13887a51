// libFuzzer entry: any bytes, as a resource file and as each kind of
// resource data on its own.
#include <cstddef>
#include <cstdint>
#include <span>

#include "resources/dib.h"
#include "resources/resource_file.h"

namespace res = platform::resources;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)res::parseDialogTemplate(bytes);
    (void)res::parseMenuTemplate(bytes);
    (void)res::detail::decodeIconBitmap(bytes);
    auto set = res::ResourceSet::parse(bytes);
    if (!set) return 0;
    for (const res::Resource &r : set->all()) {
        if (r.type.matches(res::ResourceName::number(5))) (void)res::parseDialogTemplate(r.data);
        if (r.type.matches(res::ResourceName::number(4))) (void)res::parseMenuTemplate(r.data);
        if (r.type.matches(res::ResourceName::number(14))) (void)res::loadIcon(*set, r.name);
    }
    return 0;
}
