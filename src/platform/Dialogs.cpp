#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace tavorin::platform {
namespace {

QMessageBox::Icon BoxIcon(MsgIcon icon)
{
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

// A box without an owner still belongs over the active window.
QWidget* OwnerOr(QWidget* parent)
{
    return parent != nullptr ? parent : QApplication::activeWindow();
}

// Without a GUI application (the batch mode) a box cannot be shown.
bool HasGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The program's texts join lines with CR LF, as on Windows; a Qt box would
// show the CR, so only the text shown is given plain line feeds.
QString ShownText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

class RealDialogs : public DialogService {
public:
    void Message(QWidget* parent, const QString& text, MsgIcon icon) override
    {
        if (!HasGui()) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        QMessageBox box(BoxIcon(icon), AppTitle(), ShownText(text), QMessageBox::Ok,
                        OwnerOr(parent));
        // Messages carry file names and typed text: never read them as HTML.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    Answer Ask(QWidget* parent, const QString& text, bool withCancel) override
    {
        if (!HasGui()) return withCancel ? Answer::Cancel : Answer::No;
        const QMessageBox::StandardButtons buttons =
            withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                       : (QMessageBox::Yes | QMessageBox::No);
        QMessageBox box(QMessageBox::Question, AppTitle(), ShownText(text), buttons,
                        OwnerOr(parent));
        box.setTextFormat(Qt::PlainText);
        // As on Windows: Yes is the default, Esc and the close box answer
        // Cancel when there is one and No otherwise.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        if (clicked == box.button(QMessageBox::Yes)) return Answer::Yes;
        if (clicked == box.button(QMessageBox::No) || !withCancel) return Answer::No;
        return Answer::Cancel;
    }

    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& defaultText) override
    {
        if (!HasGui()) return defaultText;
        bool ok = false;
        const QString text = QInputDialog::getText(OwnerOr(parent), caption, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        return ok ? text : defaultText;
    }

    std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                    const QString& initialPath, const QString& filter) override
    {
        if (!HasGui()) return std::nullopt;
        QFileDialog dialog(OwnerOr(parent), title, initialPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return Chosen(dialog);
    }

    std::optional<QString> SaveFile(QWidget* parent, const QString& title,
                                    const QString& initialPath, const QString& filter,
                                    const QString& defaultSuffix) override
    {
        if (!HasGui()) return std::nullopt;
        QFileDialog dialog(OwnerOr(parent), title, initialPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // The commands that save decide themselves what an existing file means.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return Chosen(dialog);
    }

    QStringList OpenFiles(QWidget* parent, const QString& title, const QString& initialPath,
                          const QString& filter) override
    {
        if (!HasGui()) return {};
        QFileDialog dialog(OwnerOr(parent), title, initialPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        GiveRoom(dialog);
        if (dialog.exec() != QDialog::Accepted) return {};
        QStringList files = dialog.selectedFiles();
        files.removeAll(QString());
        return files;
    }

    void OpenWithDesktop(const QString& path) override
    {
        // The desktop's own association, never a command line built from a path.
        if (HasGui()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }

    QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override
    {
        return HasGui() ? menu.exec(globalPos) : nullptr;
    }

private:
    // Qt's own dialog opens small enough to cut its columns ("61.…KiB",
    // "2027/0…"): it gets room, and once a folder is listed the size, type and
    // date columns are as wide as their longest text, the name taking the rest.
    static void GiveRoom(QFileDialog& dialog)
    {
        dialog.resize(dialog.sizeHint().expandedTo(QSize(960, 560)));
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (tree == nullptr) return;
        FitColumns(*tree);
        // Queued: the model announces the folder before the view has its rows.
        QObject::connect(
            &dialog, &QFileDialog::directoryEntered, tree,
            [tree] { QTimer::singleShot(0, tree, [tree] { FitColumns(*tree); }); },
            Qt::QueuedConnection);
        QObject::connect(
            tree->model(), &QAbstractItemModel::rowsInserted, tree, [tree] { FitColumns(*tree); },
            Qt::QueuedConnection);
        if (auto* model = dialog.findChild<QFileSystemModel*>()) {
            QObject::connect(
                model, &QFileSystemModel::directoryLoaded, tree, [tree] { FitColumns(*tree); },
                Qt::QueuedConnection);
        }
    }
    static void FitColumns(QTreeView& tree)
    {
        // QTreeView hides the view's public measure of a column's widest text.
        QHeaderView& header = *tree.header();
        const QFontMetrics metrics = tree.fontMetrics();
        const int padding = 2 * tree.style()->pixelMetric(QStyle::PM_HeaderMargin) + 16;
        // The longest texts a column can show even before its rows are there.
        const QString longest[] = {
            QString(),
            QStringLiteral("1,023.99 KiB"),
            QString(),
            QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                       QLocale::ShortFormat),
        };
        int others = 0;
        for (int column = 1; column < header.count() && column < 4; ++column) {
            const int width = std::max(
                {header.sectionSize(column),
                 static_cast<const QAbstractItemView&>(tree).sizeHintForColumn(column) + padding,
                 metrics.horizontalAdvance(longest[column]) + padding});
            header.resizeSection(column, width);
            if (!header.isSectionHidden(column)) others += width;
        }
        header.resizeSection(0, std::max(240, tree.viewport()->width() - others));
    }
    static std::optional<QString> Chosen(QFileDialog& dialog)
    {
        GiveRoom(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
        return files.front();
    }
};

RealDialogs& Real()
{
    static RealDialogs real;
    return real;
}

DialogService* current = nullptr;

// An empty queue gives the fallback.
template <typename T>
T PopOr(std::deque<T>& queue, const T& fallback)
{
    if (queue.empty()) return fallback;
    const T value = queue.front();
    queue.pop_front();
    return value;
}

std::optional<QString> PopFile(std::deque<std::optional<QString>>& queue)
{
    if (queue.empty()) return std::nullopt;
    std::optional<QString> file;
    file.swap(queue.front());
    queue.pop_front();
    return file;
}

}  // namespace

DialogService& Dialogs() { return current != nullptr ? *current : Real(); }

void SetDialogs(DialogService* service) { current = service; }

QString AppTitle() { return QStringLiteral("Tavorin"); }

void ScriptedDialogs::Message(QWidget*, const QString& text, MsgIcon icon)
{
    calls.push_back({QStringLiteral("Message"), text, icon});
}

Answer ScriptedDialogs::Ask(QWidget*, const QString& text, bool withCancel)
{
    calls.push_back({QStringLiteral("Ask"), text, MsgIcon::Question});
    const Answer answer = PopOr(answers, Answer::Yes);
    // A box without Cancel cannot answer Cancel; its close box says No.
    return (answer == Answer::Cancel && !withCancel) ? Answer::No : answer;
}

QString ScriptedDialogs::InputBox(QWidget*, const QString&, const QString& prompt,
                                  const QString& defaultText)
{
    calls.push_back({QStringLiteral("InputBox"), prompt, MsgIcon::Question});
    if (inputs.empty()) return defaultText;
    const QString typed = inputs.front().value_or(defaultText);
    inputs.pop_front();
    return typed;
}

std::optional<QString> ScriptedDialogs::OpenFile(QWidget*, const QString& title, const QString&,
                                                 const QString&)
{
    calls.push_back({QStringLiteral("OpenFile"), title, MsgIcon::Information});
    return PopFile(files);
}

std::optional<QString> ScriptedDialogs::SaveFile(QWidget*, const QString& title, const QString&,
                                                 const QString&, const QString&)
{
    calls.push_back({QStringLiteral("SaveFile"), title, MsgIcon::Information});
    return PopFile(files);
}

QStringList ScriptedDialogs::OpenFiles(QWidget*, const QString& title, const QString&,
                                       const QString&)
{
    calls.push_back({QStringLiteral("OpenFiles"), title, MsgIcon::Information});
    return PopOr(fileLists, QStringList());
}

void ScriptedDialogs::OpenWithDesktop(const QString& path)
{
    calls.push_back({QStringLiteral("Open"), path, MsgIcon::Information});
    opened.push_back(path);
}

int ScriptedDialogs::RunModal(QDialog& dialog)
{
    calls.push_back({QStringLiteral("Modal"), dialog.windowTitle(), MsgIcon::Information});
    // Shown as exec() would show it, so its show event runs, but no event
    // loop is entered: dialogs do their set-up in the constructor, which the
    // caller has already run.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    const auto closer = qScopeGuard([&dialog] {
        if (dialog.isVisible()) dialog.done(QDialog::Rejected);
    });
    if (auto action = PopOr(modalActions, std::function<void(QDialog&)>())) action(dialog);
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);
    return dialog.result();
}

QAction* ScriptedDialogs::PopupMenu(QMenu& menu, const QPoint&)
{
    QStringList items;
    for (const QAction* item : menu.actions()) {
        if (!item->isSeparator()) items.append(item->text());
    }
    calls.push_back({QStringLiteral("Menu"), items.join(QLatin1Char('|')), MsgIcon::Information});
    const QString chosen = PopOr(menuChoices, QString());
    for (QAction* item : menu.actions()) {
        if (!chosen.isEmpty() && item->text() == chosen && item->isEnabled()) return item;
    }
    return nullptr;
}

QStringList ScriptedDialogs::Messages() const
{
    QStringList texts;
    for (const Call& call : calls) {
        if (call.kind == QLatin1String("Message")) texts.append(call.text);
    }
    return texts;
}

}  // namespace tavorin::platform
