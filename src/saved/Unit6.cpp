/*
 * Shows the save/load dialog for result sets and does its file copying. A set is one directory
 * under FileDir(); BtnSaveClick fills it from TempDir, and BtnLoadClick copies its files the other
 * way. Outcome and SetDir hold the result for whoever opened the dialog, to be read after it
 * closes, and FormCreate resets them whenever the list is rebuilt. Form6 points to the dialog
 * constructed last until that one is destroyed. Handlers are called through Guarded, since
 * deleting a set may throw.
 */
#include "saved/Unit6.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/WriteLeftovers.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "text/FileRoutines.h"
#include "text/SavedSetNames.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;

// Set by the constructor and cleared by the destructor, so it is null before the first dialog
// exists.
TForm6* Form6 = nullptr;

namespace {

// The key code EdtSaveKeyDown compares with; eventFilter translates Qt's Enter keys to it.
constexpr int kVkReturn = 13;

// The parent owns the panel. Only its height is fixed; the vertical layout stretches it across the
// dialog.
QFrame* NewPanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(height);
    return panel;
}

// Fixed geometry within the parent panel: the name box at 8 with width 170 ends before 178, which
// leaves 4 pixels to the save button at 182.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Cuts after the last slash; without one the path is already the name.
std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The message for a name that must not become a set's directory; empty when
// the name may be used.
QString RefusalOf(tavorin::SetNameProblem problem)
{
    using tavorin::SetNameProblem;
    // There is no default, so a compiler that checks enum switches can point at an enumerator left
    // out.
    switch (problem) {
        case SetNameProblem::None:
            return QString();
        case SetNameProblem::Empty:
            return QStringLiteral(u"ファイル名を入力して下さい");
        case SetNameProblem::Backslash:
            return QStringLiteral(u"ファイル名に\"\\\"は使えません");
        case SetNameProblem::Slash:
            return QStringLiteral(u"ファイル名に\"/\"は使えません");
        case SetNameProblem::DotName:
            return QStringLiteral(u"ファイル名に\".\"や\"..\"は使えません");
        case SetNameProblem::LeadingDot:
            return QStringLiteral(u"ファイル名を\".\"で始めることはできません");
        case SetNameProblem::ControlChar:
            return QStringLiteral(u"ファイル名に制御文字は使えません");
        case SetNameProblem::WindowsChar:
            return QStringLiteral(u"ファイル名に< > : \" | ? *は使えません");
        case SetNameProblem::DeviceName:
            return QStringLiteral(u"ファイル名にCON、NUL、COM1などの装置名は使えません");
        case SetNameProblem::TrailingDotOrSpace:
            return QStringLiteral(u"ファイル名を\".\"や空白で終えることはできません");
    }
    // For a value without a case above; BtnSaveClick would show it as an empty message.
    return QString();
}

}  // namespace

// The loop trims the member, not the parameter, which has been moved from: "/tmp/cap//" becomes
// "/tmp/cap", while a lone "/" stays. The copy paths add their own slash. BuildControls has to run
// before the two calls after it, which use its widgets.
TForm6::TForm6(QWidget* owner, std::string appDir, std::string tempDir)
    : QDialog(owner), AppDir(std::move(appDir)), TempDir(std::move(tempDir))
{
    while (TempDir.size() > 1 && TempDir.back() == '/') TempDir.pop_back();
    Form6 = this;
    BuildControls();
    WireEvents();
    // The platform's modal run may never enter an event loop (tests), so the
    // list is filled here rather than when the dialog is first shown.
    FormCreate(this);
}

TForm6::~TForm6()
{
    // Another TForm6 may have been constructed since and taken the pointer over; it must not lose
    // it when this one goes.
    if (Form6 == this) Form6 = nullptr;
}

