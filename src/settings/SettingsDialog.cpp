#include "settings/SettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cctype>
#include <utility>

#include "base/Cp932.h"
#include "base/FileSystem.h"
#include "base/StringList.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/Utf8.h"
#include "settings/Settings.h"
#include "text/TextFields.h"
namespace tavorin::settings {

using namespace tavorin;
using namespace tavorin::base;
using namespace tavorin::text;
using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

const QString SettingsDialog::kOpenDlgFilter = QStringLiteral("*.txt (*.txt);;*.* (*)");

namespace {

using platform::U;

// Memo lines as a TStrings text: every line followed by a line break, so the
// memo counts exactly the lines it was given, empty last lines included.
void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    memo->setPlainText(text);
}

StringList MemoLines(const QPlainTextEdit* memo)
{
    return SplitStringList(ToCp932(memo->toPlainText()));
}

bool EndsWithFullWidthSpace(const std::string& line)
{
    const std::size_t n = line.size();
    return n >= 2 && line.compare(n - 2, 2, kFullWidthSpace) == 0 && !IsSecondByteAt(line, n - 2);
}

QPlainTextEdit* ReadOnlyMemo(const QStringList& lines, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    SetMemoLines(memo, lines);
    return memo;
}

template <typename T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace

// ---- RadioGroup --------------------------------------------------------------

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index)
{
    const int last = static_cast<int>(group_->buttons().size()) - 1;
    if (index > last) index = last;
    if (index < 0) {
        // An exclusive group cannot uncheck its checked button.
        group_->setExclusive(false);
        for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    group_->button(index)->setChecked(true);
}

// ---- SettingsDialog ------------------------------------------------------------------

SettingsDialog::SettingsDialog(Settings& settings, QWidget* owner)
    : QDialog(owner), settings_(settings)
{
    buildControls();
    fillControls();
}

SettingsDialog::~SettingsDialog() {}

QWidget* SettingsDialog::buildBasicPage()
{
    basicPage = Named(new QWidget, "basicPage");
    auto* layout = new QVBoxLayout(basicPage);
    downloadPathLabel =
        Named(new QLabel(U("Winnyのdownload.txtファイル"), basicPage), "downloadPathLabel");
    downloadPathLabel->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(downloadPathLabel);
    auto* row = new QHBoxLayout;
    downloadPathEdit = Named(new QLineEdit(basicPage), "downloadPathEdit");
    downloadPathEdit->setFixedWidth(450);
    browseButton = Named(new QPushButton(U("参照"), basicPage), "browseButton");
    browseButton->setAutoDefault(false);
    row->addWidget(downloadPathEdit);
    row->addWidget(browseButton);
    row->addStretch();
    layout->addLayout(row);
    postHeaderLabel = Named(new QLabel(U("以下の全ての文字を含む行を名前欄と判断する"), basicPage),
                            "postHeaderLabel");
    postHeaderHint =
        Named(new QLabel(U("（２ちゃんビュアを使っている環境では、このルールが間違ってない"
                           "か確認してください）"),
                         basicPage),
              "postHeaderHint");
    postHeaderEdit = Named(new QLineEdit(basicPage), "postHeaderEdit");
    postHeaderEdit->setFixedWidth(450);
    layout->addWidget(postHeaderLabel);
    layout->addWidget(postHeaderHint);
    layout->addWidget(postHeaderEdit);
    layout->addStretch();
    return basicPage;
}

QWidget* SettingsDialog::buildColourPage()
{
    colourPage = Named(new QWidget, "colourPage");
    auto* layout = new QVBoxLayout(colourPage);
    colouringCheck =
        Named(new QCheckBox(U("名前、ハッシュ、ファイル名、及び以下の文字に色を付けて表示する"),
                            colourPage),
              "colouringCheck");
    warningWordsEdit = Named(new QLineEdit(colourPage), "warningWordsEdit");
    warningWordsEdit->setFixedWidth(508);
    layout->addWidget(colouringCheck);
    layout->addWidget(warningWordsEdit);
    layout->addStretch();
    return colourPage;
}

QWidget* SettingsDialog::buildTripPage()
{
    tripPage = Named(new QWidget, "tripPage");
    auto* layout = new QVBoxLayout(tripPage);
    tripStrip = Named(new QFrame(tripPage), "tripStrip");
    tripStrip->setFixedHeight(33);
    auto* strip = new QHBoxLayout(tripStrip);
    tripLabel =
        Named(new QLabel(U("お気に入りの職人のTripを登録できます。"), tripStrip), "tripLabel");
    strip->addWidget(tripLabel);
    layout->addWidget(tripStrip);

    tripPages = Named(new QTabWidget(tripPage), "tripPages");
    tripListPage = Named(new QWidget, "tripListPage");
    auto* mainLayout = new QVBoxLayout(tripListPage);
    tripMemo = Named(new QPlainTextEdit(tripListPage), "tripMemo");
    tripMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mainLayout->addWidget(tripMemo);
    tripPages->addTab(tripListPage, U("登録画面"));

    tripHelpPage = Named(new QWidget, "tripHelpPage");
    auto* helpLayout = new QHBoxLayout(tripHelpPage);
    tripHelpMemo1 = Named(
        ReadOnlyMemo({U("TripAxxx"), U("TripBxxx　コメント"), U("TripCxxx　コメント"), QString()},
                     tripHelpPage),
        "tripHelpMemo1");
    tripHelpMemo1->setFixedWidth(177);
    tripHelpMemo2 =
        Named(ReadOnlyMemo(
                  {U("①　左のように、Tripの一覧を手入力します。"),
                   U("（またはメイン画面でハッシュ検索を行い、"),
                   U("　[登録Tripで絞込み]→[選択されているTripを登録]からでも、登録できます）"),
                   U("　※Tripの右側にスペースを空け、コメントを書いておくこともできます。"),
                   U("②保存して終了します。"), U("③メイン画面の[登録Tripで絞込み]で選択すると、"),
                   U("　選択されたTripのハッシュ一覧が表示されます。"), QString(),
                   U("※登録できるTripは最大で10個です。")},
                  tripHelpPage),
              "tripHelpMemo2");
    helpLayout->addWidget(tripHelpMemo1);
    helpLayout->addWidget(tripHelpMemo2, 1);
    tripPages->addTab(tripHelpPage, U("使い方"));
    layout->addWidget(tripPages, 1);
    return tripPage;
}

QWidget* SettingsDialog::buildClickPage()
{
    clickPage = Named(new QWidget, "clickPage");
    auto* layout = new QVBoxLayout(clickPage);
    clickStrip = Named(new QFrame(clickPage), "clickStrip");
    clickStrip->setFixedHeight(137);
    auto* strip = new QHBoxLayout(clickStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    const QStringList actions = {U("何もしない"), U("DownLoad.TXTに追加する"),
                                 U("そのハッシュに対するレスを表示する"),
                                 U("レス欄の表示<>非表示を切り替える")};
    doubleClickGroup =
        Named(new RadioGroup(U("一覧をダブルクリックした時の処理"), actions, clickStrip),
              "doubleClickGroup");
    doubleClickGroup->setFixedWidth(296);
    rightClickGroup = Named(new RadioGroup(U("一覧を右クリックした時の処理"), actions, clickStrip),
                            "rightClickGroup");
    strip->addWidget(doubleClickGroup);
    strip->addWidget(rightClickGroup, 1);
    layout->addWidget(clickStrip);
    clickHelpMemo =
        Named(ReadOnlyMemo(
                  {U("ダブルクリックか、右クリックで"), U("[そのハッシュに対するレスを表示する]"),
                   U("を選択した場合、一覧をクリックしただけではレスが表示されなくなります。"),
                   U("毎回レスが表示されるのが邪魔な場合には"), U("試してみて下さい。")},
                  clickPage),
              "clickHelpMemo");
    layout->addWidget(clickHelpMemo, 1);
    return clickPage;
}

void SettingsDialog::showHistoryStatus()
{
    historyClearButton->setEnabled(static_cast<bool>(historyClear));
    historyLabel->setText(historyStatus ? historyStatus() : QString());
}

QCheckBox* SettingsDialog::extensionCheck(bool Settings::*field) const
{
    const auto switches = Settings::extensionSwitches();
    for (std::size_t i = 0; i < switches.size() && i < extensionChecks.size(); ++i)
        if (switches[i].field == field) return extensionChecks[i];
    return nullptr;
}

QWidget* SettingsDialog::buildExtensionPage()
{
    extensionPage = Named(new QWidget, "extensionPage");
    auto* layout = new QVBoxLayout(extensionPage);
    for (const Settings::ExtensionSwitch& on : Settings::extensionSwitches()) {
        std::string name = on.key;
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        auto* box = Named(new QCheckBox(U(on.caption), extensionPage), (name + "Check").c_str());
        layout->addWidget(box);
        extensionChecks.push_back(box);
    }
    auto* history = new QHBoxLayout;
    historyClearButton =
        Named(new QPushButton(U("履歴を消去…"), extensionPage), "historyClearButton");
    historyClearButton->setEnabled(false);
    historyLabel = Named(new QLabel(extensionPage), "historyLabel");
    history->addWidget(historyClearButton);
    history->addWidget(historyLabel, 1);
    layout->addLayout(history);
    QObject::connect(historyClearButton, &QPushButton::clicked, extensionPage, [this] {
        if (historyClear) historyClear();
        showHistoryStatus();
    });
    layout->addStretch();
    return extensionPage;
}

void SettingsDialog::buildControls()
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(U("設定"));
    setFont(tavorin::platform::PGothicFont(12));
    resize(612, 357);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pagePanel = Named(new QFrame(this), "pagePanel");
    auto* panel1Layout = new QVBoxLayout(pagePanel);
    pageTabs = Named(new QTabWidget(pagePanel), "pageTabs");
    panel1Layout->addWidget(pageTabs);
    outer->addWidget(pagePanel, 1);

    // The pages in their order: a new page is one builder and one line here.
    using PageBuilder = QWidget* (SettingsDialog::*)();
    const std::pair<PageBuilder, const char*> pages[] = {
        {&SettingsDialog::buildBasicPage, "基本設定"},
        {&SettingsDialog::buildColourPage, "色の設定"},
        {&SettingsDialog::buildTripPage, "Tripを登録"},
        {&SettingsDialog::buildClickPage, "クリック時のアクション"},
        {&SettingsDialog::buildExtensionPage, "拡張"},
    };
    for (const auto& [build, caption] : pages) pageTabs->addTab((this->*build)(), U(caption));

    buttonPanel = Named(new QFrame(this), "buttonPanel");
    buttonPanel->setFixedHeight(44);
    closeButton = Named(new QPushButton(U("閉じる"), buttonPanel), "closeButton");
    closeButton->setGeometry(10, 6, 85, 27);
    saveButton = Named(new QPushButton(U("保存"), buttonPanel), "saveButton");
    saveButton->setGeometry(106, 6, 84, 27);
    // Enter in a box must not press a button: only the buttons' own clicks act.
    for (QPushButton* button : {closeButton, saveButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    outer->addWidget(buttonPanel);

    connect(saveButton, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { saveClicked(saveButton); }); });
    connect(closeButton, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { closeClicked(closeButton); }); });
    connect(browseButton, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { browseDownloadList(browseButton); }); });
}

