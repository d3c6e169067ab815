// 警告のある行だけ表示: the rows whose answers carry no warning word leave
// both grids while it is ticked; it is there only while the warnings are on.
#include <QAction>

#include "app/Unit1.h"
#include "settings/Unit3.h"
#include "view/ResultView.h"
#include "view/WarningNotes.h"

void TForm1::ViewWarnOnlyClick(QObject*)
{
    SyncWarnOnlyItem();
    ShowResults(std::string(), 0);
}

bool TForm1::SyncWarnOnlyItem()
{
    const bool wasFiltering = ViewWarnOnly->isChecked() && ViewWarnOnly->isEnabled();
    const bool on = Warnings->Enabled();
    ViewWarnOnly->setVisible(on);
    ViewWarnOnly->setEnabled(on);
    // Not kept: a new session shows every row again.
    if (!on) ViewWarnOnly->setChecked(false);
    const bool filtering = ViewWarnOnly->isChecked();
    tavorin::view::WarningNotes* warnings = Warnings.get();
    if (filtering) {
        Results->SetRowFilter([warnings](const tavorin::platform::StringGrid& grid, int row) {
            return warnings->Warns(grid, row);
        });
    } else {
        Results->SetRowFilter({});
    }
    return wasFiltering || filtering;
}