void TForm6::BuildControls()
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral(u"保存/読込"));
    // The design font, with the installed Japanese fonts standing in for it.
    setFont(tavorin::platform::PGothicFont(12));
    resize(368, 434);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Needs the size set just above, because rect() is measured from it. Without a primary
        // screen the position is left to the window system.
        move(screen->availableGeometry().center() - rect().center());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PnlTop = NewPanel(this, "PnlTop", 97);
    Label1 = Place(new QLabel(QStringLiteral(u"保存ファイル名"), PnlTop), "Label1", 8, 40, 170, 16);
    EdtSave = Place(new QLineEdit(PnlTop), "EdtSave", 8, 61, 170, 20);
    BtnSave = Place(new QPushButton(QStringLiteral(u"保存"), PnlTop), "BtnSave", 182, 61, 170, 20);
    layout->addWidget(PnlTop);

    LstLoad = new QListWidget(this);
    LstLoad->setObjectName(QStringLiteral("LstLoad"));
    // Keeps the rows in the order in which FormCreate adds them.
    LstLoad->setSortingEnabled(false);
    // Stretch 1 against the panels' fixed heights: only the list grows when the dialog does.
    layout->addWidget(LstLoad, 1);

    PnlMiddleBottom = NewPanel(this, "PnlMiddleBottom", 41);
    BtnLoad = Place(new QPushButton(QStringLiteral(u"読み込み"), PnlMiddleBottom), "BtnLoad", 6, 13,
                    170, 20);
    BtnDel = Place(new QPushButton(QStringLiteral(u"削除"), PnlMiddleBottom), "BtnDel", 182, 13,
                   170, 20);
    layout->addWidget(PnlMiddleBottom);

    PnlBottom = NewPanel(this, "PnlBottom", 41);
    Button5 =
        Place(new QPushButton(QStringLiteral(u"閉じる"), PnlBottom), "Button5", 182, 13, 170, 20);
    layout->addWidget(PnlBottom);

    // Enter belongs to the name box (it saves); no button may take it as
    // the dialog's default as well.
    for (QPushButton* button : {BtnSave, BtnLoad, BtnDel, Button5}) {
        // Both flags matter: QDialog gives Enter to an auto-default button even when none is
        // marked as default.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void TForm6::WireEvents()
{
    // Makes a slot out of a handler call. The copy of body lives in the connection, and as the
    // dialog is the connection's context, the slot is not called after the dialog is gone.
    auto guard = [this](auto body) {
        return [this, body] { tavorin::platform::Guarded(this, body); };
    };
    connect(BtnSave, &QPushButton::clicked, this, guard([this] { BtnSaveClick(BtnSave); }));
    connect(BtnLoad, &QPushButton::clicked, this, guard([this] { BtnLoadClick(BtnLoad); }));
    connect(BtnDel, &QPushButton::clicked, this, guard([this] { BtnDelClick(BtnDel); }));
    connect(Button5, &QPushButton::clicked, this, guard([this] { Button2Click(Button5); }));
    connect(LstLoad, &QListWidget::itemDoubleClicked, this,
            guard([this] { LstLoadDblClick(LstLoad); }));
    // Key presses in the box reach eventFilter first.
    EdtSave->installEventFilter(this);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtSave && event->type() == QEvent::KeyPress) {
        const int qtKey = static_cast<QKeyEvent*>(event)->key();
        // The main Enter key and the keypad's have different Qt codes and both become 13. Other
        // keys keep their Qt code, which does not collide with 13, so they do not trigger a save.
        int key = (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) ? kVkReturn : qtKey;
        tavorin::platform::Guarded(this, [&] { EdtSaveKeyDown(EdtSave, key); });
        return false;  // the key goes on to the box as usual
    }
    return QDialog::eventFilter(watched, event);
}