void SettingsDialog::fillControls()
{
    downloadPathEdit->setText(FromCp932(settings_.downloadListPath));
    warningWordsEdit->setText(FromCp932(settings_.warningWords));
    postHeaderEdit->setText(FromCp932(settings_.postHeaderRule));
    colouringCheck->setChecked(settings_.colouring);
    QStringList trips;
    for (int i = 0; i < Settings::kTripSlots; ++i) trips << FromCp932(settings_.trip(i));
    SetMemoLines(tripMemo, trips);
    doubleClickGroup->SetItemIndex(settings_.doubleClickAction);
    rightClickGroup->SetItemIndex(settings_.rightClickAction);
    for (const Settings::ExtensionSwitch& on : Settings::extensionSwitches())
        extensionCheck(on.field)->setChecked(settings_.*on.field);
    pageTabs->setCurrentWidget(basicPage);
    tripPages->setCurrentWidget(tripListPage);
}

std::string SettingsDialog::pathBytes() const
{
    const QString typed = downloadPathEdit->text();
    return typed == FromCp932(settings_.downloadListPath) ? settings_.downloadListPath
                                                          : ToCp932(typed);
}

bool SettingsDialog::saveSettings()
{
    // Every check comes before the first change: a refusal leaves the
    // settings as they were.
    const std::string path = pathBytes();
    if (!FileExists(platform::NativePathFromCp932(path))) {
        Dialogs().Message(this, U("Download.TXTに指定されたファイルがみつかりません"),
                          platform::MsgIcon::Information);
        return false;
    }
    const StringList trips = MemoLines(tripMemo);
    if (trips.size() > static_cast<std::size_t>(Settings::kTripSlots)) {
        Dialogs().Message(this, U("登録できるTripは最大で10個です。"),
                          platform::MsgIcon::Information);
        return false;
    }

    settings_.downloadListPath = path;
    settings_.warningWords = ReplaceAll(ToCp932(warningWordsEdit->text()), kFullWidthSpace, " ");
    settings_.postHeaderRule = ReplaceAll(ToCp932(postHeaderEdit->text()), kFullWidthSpace, " ");
    settings_.colouring = colouringCheck->isChecked();
    settings_.doubleClickAction = doubleClickGroup->ItemIndex();
    settings_.rightClickAction = rightClickGroup->ItemIndex();
    for (const Settings::ExtensionSwitch& on : Settings::extensionSwitches())
        settings_.*on.field = extensionCheck(on.field)->isChecked();
    for (int i = 0; i < Settings::kTripSlots; ++i) {
        std::string trip =
            i < static_cast<int>(trips.size()) ? trips[static_cast<std::size_t>(i)] : std::string();
        // The readers take the first word only; one closing full-width space
        // is enough, so a value saved before does not grow at every save.
        if (!trip.empty() && !EndsWithFullWidthSpace(trip)) trip += kFullWidthSpace;
        settings_.trip(i) = std::move(trip);
    }
    settings_.save();

    Dialogs().Message(this, U("保存しました"), platform::MsgIcon::Information);
    close();
    return true;
}

