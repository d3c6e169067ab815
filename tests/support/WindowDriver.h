#pragma once
// Works the real main window as a user does: the operations most window
// tests share, and for the rarer controls a typed look-up by object name
// (the object names are the window's own member names).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "support/FormFixture.h"

namespace tavorin::app {
class ImportCommands;
}
namespace tavorin::history {
class MemoryNotes;
}
namespace tavorin::view {
class PostViewer;
class ResultView;
class WarningNotes;
}  // namespace tavorin::view

namespace tavorin::testing {

class WindowDriver {
public:
    // Drives the fixture's window, also after a restart.
    explicit WindowDriver(FormFixture& fixture) : settings(*this), fixture_(&fixture) {}
    // Drives a window of the caller's own (the benchmarks').
    explicit WindowDriver(app::MainWindow& window) : settings(*this), window_(&window) {}

    app::MainWindow& window() const { return fixture_ != nullptr ? fixture_->Form() : *window_; }

    // ---- look-up by object name -------------------------------------------
    // The control or action of that object name; a missing one ends the test.
    template <class T>
    T* find(const QString& objectName) const
    {
        T* found = window().findChild<T*>(objectName);
        if (found == nullptr)
            throw std::logic_error("no such control: " + objectName.toStdString());
        return found;
    }
    template <class T>
    T* find(const char* objectName) const
    {
        return find<T>(QString::fromLatin1(objectName));
    }
    QAction* action(const QString& objectName) const { return find<QAction>(objectName); }
    QAction* action(const char* objectName) const { return find<QAction>(objectName); }
    // The items of the numbered menus by their index there: 表示 (0 to 5),
    // ソート (0 to 4, named from 1) and the registered trips (0 to 9).
    QAction* columnAction(int column) const;
    QAction* sortAction(int item) const;
    QAction* tripAction(int slot) const;
    QToolButton* meterLamp(int index) const;  // 0 to 4

    // ---- operations ---------------------------------------------------------
    void press(const char* buttonName) { find<QAbstractButton>(buttonName)->click(); }
    void trigger(const char* actionName) { action(actionName)->trigger(); }
    // Puts text on the clipboard and presses 検索.
    void search(const QString& clipboardText);
    void pressSearch() { press("searchButton"); }
    void pressFilter() { press("filterButton"); }
    // Types into the keyword box (its edit text), without pressing 絞込み.
    void setKeyword(const QString& text) { keywordBox()->setEditText(text); }
    QString keyword() const { return keywordBox()->currentText(); }
    // The keyword typed and 絞込み pressed.
    void filter(const QString& text)
    {
        setKeyword(text);
        pressFilter();
    }

    // ---- the controls most tests read -------------------------------------
    QComboBox* keywordBox() const { return find<QComboBox>(QStringLiteral("keywordBox")); }
    QComboBox* tripBox() const { return find<QComboBox>(QStringLiteral("tripBox")); }
    QPushButton* searchButton() const { return find<QPushButton>(QStringLiteral("searchButton")); }
    QPushButton* filterButton() const { return find<QPushButton>(QStringLiteral("filterButton")); }
    QTabWidget* gridTabs() const { return find<QTabWidget>(QStringLiteral("gridTabs")); }
    QWidget* winnyPage() const { return find<QWidget>(QStringLiteral("winnyPage")); }
    QWidget* sharePage() const { return find<QWidget>(QStringLiteral("sharePage")); }
    StringGrid* winnyGrid() const { return find<StringGrid>(QStringLiteral("winnyGrid")); }
    StringGrid* shareGrid() const { return find<StringGrid>(QStringLiteral("shareGrid")); }
    RichPane* postPane() const { return find<RichPane>(QStringLiteral("postPane")); }
    RichPane* answerPane() const { return find<RichPane>(QStringLiteral("answerPane")); }

    // ---- what the grids and panes show, in UTF-8 ---------------------------
    // A cell, and one column of the data rows (the header row left out).
    static std::string cell(const StringGrid* grid, int col, int row);
    static std::vector<std::string> column(const StringGrid* grid, int col);
    std::string postText() const;
    std::string answerText() const;
    // The caption of a grid's tab.
    std::string tabCaption(QWidget* page) const;
    // The status bar's line (UTF-8).
    std::string statusLine() const;

    // ---- the window's state behind the controls ----------------------------
    // The settings as the window holds them: form.settings->liveFilter. A
    // handle rather than a pointer so that it follows a restart.
    class SettingsHandle {
    public:
        explicit SettingsHandle(const WindowDriver& driver) : driver_(driver) {}
        settings::Settings* operator->() const { return get(); }
        settings::Settings& operator*() const { return *get(); }
        settings::Settings* get() const;

    private:
        const WindowDriver& driver_;
    };
    const SettingsHandle settings;
    // After changing the settings as the dialog does.
    void settingsChanged() { window().settingsChanged(); }
    tavorin::base::StringList& resultLines() const { return window().resultLines; }
    std::string tempDir() const { return window().tempDir(); }
    // Set while the grids are rebuilt (a test sets it to hold the layout).
    bool& updating() const;

    // The subsystems, for what only they can tell (their counters, a
    // pending timer, a tip). These reach past the controls.
    tavorin::view::PostViewer* postViewer() const;
    tavorin::view::ResultView* resultView() const;
    tavorin::view::WarningNotes* warningNotes() const;
    tavorin::history::MemoryNotes* memoryNotes() const;
    tavorin::app::ImportCommands* imports() const;

private:
    FormFixture* fixture_ = nullptr;
    app::MainWindow* window_ = nullptr;
};

// The base of the window tests: a temporary home, the scripted dialogs and
// the driver. Start() prepares the home with a download list (so that
// start-up asks nothing) and starts the window; a test that needs other
// files first writes them before it.
class WindowTest : public ::testing::Test {
protected:
    WindowDriver& Start(const std::string& downloadList = std::string())
    {
        f.home.PrepareDownloadList(downloadList);
        return StartAsIs();
    }
    // Starts the window on the home as it is.
    WindowDriver& StartAsIs()
    {
        f.Start();
        return form;
    }
    WindowDriver& Restart()
    {
        f.Restart();
        return form;
    }

    FormFixture f;
    WindowDriver form{f};
};

}  // namespace tavorin::testing
