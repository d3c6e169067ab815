// The main window's handlers of the result view and the post viewer: each
// hands the work to its subsystem.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

#include "app/MainWindow.h"
#include "history/MemoryNotes.h"
#include "platform/ComboItems.h"
#include "platform/Cp932Codec.h"
#include "platform/Keys.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "text/TextFields.h"
#include "view/PostViewer.h"
#include "view/ResultView.h"
namespace tavorin::app {

namespace p = tavorin::platform;

bool MainWindow::scanCapture(const std::string& name, int lineCount)
{
    return resultView->Scan(resultLines, name, lineCount);
}

void MainWindow::showResults(const std::string& name, int lineCount)
{
    const std::size_t before = resultLines.size();
    // Every hash a scan meets is remembered (a loaded set or a filter change
    // is no scan); the memory's notes come once the recording is written.
    if (!name.empty()) memoryNotes->ScanComing();
    try {
        resultView->Show(resultLines, name, lineCount);
    } catch (...) {
        memoryNotes->RecordScan(name, {});
        throw;
    }
    if (!name.empty())
        memoryNotes->RecordScan(name, tavorin::base::StringList(
                                          resultLines.begin() + static_cast<std::ptrdiff_t>(before),
                                          resultLines.end()));
}

void MainWindow::clearResultView() { resultView->Clear(); }

void MainWindow::markRepeatsAndAdded() { resultView->MarkRepeatsAndAdded(); }

void MainWindow::applyFilter(QObject*)
{
    const std::string text = tavorin::text::ReplaceAll(p::ToCp932(keywordBox->currentText()),
                                                       tavorin::text::kFullWidthSpace, " ");
    // A pattern may hold characters CP932 has not ("é" in a class): it stays as typed.
    keywordBox->setEditText(settings->regexFilter
                                ? keywordBox->currentText().replace(QChar(0x3000), QLatin1Char(' '))
                                : p::FromCp932(text));
    // A pattern that is not valid is neither kept nor applied: the box says why.
    if (!resultView->KeywordAccepted()) return;
    p::AddUniqueItem(keywordBox, text, true);
    showResults(std::string(), 0);
}

void MainWindow::keywordKeyDown(QObject*, int& Key)
{
    // A click from code works also while the button is disabled, as on
    // Windows; QPushButton::click would not.
    if (Key == platform::kVkReturn) applyFilter(filterButton);
}

void MainWindow::tripKeyDown(QObject*, int& Key)
{
    // As in the keyword box: Enter filters by both boxes.
    if (Key == platform::kVkReturn) applyFilter(filterButton);
}

void MainWindow::focusKeyword(QObject*)
{
    mainTabs->setCurrentWidget(resultsPage);
    keywordBox->setFocus(Qt::ShortcutFocusReason);
    if (keywordBox->lineEdit()) keywordBox->lineEdit()->selectAll();
}

void MainWindow::clearResults(QObject*)
{
    // The grids let go of the lines before the lines go.
    clearResultView();
    tavorin::base::StringList().swap(resultLines);
    tripBox->clear();
    tripBox->clearEditText();
}

void MainWindow::gridTabChanged(QObject*)
{
    const bool winny = gridTabs->currentWidget() == winnyPage;
    addAllButton->setEnabled(winny);
    addButton->setEnabled(winny);
}

void MainWindow::layOutPanels(QObject*)
{
    // Before the settings exist (resize events of construction) there is
    // nothing to lay out from.
    if (updating || !resultView) return;

    rowSummary->resize(filterStrip->width() - 5, rowSummary->height());
    closeButton->move(filterStrip->width() - closeButton->width() - 30, closeButton->y());
    netCloseButton->move(closeButton->x(), netCloseButton->y());
    resultView->LayOutColumns(resultPanel->width());
}

void MainWindow::toggleColumn(QObject* Sender)
{
    const int tag = TagOf(Sender);
    if ((tag < 0 || tag >= tavorin::text::kSetColumns) && tag != tavorin::text::kNoteCol) return;
    resultView->ColumnItemToggled(tag);
    layOutPanels(this);
}

void MainWindow::toggleLiveFilter(QObject*)
{
    // Stored with the other settings at the next save.
    settings->liveFilter = actLiveFilter->isChecked();
}

void MainWindow::toggleRegexFilter(QObject*)
{
    settings->regexFilter = actRegexFilter->isChecked();
    regexSwitchChanged();
}

void MainWindow::regexSwitchChanged()
{
    // Rows shown by the other reading of the keyword are filtered again;
    // an empty keyword reads alike either way.
    if (resultView->KeywordAccepted() && !resultLines.empty() &&
        !keywordBox->currentText().isEmpty())
        showResults(std::string(), 0);
}

void MainWindow::sortChosen(QObject* Sender) { sortGridByColumn(winnyGrid, TagOf(Sender)); }

void MainWindow::sortGridByColumn(StringGrid* grid, int column)
{
    resultView->SortBy(*grid, column, false);
}

void MainWindow::showPosts(StringGrid* grid) { postViewer->Show(*grid); }

void MainWindow::togglePosts(QObject* Sender)
{
    {
        // The row moves below raise click events that must show no posts.
        const QScopedValueRollback<bool> quiet(updating, true);
        postPanel->setVisible(postPanel->isHidden());
        // Moving the selection away and back brings the selected row into view.
        if (winnyGrid->Row() >= 2) {
            winnyGrid->SetRow(winnyGrid->Row() - 1);
            winnyGrid->SetRow(winnyGrid->Row() + 1);
        }
    }
    if (postPanel->isHidden()) return;
    // The menu command (Tag 0) shows the panel without refilling it.
    switch (TagOf(Sender)) {
        case 1:
            showPosts(winnyGrid);
            break;
        case 2:
            showPosts(shareGrid);
            break;
        default:
            break;
    }
}

}  // namespace tavorin::app
