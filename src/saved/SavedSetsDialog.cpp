/*
 * Runs the dialog that saves, loads and deletes result sets, each a directory directly under
 * fileDir(). The constructor builds the controls, wires them and fills the list. Saving copies
 * files from tempDir into the set's directory, loading copies them back, and both call accept()
 * only after the copying went through. The caller learns the result from outcome and setDir, which
 * fillSetList resets. Signal and key handlers run inside Guarded, because some of them can throw.
 */
#include "saved/SavedSetsDialog.h"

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
#include "base/Utf8Path.h"
#include "base/WriteLeftovers.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/Keys.h"
#include "text/FileRoutines.h"
#include "text/SavedSetNames.h"

using tavorin::platform::Dialogs;
using tavorin::platform::MsgIcon;
namespace tavorin::saved {

namespace {

// The height is fixed while the width follows the dialog's layout. A panel has no layout of its
// own, so its children stay where Place puts them.
QFrame* NewPanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(height);
    return panel;
}

// Coordinates are relative to the parent the widget was made with. Returning the widget's own type
// lets the caller create, place and store it in one expression.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// "a/b/x.txt" gives "x.txt"; a path without a slash comes back whole.
std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The message for a name that must not become a set's directory; empty when
// the name may be used.
QString RefusalOf(tavorin::text::SetNameProblem problem)
{
    using tavorin::text::SetNameProblem;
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
    // Reached only by a value without a case above. saveClicked refuses everything but None, so a
    // new enumerator needs its own text here or the user sees an empty message.
    return QString();
}

}  // namespace

// The order of the calls matters: wireEvents connects the widgets buildControls makes, and
// fillSetList writes to the list and its buttons.
SavedSetsDialog::SavedSetsDialog(QWidget* owner, std::string appDir, std::string tempDir)
    : QDialog(owner), appDir(std::move(appDir)), tempDir(std::move(tempDir))
{
    while (tempDir.size() > 1 && tempDir.back() == '/') tempDir.pop_back();
    buildControls();
    wireEvents();
    // The platform's modal run may never enter an event loop (tests), so the
    // list is filled here rather than when the dialog is first shown.
    fillSetList(this);
}

SavedSetsDialog::~SavedSetsDialog() {}

