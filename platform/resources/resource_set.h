// The resources of a compiled resource file (the .res that the resource
// compiler writes), found by type and by number or name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "support/result.h"

namespace platform::resources {

using platform::Failure;
using platform::Result;

// Resource types by number, as the compiled file numbers them.
enum class ResourceType : std::uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    GroupCursor = 12,
    GroupIcon = 14,
    Version = 16,
};

// A resource's name or type: a 16-bit number or a text (names compare
// without regard to case).
struct ResourceName {
    std::variant<std::uint16_t, std::string> value;

    static ResourceName number(std::uint16_t n) { return {n}; }
    static ResourceName text(std::string s) { return {std::move(s)}; }
    bool isNumber() const { return std::holds_alternative<std::uint16_t>(value); }
    bool matches(const ResourceName &other) const;  // numbers equal, or texts equal ignoring case
};

// Turns the LPCSTR of the API (MAKEINTRESOURCE or a text) into a name.  A
// text "#123" names number 123, as the API allows.
ResourceName resourceNameFrom(const char *nameOrNumber);

struct Resource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::span<const std::uint8_t> data;  // points into the file's bytes
};

// The resources of one compiled file.  The bytes must outlive the set.
class ResourceSet {
public:
    static Result<ResourceSet> parse(std::span<const std::uint8_t> bytes);

    // The first resource of that type and name, in any language.
    const Resource *find(const ResourceName &type, const ResourceName &name) const;
    const Resource *find(ResourceType type, const ResourceName &name) const;
    const std::vector<Resource> &all() const { return resources_; }

private:
    std::vector<Resource> resources_;
};

}  // namespace platform::resources
