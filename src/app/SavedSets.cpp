#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/Unit1.h"
#include "base/Error.h"
#include "base/StringList.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "saved/Unit6.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;

void TForm1::N1Click(QObject*)
{
    auto dialog = std::make_unique<TForm6>(this, AppDir, TempDir());
    const bool haveResults = !ResultList.empty();
    dialog->BtnSave->setEnabled(haveResults);
    dialog->EdtSave->setEnabled(haveResults);
    Dialogs().RunModal(*dialog);

    switch (dialog->Outcome) {
        case TForm6::OutcomeSaved:
            tavorin::SaveStringList(dialog->SetDir + "/List.TXT", ResultList);
            Dialogs().Message(this, QStringLiteral(u"保存しました"), MsgIcon::Information);
            break;
        case TForm6::OutcomeLoaded: {
            // Read the set first: a List.TXT that cannot be read must leave
            // the results on screen rather than an emptied view.
            tavorin::StringList loaded;
            try {
                loaded = tavorin::LoadStringList(dialog->SetDir + "/List.TXT");
            } catch (const tavorin::Error& e) {
                throw tavorin::Error(
                    std::string("保存した一覧を読み込めませんでした。検索結果はそのままです。\n") +
                    e.what());
            }
            BtnClearClick(BtnClear);
            ResultList = std::move(loaded);
            tavorin::platform::ClearClipboard();
            const QString loadedMessage = QStringLiteral(u"読み込みました");
            try {
                ShowResults(std::string(), 0);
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
