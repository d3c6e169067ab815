#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/MainWindow.h"
#include "base/Error.h"
#include "base/StringList.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "saved/SavedSetsDialog.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;
namespace tavorin::app {

void MainWindow::showSavedSets(QObject*)
{
    auto dialog = std::make_unique<saved::SavedSetsDialog>(this, appDir, tempDir());
    const bool haveResults = !resultLines.empty();
    dialog->saveButton->setEnabled(haveResults);
    dialog->saveNameEdit->setEnabled(haveResults);
    Dialogs().RunModal(*dialog);

    switch (dialog->outcome) {
        case saved::SavedSetsDialog::OutcomeSaved:
            tavorin::base::SaveStringList(dialog->setDir + "/List.TXT", resultLines);
            Dialogs().Message(this, QStringLiteral(u"保存しました"), MsgIcon::Information);
            break;
        case saved::SavedSetsDialog::OutcomeLoaded: {
            // Read the set first: a List.TXT that cannot be read must leave
            // the results on screen rather than an emptied view.
            tavorin::base::StringList loaded;
            try {
                loaded = tavorin::base::LoadStringList(dialog->setDir + "/List.TXT");
            } catch (const tavorin::base::Error& e) {
                throw tavorin::base::Error(
                    std::string("保存した一覧を読み込めませんでした。検索結果はそのままです。\n") +
                    e.what());
            }
            clearResults(clearButton);
            resultLines = std::move(loaded);
            tavorin::platform::ClearClipboard();
            const QString loadedMessage = QStringLiteral(u"読み込みました");
            try {
                showResults(std::string(), 0);
            } catch (...) {
                // The set is loaded and on screen; what failed is only the
                // display after it (the posts of the last row, or the marks).
                // Say both, the load first.
                Dialogs().Message(this, loadedMessage, MsgIcon::Information);
                throw;
            }
            Dialogs().Message(this, loadedMessage, MsgIcon::Information);
            break;
        }
        default:
            break;
    }
}

}  // namespace tavorin::app
