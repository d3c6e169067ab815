/*
 * Picks the folder the program keeps its files in and creates it when missing. A home option
 * decides first; without one, the executable's folder and whether it is writable go into the
 * choice. Home values in raw arguments are checked separately as bytes, since a QString no longer
 * shows which bytes were bad.
 */
#include "platform/AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/ProgramDir.h"
#include "base/Utf8Path.h"
#include "platform/Cp932Codec.h"

namespace tavorin::platform {
namespace {

std::string ExecutableDir()
{
    // applicationDirPath needs an application object, so without one the base version answers.
    if (QCoreApplication::instance() != nullptr) {
        return NativePathFromQString(QCoreApplication::applicationDirPath());
    }
    return base::ExecutableDir();
}

void EnsureDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(base::PathFromUtf8(dir), ec);
    // The outcome decides, not ec: an error is ignored if the directory is there, and ENOTDIR is
    // reported when ec holds none.
    if (!base::DirectoryExists(dir)) {
        base::ThrowFileError("ディレクトリを作成できません", dir, ec ? ec.value() : ENOTDIR);
    }
}

}  // namespace

std::optional<QString> HomeArgument(const QStringList& arguments)
{
    std::vector<std::string> args;
    for (const QString& arg : arguments) args.push_back(arg.toStdString());
    const std::optional<std::string> dir = base::HomeOptionValue(args);
    if (!dir) return std::nullopt;
    return QString::fromStdString(*dir);
}

namespace {

bool IsUtf8(std::string_view bytes)
{
    // Decoding replaces bad bytes with U+FFFD, so encoding again gives different bytes.
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// The bytes with every one that is not part of a UTF-8 character written
// as \xNN, so that a message naming them still reads.
std::string Escaped(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t k = 0; k < bytes.size();) {
        std::size_t len = 0;
        // Takes the shortest valid run of 1 to 4 bytes: E3 81 82 fails at 1 and 2 and passes at 3,
        // while a lone 83 never passes and becomes \x83.
        for (std::size_t n = 1; n <= 4 && k + n <= bytes.size() && len == 0; ++n)
            if (IsUtf8(bytes.substr(k, n))) len = n;
        if (len != 0) {
            out.append(bytes.substr(k, len));
            k += len;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[k++]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace

void RefuseUnreadableHome(const std::vector<std::string>& rawArguments)
{
    // Each value is checked, even one that a later option overrides.
    for (const std::string& value : base::HomeOptionValues(rawArguments)) {
        if (!IsUtf8(value))
            throw base::Error(
                std::string(base::kHomeOption) +
                " のフォルダ名を読めません (UTF-8 ではないバイトがあります): " + Escaped(value));
    }
}

std::string ResolveAppDir(const QStringList& arguments)
{
    std::optional<std::string> homeArg;
    if (const std::optional<QString> given = HomeArgument(arguments)) {
        // A relative DIR is resolved against the current directory here, so later directory
        // changes cannot move it.
        homeArg = NativePathFromQString(QDir::cleanPath(QDir(*given).absolutePath()));
    }
    const std::string exeDir = homeArg ? std::string() : ExecutableDir();
    const std::string dir =
        base::ChooseSystemAppDir(homeArg, exeDir, !homeArg && base::IsWritableDir(exeDir));
    EnsureDirectory(dir);
    return dir;
}

}  // namespace tavorin::platform
