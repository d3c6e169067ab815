#pragma once
#include <string_view>

// A test of a file name (CP932 bytes) that a layer above may supply in place
// of the word rule: the result filter and the history search call it from
// several threads at once, so Matches must be safe to call concurrently.
namespace tavorin::text {

class NameRule {
public:
    virtual ~NameRule() = default;
    virtual bool Matches(std::string_view fileName) const = 0;
};

}  // namespace tavorin::text
