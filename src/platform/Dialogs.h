#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace tavorin::platform {

enum class MsgIcon { Information, Error, Question, Warning };
enum class Answer { Yes, No, Cancel };

// The one door for everything modal. The program asks the current service;
// tests install a ScriptedDialogs that records and answers from a script.
class DialogService {
public:
    virtual ~DialogService() = default;
    // A message box with one OK button.
    virtual void Message(QWidget* parent, const QString& text, MsgIcon icon) = 0;
    // A question with Yes and No, or Yes, No and Cancel.
    virtual Answer Ask(QWidget* parent, const QString& text, bool withCancel) = 0;
    // The input box: the typed text, or the default when cancelled.
    virtual QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& defaultText) = 0;
    // File dialogs: the chosen path, or nothing when cancelled. The filter is
    // Qt's form ("*.TXT (*.TXT);;*.* (*)").
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                            const QString& initialPath, const QString& filter) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& title,
                                            const QString& initialPath, const QString& filter,
                                            const QString& defaultSuffix) = 0;
    // The open dialog for several existing files: the chosen paths in the
    // dialog's order, empty when cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const QString& title, const QString& initialPath,
                                  const QString& filter) = 0;
    // Hands a file to the desktop's associated program; the answer is not
    // looked at by the program.
    virtual void OpenWithDesktop(const QString& path) = 0;
    // Shows the dialog modally and waits until it closes; its result code.
    virtual int RunModal(QDialog& dialog) = 0;
    // Pops the menu up at a global position and waits; the item chosen, or
    // null when the menu was dismissed.
    virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) = 0;
};

DialogService& Dialogs();
// Installs a service (nullptr restores the real one). Not owned.
void SetDialogs(DialogService* service);

// The message box title of the program: the application title "Tavorin".
QString AppTitle();

// A test double: records every call and answers from queues. RunModal shows
// the dialog (so its show event runs), hands it to the next scripted action
// (which may click its buttons) and, unless the action closed it, closes it
// with QDialog::Rejected; it never enters an event loop. Dialogs therefore
// do all their set-up in the constructor, not in code that waits for exec().
// Empty queues answer: Ask -> Yes, InputBox -> the default text, files ->
// cancelled, RunModal -> closed with Rejected, PopupMenu -> dismissed. A scripted Cancel for a
// question without Cancel comes back as No, as its close box would.
class ScriptedDialogs : public DialogService {
public:
    struct Call {
        QString kind;  // "Message", "Ask", "InputBox", "OpenFile", "SaveFile", "OpenFiles",
                       // "Open", "Modal", "Menu"
        QString text;  // message, prompt, title, path or a menu's items ("a|b|c")
        MsgIcon icon = MsgIcon::Information;
    };

    std::vector<Call> calls;
    std::deque<Answer> answers;                 // for Ask; default Yes
    std::deque<std::optional<QString>> inputs;  // for InputBox; nullopt = cancel
    std::deque<std::optional<QString>> files;   // for OpenFile/SaveFile; nullopt = cancel
    std::deque<QStringList> fileLists;          // for OpenFiles; empty = cancel
    std::deque<std::function<void(QDialog&)>> modalActions;
    std::vector<QString> opened;      // paths handed to the desktop
    std::deque<QString> menuChoices;  // for PopupMenu: the text of the item chosen

    void Message(QWidget* parent, const QString& text, MsgIcon icon) override;
    Answer Ask(QWidget* parent, const QString& text, bool withCancel) override;
    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                    const QString& initialPath, const QString& filter) override;
    std::optional<QString> SaveFile(QWidget* parent, const QString& title,
                                    const QString& initialPath, const QString& filter,
                                    const QString& defaultSuffix) override;
    QStringList OpenFiles(QWidget* parent, const QString& title, const QString& initialPath,
                          const QString& filter) override;
    void OpenWithDesktop(const QString& path) override;
    int RunModal(QDialog& dialog) override;
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override;

    // The texts of all Message calls, in order.
    QStringList Messages() const;
};

// Installs a ScriptedDialogs for the lifetime of a scope.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs() { SetDialogs(&script); }
    ~ScopedScriptedDialogs() { SetDialogs(nullptr); }
    ScriptedDialogs script;
};

}  // namespace tavorin::platform
