#pragma once
#include <stdexcept>
#include <string>

namespace tavorin::base {

// The one exception type of the program. Its message names the file or value
// and the reason, in Japanese, ready to be shown to the user as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
};

// "ファイルを開けません: PATH (REASON)" with REASON from errno.
[[noreturn]] void ThrowFileError(const char* whatUtf8, const std::string& path, int err);

}  // namespace tavorin::base