void TForm6::keyPressEvent(QKeyEvent* event)
{
    // "閉じる" is the cancel button: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() sends the button's signal, so Esc ends in Button2Click like the mouse does.
        Button5->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Called by the constructor and again after a deletion, so it first clears whatever the last fill
// left. Load and delete are enabled only if at least one set is found.
void TForm6::FormCreate(QObject*)
{
    SetDir.clear();
    LstLoad->clear();
    Outcome = OutcomeNone;
    BtnLoad->setEnabled(false);
    BtnDel->setEnabled(false);
    for (const std::string& name : tavorin::ListSavedSetNames(FileDir())) {
        // Loading and deleting rebuild the path from this text, so the conversion here and
        // NativePathFromQString have to undo each other.
        LstLoad->addItem(tavorin::platform::QStringFromNativePath(name));
        BtnLoad->setEnabled(true);
        BtnDel->setEnabled(true);
    }
}

void TForm6::BtnSaveClick(QObject*)
{
    const std::string name = tavorin::platform::NativePathFromQString(EdtSave->text());
    const tavorin::SetNameProblem problem = tavorin::CheckSetName(name);
    // Nothing has been touched yet: a refused name leaves SetDir and Outcome as they were and the
    // dialog open for a correction.
    if (problem != tavorin::SetNameProblem::None) {
        Dialogs().Message(
            this, RefusalOf(problem),
            problem == tavorin::SetNameProblem::Empty ? MsgIcon::Information : MsgIcon::Error);
        return;
    }
    // Joined only after the check, which refuses slashes and dot names, so the path stays one
    // level below FileDir().
    SetDir = FileDir() + "/" + name;
    // A link put there by hand would carry the copies out of File.
    std::error_code ec;
    // Evaluated left to right: for a link, CreateDirectories is not called at all. An error in the
    // link test reads as no link and leaves the verdict to CreateDirectories.
    if (std::filesystem::is_symlink(SetDir, ec) || !tavorin::CreateDirectories(SetDir)) {
        Dialogs().Message(this, QStringLiteral(u"保存に失敗しました"), MsgIcon::Error);
        return;
    }
    // Set ahead of the loop and withdrawn by the catch below; with nothing to copy the save
    // succeeds.
    Outcome = OutcomeSaved;
    tavorin::StringList files;
    tavorin::ListFilesRecursive(TempDir, files);
    for (const std::string& path : files) {
        const std::string f = BaseName(path);
        // A List.TXT in the capture directory came from a loaded set; the
        // set's own is written from ResultList after the dialog, and a stale
        // copy must not make a half-saved set look complete.
        if (f == "List.TXT") continue;
        try {
            tavorin::CopyFileReplacing(TempDir + "/" + f, SetDir + "/" + f);
        } catch (const tavorin::Error&) {
            // Prevents accept() after the loop. The break ends the copying at the first failure,
            // so the user gets one message and not one for each file.
            Outcome = OutcomeNone;
            Dialogs().Message(this, QStringLiteral(u"作業中にエラーが発生しました"),
                              MsgIcon::Error);
            break;
        }
    }
    if (Outcome == OutcomeSaved) accept();
}

// Copies the selected set into TempDir, replacing files of the same name. Unlike saving it does
// not pass over List.TXT, which belongs to the set being loaded.
void TForm6::BtnLoadClick(QObject*)
{
    const QList<QListWidgetItem*> selected = LstLoad->selectedItems();
    // Reachable with the button enabled, as it only tells that sets exist, not that one is
    // selected.
    if (selected.isEmpty()) return;
    SetDir = FileDir() + "/" + tavorin::platform::NativePathFromQString(selected.front()->text());
    Outcome = OutcomeLoaded;
    tavorin::StringList files;
    tavorin::ListFilesRecursive(SetDir, files);
    for (const std::string& path : files) {
        const std::string f = BaseName(path);
        try {
            tavorin::CopyFileReplacing(SetDir + "/" + f, TempDir + "/" + f);
        } catch (const tavorin::Error&) {
            // Keeps the dialog open, and tells the caller that no set was loaded even though
            // SetDir names one.
            Outcome = OutcomeNone;
            Dialogs().Message(this, QStringLiteral(u"作業中にエラーが発生しました"),
                              MsgIcon::Error);
            break;
        }
    }
    if (Outcome == OutcomeLoaded) accept();
}

void TForm6::LstLoadDblClick(QObject* Sender) { BtnLoadClick(Sender); }

// Closes with the rejected result and leaves Outcome at OutcomeNone.
void TForm6::Button2Click(QObject*) { reject(); }

void TForm6::EdtSaveKeyDown(QObject*, int& Key)
{
    // Calls the handler directly, so a save started by Enter takes the same checks as one started
    // by the button.
    if (Key == kVkReturn) BtnSaveClick(BtnSave);
}

void TForm6::BtnDelClick(QObject*)
{
    const QList<QListWidgetItem*> selected = LstLoad->selectedItems();
    if (selected.isEmpty()) return;
    // Held by value: the item it comes from is deleted when FormCreate clears the list.
    const QString name = selected.front()->text();
    const auto answer =
        Dialogs().Ask(this, name + QStringLiteral(u"\r\nを削除しますか？"), /*withCancel=*/false);
    // Only an explicit Yes goes on; closing the question in another way keeps the set.
    if (answer != tavorin::platform::Answer::Yes) return;
    SetDir = FileDir() + "/" + tavorin::platform::NativePathFromQString(name);
    // An exception from here goes to the Guarded wrapper in WireEvents and skips the refill, so
    // the rows stay as they are.
    DeleteSavedSet(SetDir);
    FormCreate(this);
}

// Removes a set in stages: refuse if something would be left behind, delete the listed files, then
// the write leftovers, then the directory itself. The directory comes last because the earlier
// steps empty it.
void TForm6::DeleteSavedSet(const std::string& directory)
{
    // Deleting the files and then failing on what is left would leave a
    // set without its List.TXT: look first, and delete nothing then.
    const std::string left = tavorin::FirstEntryLeftBehind(directory);
    if (!left.empty()) {
        // The message names the entry in the way, so that the user can move it and try again.
        throw tavorin::Error("保存した一覧を削除できません: " + directory + " (中に「" + left +
                             "」があるため、何も削除していません)");
    }
    tavorin::StringList files;
    tavorin::ListFilesRecursive(directory, files);
    // A file that cannot be deleted does not stop the loop; the others are still tried.
    for (const std::string& path : files) tavorin::DeleteFileNoThrow(path);
    // What a save killed halfway left: the listing above passes dot files over.
    tavorin::RemoveAtomicWriteLeftovers(directory, false);
    if (!tavorin::RemoveDirectoryNoThrow(directory)) {
        // Reads errno straight after the failed removal, before other work can change it.
        tavorin::ThrowFileError("フォルダを削除できません", directory, errno);
    }
}
