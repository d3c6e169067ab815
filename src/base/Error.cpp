#include "base/Error.h"

#include <system_error>

namespace tavorin::base {

void ThrowFileError(const char* whatUtf8, const std::string& path, int err)
{
    // The reason comes from the C library, as the user's other tools show it.
    throw Error(std::string(whatUtf8) + ": " + path + " (" + std::generic_category().message(err) +
                ")");
}

}  // namespace tavorin::base
