#pragma once
// Drives the real main window in a temporary home, with every modal thing
// answered by a script.
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

namespace tavorin::testing {

class TempHome {
public:
    TempHome();
    // Native path ending with "/".
    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& relative) const { return dir_ + relative; }
    // Writes a Tavorin.INI naming a download list (created with the given
    // bytes), so that start-up shows no message and no settings dialog.
    std::string PrepareDownloadList(const std::string& bytes = std::string());

private:
    QTemporaryDir tmp_;
    std::string dir_;
};

// A started main window in a temporary home. The window is created when
// Start() is called, so a test can prepare files and the script first.
class FormFixture {
public:
    FormFixture();
    ~FormFixture();
    app::MainWindow& Start();
    app::MainWindow& Form() { return *form_; }
    // Closes the window as its close box does (close query, then close).
    void Close();
    // Closes the window and starts a new one on the same home, as a restart.
    app::MainWindow& Restart();
    // Puts text (UTF-8 source literal) on the clipboard and presses 検索.
    void Search(const QString& clipboardText);

    TempHome home;
    platform::ScopedScriptedDialogs dialogs;
    // Start() gives the window the tests' size (930 x 570); false leaves it
    // where and as large as the window placed itself.
    bool sizeOnStart = true;

private:
    std::unique_ptr<app::MainWindow> form_;
};

}  // namespace tavorin::testing