void SettingsDialog::queryClose(bool& CanClose)
{
    if (pathBytes() == settings_.downloadListPath) return;
    const QString question = U("DownLoad.TXTの値が変更されています。\r\n\r\n変更を保存しますか？");
    switch (Dialogs().Ask(this, question, true)) {
        case platform::Answer::Yes:
            CanClose = saveSettings();
            break;
        case platform::Answer::No:
            break;
        case platform::Answer::Cancel:
            CanClose = false;
            break;
    }
}

void SettingsDialog::saveClicked(QObject*) { saveSettings(); }

void SettingsDialog::closeClicked(QObject*) { close(); }

void SettingsDialog::browseDownloadList(QObject*)
{
    const std::optional<QString> chosen =
        Dialogs().OpenFile(this, U("開く"), downloadPathEdit->text(), kOpenDlgFilter);
    if (chosen) downloadPathEdit->setText(*chosen);
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    // A failed save (the settings file not writable) keeps the dialog open.
    if (!platform::Guarded(this, [&] { queryClose(canClose); })) canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends a modal run; QDialog's own handler would go through reject().
    done(QDialog::Rejected);
}

void SettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc presses "閉じる", so it asks the close question like every close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        platform::Guarded(this, [this] { closeClicked(closeButton); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tavorin::settings
