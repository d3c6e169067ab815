/*
 * Turns test calls into look-ups by object name in the live window, and hands back what it shows
 * as UTF-8 strings. Each call goes through window() again and keeps no control pointer. Grid and
 * pane text is CP932 and needs decoding, while tab captions and the status message are already
 * QStrings.
 */
#include "WindowDriver.h"

#include <QStatusBar>

#include "platform/Clipboard.h"
#include "platform/Cp932Codec.h"

namespace tavorin::testing {

namespace {

// Appends n as plain decimal, so ("actTrip", 3) looks up "actTrip3"; a number with no such action
// throws from find().
QAction* Numbered(const WindowDriver& driver, const char* stem, int n)
{
    return driver.action(QString::fromLatin1(stem) + QString::number(n));
}

}  // namespace

QAction* WindowDriver::columnAction(int column) const
{
    return Numbered(*this, "actColumn", column);
}

// The names count from 1: item 0 is "actSort1".
QAction* WindowDriver::sortAction(int item) const { return Numbered(*this, "actSort", item + 1); }

QAction* WindowDriver::tripAction(int slot) const { return Numbered(*this, "actTrip", slot); }

QToolButton* WindowDriver::meterLamp(int index) const
{
    return find<QToolButton>(QStringLiteral("meterLamp%1").arg(index + 1));
}

void WindowDriver::search(const QString& clipboardText)
{
    // The click runs its directly connected slots before returning, so the clipboard must be
    // filled first.
    platform::SetClipboardText(clipboardText);
    pressSearch();
}

std::string WindowDriver::cell(const StringGrid* grid, int col, int row)
{
    return platform::FromCp932(grid->Cell(col, row)).toStdString();
}

std::vector<std::string> WindowDriver::column(const StringGrid* grid, int col)
{
    std::vector<std::string> cells;
    // Row 0 is the header; a grid with only that row gives an empty vector.
    for (int r = 1; r < grid->RowCount(); ++r) cells.push_back(cell(grid, col, r));
    return cells;
}

std::string WindowDriver::postText() const
{
    return platform::FromCp932(postPane()->Text()).toStdString();
}

std::string WindowDriver::answerText() const
{
    return platform::FromCp932(answerPane()->Text()).toStdString();
}

std::string WindowDriver::tabCaption(QWidget* page) const
{
    // A page that is not in the tab widget has index -1, which gives an empty caption, not an
    // exception.
    return gridTabs()->tabText(gridTabs()->indexOf(page)).toStdString();
}

std::string WindowDriver::statusLine() const
{
    return find<QStatusBar>("statusBar")->currentMessage().toStdString();
}

// The window's state behind its controls: the driver is the window's friend
// for these alone.
settings::Settings* WindowDriver::SettingsHandle::get() const
{
    return driver_.window().settings.get();
}

// A reference to the window's own flag, so assigning to the result changes the window.
bool& WindowDriver::updating() const { return window().updating; }

view::PostViewer* WindowDriver::postViewer() const { return window().postViewer.get(); }

view::ResultView* WindowDriver::resultView() const { return window().resultView.get(); }

view::WarningNotes* WindowDriver::warningNotes() const { return window().warningNotes.get(); }

history::MemoryNotes* WindowDriver::memoryNotes() const { return window().memoryNotes.get(); }

app::ImportCommands* WindowDriver::imports() const { return window().imports.get(); }

}  // namespace tavorin::testing