void SavedSetsDialog::buildControls()
{
    setObjectName(QStringLiteral("SavedSetsDialog"));
    setWindowTitle(QStringLiteral(u"保存/読込"));
    // The design font, with the installed Japanese fonts standing in for it.
    setFont(tavorin::platform::PGothicFont(12));
    resize(368, 434);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() already has the size set above, so resize has to come first. Its centre is (183,
        // 216); on a 1920x1040 area at the origin, centred on (959, 519), the dialog lands at
        // (776, 303).
        move(screen->availableGeometry().center() - rect().center());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    savePanel = NewPanel(this, "savePanel", 97);
    saveNameLabel = Place(new QLabel(QStringLiteral(u"保存ファイル名"), savePanel), "saveNameLabel",
                          8, 40, 170, 16);
    saveNameEdit = Place(new QLineEdit(savePanel), "saveNameEdit", 8, 61, 170, 20);
    saveButton =
        Place(new QPushButton(QStringLiteral(u"保存"), savePanel), "saveButton", 182, 61, 170, 20);
    layout->addWidget(savePanel);

    setList = new QListWidget(this);
    setList->setObjectName(QStringLiteral("setList"));
    // Names stay in the order ListSavedSetNames returns them.
    setList->setSortingEnabled(false);
    // The only stretch in the layout: the list takes what the fixed panels leave, at the opening
    // size 434 - 97 - 41 - 41 = 255 pixels.
    layout->addWidget(setList, 1);

    setButtonPanel = NewPanel(this, "setButtonPanel", 41);
    loadButton = Place(new QPushButton(QStringLiteral(u"読み込み"), setButtonPanel), "loadButton",
                       6, 13, 170, 20);
    deleteButton = Place(new QPushButton(QStringLiteral(u"削除"), setButtonPanel), "deleteButton",
                         182, 13, 170, 20);
    layout->addWidget(setButtonPanel);

    bottomPanel = NewPanel(this, "bottomPanel", 41);
    closeButton = Place(new QPushButton(QStringLiteral(u"閉じる"), bottomPanel), "closeButton", 182,
                        13, 170, 20);
    layout->addWidget(bottomPanel);

    // Enter belongs to the name box (it saves); no button may take it as
    // the dialog's default as well.
    for (QPushButton* button : {saveButton, loadButton, deleteButton, closeButton}) {
        // Inside a QDialog a push button is auto-default unless told otherwise, so clearing the
        // default flag alone would still let Enter press one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void SavedSetsDialog::wireEvents()
{
    // Wraps a handler for use as a slot. body is captured by value because the connections outlive
    // this function; an exception must not travel out through Qt's signal delivery.
    auto guard = [this](auto body) {
        return [this, body] { tavorin::platform::Guarded(this, body); };
    };
    connect(saveButton, &QPushButton::clicked, this, guard([this] { saveClicked(saveButton); }));
    connect(loadButton, &QPushButton::clicked, this, guard([this] { loadClicked(loadButton); }));
    connect(deleteButton, &QPushButton::clicked, this,
            guard([this] { deleteClicked(deleteButton); }));
    connect(closeButton, &QPushButton::clicked, this, guard([this] { closeClicked(closeButton); }));
    // The signal carries the item, which the wrapper does not take; loadClicked reads the
    // selection instead.
    connect(setList, &QListWidget::itemDoubleClicked, this,
            guard([this] { setListDoubleClicked(setList); }));
    // Lets eventFilter see the name box's keys before the box does.
    saveNameEdit->installEventFilter(this);
}

bool SavedSetsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == saveNameEdit && event->type() == QEvent::KeyPress) {
        // A variable rather than a constant because saveNameKeyDown takes it by reference. It is a
        // virtual-key code, not a Qt::Key; changes made to it do not reach the event.
        int key = tavorin::platform::VirtualKeyOf(static_cast<QKeyEvent*>(event));
        tavorin::platform::Guarded(this, [&] { saveNameKeyDown(saveNameEdit, key); });
        return false;  // the key goes on to the box as usual
    }
    return QDialog::eventFilter(watched, event);
}

void SavedSetsDialog::keyPressEvent(QKeyEvent* event)
{
    // "閉じる" is the cancel button: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through the button runs the same guarded closeClicked as a mouse click.
        closeButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Starts the dialog's state afresh, both at construction and after a deletion. The buttons go off
// first and come on with the first name, so they stay off when there are no sets. They do not
// follow the selection, which is why the load and delete handlers check it themselves.
void SavedSetsDialog::fillSetList(QObject*)
{
    setDir.clear();
    setList->clear();
    outcome = OutcomeNone;
    loadButton->setEnabled(false);
    deleteButton->setEnabled(false);
    for (const std::string& name : tavorin::text::ListSavedSetNames(fileDir())) {
        // The item's text is the only record of which set a row stands for; loading and deleting
        // turn it back into a path.
        setList->addItem(tavorin::platform::QStringFromNativePath(name));
        loadButton->setEnabled(true);
        deleteButton->setEnabled(true);
    }
}

void SavedSetsDialog::saveClicked(QObject*)
{
    // Converted before the check, so that the name checked is exactly the one that becomes part of
    // the path.
    const std::string name = tavorin::platform::NativePathFromQString(saveNameEdit->text());
    const tavorin::text::SetNameProblem problem = tavorin::text::CheckSetName(name);
    if (problem != tavorin::text::SetNameProblem::None) {
        // An empty box is a mere reminder; the other refusals are shown as errors.
        Dialogs().Message(this, RefusalOf(problem),
                          problem == tavorin::text::SetNameProblem::Empty ? MsgIcon::Information
                                                                          : MsgIcon::Error);
        return;
    }
    setDir = fileDir() + "/" + name;
    // A link put there by hand would carry the copies out of File.
    std::error_code ec;
    // The link test comes before CreateDirectories and looks at the last path component only. With
    // ec it does not throw: a directory that does not exist yet simply counts as no link.
    if (std::filesystem::is_symlink(tavorin::base::PathFromUtf8(setDir), ec) ||
        !tavorin::base::CreateDirectories(setDir)) {
        Dialogs().Message(this, QStringLiteral(u"保存に失敗しました"), MsgIcon::Error);
        return;
    }
    // Assumed good until a copy fails, so an empty tempDir also counts as saved.
    outcome = OutcomeSaved;
    tavorin::base::StringList files;
    tavorin::text::ListFilesRecursive(tempDir, files);
    for (const std::string& path : files) {
        const std::string f = BaseName(path);
        // A List.TXT in the capture directory came from a loaded set; the
        // set's own is written from ResultList after the dialog, and a stale
        // copy must not make a half-saved set look complete.
        if (f == "List.TXT") continue;
        try {
            tavorin::base::CopyFileReplacing(tempDir + "/" + f, setDir + "/" + f);
        } catch (const tavorin::base::Error&) {
            // Taking the outcome back skips accept() below: the dialog stays open and the caller
            // is not told of a saved set. setDir still names the directory, so it means nothing
            // without outcome.
            outcome = OutcomeNone;
            Dialogs().Message(this, QStringLiteral(u"作業中にエラーが発生しました"),
                              MsgIcon::Error);
            break;
        }
    }
    if (outcome == OutcomeSaved) accept();
}

// The reverse of saveClicked, with one difference: List.TXT is copied too, since the main window
// reads it once the dialog has closed.
void SavedSetsDialog::loadClicked(QObject*)
{
    const QList<QListWidgetItem*> selected = setList->selectedItems();
    // The load button can be pressed with no row selected.
    if (selected.isEmpty()) return;
    setDir = fileDir() + "/" + tavorin::platform::NativePathFromQString(selected.front()->text());
    outcome = OutcomeLoaded;
    tavorin::base::StringList files;
    tavorin::text::ListFilesRecursive(setDir, files);
    for (const std::string& path : files) {
        const std::string f = BaseName(path);
        try {
            tavorin::base::CopyFileReplacing(setDir + "/" + f, tempDir + "/" + f);
        } catch (const tavorin::base::Error&) {
            // As in saveClicked, the dialog then stays open.
            outcome = OutcomeNone;
            Dialogs().Message(this, QStringLiteral(u"作業中にエラーが発生しました"),
                              MsgIcon::Error);
            break;
        }
    }
    if (outcome == OutcomeLoaded) accept();
}

// The first press of the double click has already selected the row that loadClicked looks up.
void SavedSetsDialog::setListDoubleClicked(QObject* Sender) { loadClicked(Sender); }

// outcome is still OutcomeNone here, as a successful save or load has closed the dialog by itself.
void SavedSetsDialog::closeClicked(QObject*) { reject(); }

void SavedSetsDialog::saveNameKeyDown(QObject*, int& Key)
{
    if (Key == tavorin::platform::kVkReturn) saveClicked(saveButton);
}

void SavedSetsDialog::deleteClicked(QObject*)
{
    const QList<QListWidgetItem*> selected = setList->selectedItems();
    if (selected.isEmpty()) return;
    // A copy of the text, since fillSetList destroys the items.
    const QString name = selected.front()->text();
    const auto answer =
        Dialogs().Ask(this, name + QStringLiteral(u"\r\nを削除しますか？"), /*withCancel=*/false);
    if (answer != tavorin::platform::Answer::Yes) return;
    setDir = fileDir() + "/" + tavorin::platform::NativePathFromQString(name);
    // Throws when the set cannot be removed; the refill is then skipped and the list keeps showing
    // the set.
    deleteSavedSet(setDir);
    // Also clears setDir, which names a directory that is gone, and turns the buttons off after
    // the last set.
    fillSetList(this);
}

// Works in the order look, delete files, delete write leftovers, remove directory. Only the first
// step can stop the deletion with the set untouched.
void SavedSetsDialog::deleteSavedSet(const std::string& directory)
{
    // Deleting the files and then failing on what is left would leave a
    // set without its List.TXT: look first, and delete nothing then.
    const std::string left = tavorin::text::FirstEntryLeftBehind(directory);
    if (!left.empty()) {
        throw tavorin::base::Error("保存した一覧を削除できません: " + directory + " (中に「" +
                                   left + "」があるため、何も削除していません)");
    }
    tavorin::base::StringList files;
    tavorin::text::ListFilesRecursive(directory, files);
    // Results are not looked at file by file; the check is on the directory below.
    for (const std::string& path : files) tavorin::base::DeleteFileNoThrow(path);
    // What a save killed halfway left: the listing above passes dot files over.
    tavorin::base::RemoveAtomicWriteLeftovers(directory, false);
    if (!tavorin::base::RemoveDirectoryNoThrow(directory)) {
        // errno is handed on at once, because another library call in between could overwrite it.
        tavorin::base::ThrowFileError("フォルダを削除できません", directory, errno);
    }
}

}  // namespace tavorin::saved
