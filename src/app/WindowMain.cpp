// The window's program: the window, or the batch mode, or a word about
// either. On Linux the launcher (cli/LauncherMain.cpp) starts it for
// everything but the scan; run by itself it still does all of it. On
// Windows it is the one program, tavorin.exe.
#ifdef _WIN32
#include "base/WindowsApi.h"
#endif

#include <QApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/HomeLock.h"
#include "app/MainWindow.h"
#include "cli/Arguments.h"
#include "cli/BatchEntry.h"
#include "cli/BatchScan.h"
#include "cli/HistoryCommand.h"
#include "cli/ThreadText.h"
#include "platform/AppDir.h"
#include "platform/Fonts.h"
#include "platform/Translations.h"

namespace {

using tavorin::cli::Command;
using tavorin::cli::Mode;
using tavorin::cli::ParseArguments;

void PrintHelp()
{
    std::cout << "Tavorin " TAVORIN_VERSION
                 " - finds Winny hashes in 2channel hash threads.\n"
                 "２ちゃんのWinnyハッシュスレからハッシュを検索します。\n"
                 "\n"
                 "Usage / 使い方:\n"
                 "  tavorin [" TAVORIN_HOME_OPTION
                 " DIR]\n"
                 "      Opens the window. Copy a hash thread and press 検索.\n"
                 "      ウィンドウを開きます。スレをコピーして「検索」を押して下さい。\n"
              << tavorin::cli::BatchScanUsage() << tavorin::cli::ThreadTextUsage()
              << tavorin::cli::HistoryCommandUsage()
              << "\n"
                 "Options / オプション:\n"
                 "  " TAVORIN_HOME_OPTION
                 " DIR   keep settings, histories and captures in DIR\n"
                 "               (default: the program's directory when writable,\n"
#ifdef _WIN32
                 "               otherwise %APPDATA%\\Tavorin\\)\n"
#else
                 "               otherwise $XDG_DATA_HOME/Tavorin/)\n"
#endif
                 "               設定・履歴・取り込みファイルを DIR に置きます\n"
                 "  --version    print the version / バージョンを表示\n"
                 "  --help       print this help / このヘルプを表示\n";
}

std::vector<std::string> ArgumentsOf(const QStringList& arguments)
{
    std::vector<std::string> args;
    for (const QString& arg : arguments) args.push_back(arg.toStdString());
    return args;
}

// The program's directory, or empty after saying on stderr why there is none
// (an unusable home option): starting on other files would be worse.
std::string AppDirOrNothing(const std::vector<std::string>& raw)
{
    try {
        tavorin::platform::RefuseUnreadableHome(raw);
        QStringList arguments;
#ifdef _WIN32
        // UTF-8 from the wide command line, whatever the ANSI code page.
        for (const std::string& arg : raw) arguments << QString::fromStdString(arg);
#else
        for (const std::string& arg : raw) arguments << QString::fromLocal8Bit(arg);
#endif
        return tavorin::platform::ResolveAppDir(arguments);
    } catch (const std::exception& e) {
        std::cerr << "tavorin: " << e.what() << "\n";
        return std::string();
    }
}

// Help, the version and the commands without a window; -1 for anything else.
// appDir is needed by the commands only.
int RunCommand(const Command& command, const std::string& appDir)
{
    switch (command.mode) {
        case Mode::Help:
            PrintHelp();
            return 0;
        case Mode::Version:
            std::cout << "Tavorin " TAVORIN_VERSION "\n";
            return 0;
        case Mode::Scan:
            std::ios::sync_with_stdio(false);
            return tavorin::cli::RunBatchScan(appDir, command.scanArgs, std::cout, std::cerr);
        case Mode::Text:
            std::ios::sync_with_stdio(false);
            return tavorin::cli::RunThreadText(appDir, command.scanArgs, std::cout, std::cerr);
        case Mode::History:
            return tavorin::cli::RunHistoryCommand(appDir, command.scanArgs, std::cout, std::cerr);
        default:
            return -1;
    }
}

// tavorin.exe is a console program, so that a command prompt waits for its
// commands; started from Explorer, Windows gives it a console window of its
// own, which the window closes at once. A console shared with a command
// prompt stays.
void LetGoOfOwnConsole()
{
#ifdef _WIN32
    DWORD processes[2];
    if (GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1) FreeConsole();
#endif
}

int RefuseArgument(const std::string& argument)
{
    std::cerr << "tavorin: 不明な引数です / unknown argument: " << argument
              << "\n(tavorin --help)\n";
    return 2;
}

}  // namespace

// Under TAVORIN_STARTUP_TIME the window's first paint prints the time
// since main began and ends the program: the start-up benchmark's probe.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(std::chrono::steady_clock::time_point start) : start_(start) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const std::chrono::duration<double, std::milli> shown =
                std::chrono::steady_clock::now() - start_;
            std::printf("shown %.1f ms after main\n", shown.count());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    std::chrono::steady_clock::time_point start_;
    bool done_ = false;
};

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    // Help, version and the batch mode need no display, so they are decided
    // before any GUI object exists.
    const std::vector<std::string> args = tavorin::cli::ProgramArguments(argc, argv);
    const Command early = ParseArguments(args);
#ifdef _WIN32
    // No launcher on Windows: the scan and the text command run here as it
    // runs them elsewhere, before anything of Qt, with the same output.
    if (const std::optional<int> code = tavorin::cli::RunBatchCommand(early, args)) return *code;
#endif
    if (early.mode == Mode::Help || early.mode == Mode::Version) return RunCommand(early, {});
    // Qt's own options have one dash; anything else that is not ours is
    // refused before a display is needed to say so.
    if (early.mode == Mode::Wrong && (early.wrong.rfind("--", 0) == 0 || early.wrong[0] != '-'))
        return RefuseArgument(early.wrong);
    // Where the files are is settled first, from the raw arguments, so that
    // an unusable home option is said on stderr with or without a display.
    const std::string appDir = AppDirOrNothing(args);
    if (appDir.empty()) return 2;
    if (const int code = RunCommand(early, appDir); code >= 0) return code;
    // Before Qt's start, which takes a while: the console Explorer opened
    // is seen as briefly as can be.
    if (early.mode == Mode::Window) LetGoOfOwnConsole();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavorin"));
    QApplication::setDesktopFileName(QStringLiteral("tavorin"));
    // Message boxes and file dialogs take the window's Japanese font too.
    QApplication::setFont(tavorin::platform::PGothicFont(12));
    // Qt's own dialogs and menus (file dialogs, "Copy / Select All") in the
    // window's language; without the translation they stay English.
    tavorin::platform::InstallQtTranslation();
    // Without Qt's options ("-platform offscreen --version") the rest may
    // still be one of our commands.
    const Command command = ParseArguments(ArgumentsOf(QApplication::arguments()));
    if (const int code = RunCommand(command, appDir); code >= 0) return code;
    if (command.mode != Mode::Window) return RefuseArgument(command.wrong);
    LetGoOfOwnConsole();  // started with Qt's options only

    // A second copy on the same home says so and leaves every file alone.
    const std::unique_ptr<tavorin::app::MainWindow> window = tavorin::app::OpenMainWindow(appDir);
    if (!window) return 1;
    FirstPaintProbe probe(start);
    if (std::getenv("TAVORIN_STARTUP_TIME")) app.installEventFilter(&probe);
    window->show();
    return app.exec();
}
