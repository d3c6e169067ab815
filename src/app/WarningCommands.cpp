// 警告のある行だけ表示: the rows whose answers carry no warning word leave
// both grids while it is ticked; it is there only while the warnings are on.
#include <QAction>

#include "app/MainWindow.h"
#include "settings/Settings.h"
#include "view/ResultView.h"
#include "view/WarningNotes.h"
namespace tavorin::app {

void MainWindow::toggleWarnOnly(QObject*)
{
    syncWarnOnlyItem();
    showResults(std::string(), 0);
}

bool MainWindow::syncWarnOnlyItem()
{
    const bool wasFiltering = actWarnOnly->isChecked() && actWarnOnly->isEnabled();
    const bool on = warningNotes->Enabled();
    actWarnOnly->setVisible(on);
    actWarnOnly->setEnabled(on);
    // Not kept: a new session shows every row again.
    if (!on) actWarnOnly->setChecked(false);
    const bool filtering = actWarnOnly->isChecked();
    tavorin::view::WarningNotes* warnings = warningNotes.get();
    if (filtering) {
        resultView->SetRowFilter([warnings](const tavorin::platform::StringGrid& grid, int row) {
            return warnings->Warns(grid, row);
        });
    } else {
        resultView->SetRowFilter({});
    }
    return wasFiltering || filtering;
}

}  // namespace tavorin::app
