#include "settings/Unit2.h"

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
#include <utility>

#include "base/Cp932.h"
#include "base/FileSystem.h"
#include "base/StringList.h"
#include "platform/Cp932Codec.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "settings/Unit3.h"
#include "text/TextFields.h"

using namespace tavorin;
using platform::Dialogs;
using platform::FromCp932;
using platform::ToCp932;

TForm2* Form2 = nullptr;

const QString TForm2::kOpenDlgFilter = QStringLiteral("*.txt (*.txt);;*.* (*)");

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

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

// ---- TForm2 ------------------------------------------------------------------

TForm2::TForm2(TiniUnit3& settings, QWidget* owner) : QDialog(owner), ini_(settings)
{
    Form2 = this;
    BuildControls();
    FormCreate();
}

TForm2::~TForm2()
{
    if (Form2 == this) Form2 = nullptr;
}

QWidget* TForm2::BuildBasicPage()
{
    TabSheet1 = Named(new QWidget, "TabSheet1");
    auto* layout = new QVBoxLayout(TabSheet1);
    Label1 = Named(new QLabel(U("Winnyのdownload.txtファイル"), TabSheet1), "Label1");
    Label1->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    EdtDFilePath = Named(new QLineEdit(TabSheet1), "EdtDFilePath");
    EdtDFilePath->setFixedWidth(450);
    BtnDFileOpen = Named(new QPushButton(U("参照"), TabSheet1), "BtnDFileOpen");
    BtnDFileOpen->setAutoDefault(false);
    row->addWidget(EdtDFilePath);
    row->addWidget(BtnDFileOpen);
    row->addStretch();
    layout->addLayout(row);
    Label3 =
        Named(new QLabel(U("以下の全ての文字を含む行を名前欄と判断する"), TabSheet1), "Label3");
    Label4 = Named(new QLabel(U("（２ちゃんビュアを使っている環境では、このルールが間違ってない"
                                "か確認してください）"),
                              TabSheet1),
                   "Label4");
    EdtResName = Named(new QLineEdit(TabSheet1), "EdtResName");
    EdtResName->setFixedWidth(450);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    layout->addWidget(EdtResName);
    layout->addStretch();
    return TabSheet1;
}

QWidget* TForm2::BuildColourPage()
{
    TabSheet2 = Named(new QWidget, "TabSheet2");
    auto* layout = new QVBoxLayout(TabSheet2);
    ChkIrowake =
        Named(new QCheckBox(U("名前、ハッシュ、ファイル名、及び以下の文字に色を付けて表示する"),
                            TabSheet2),
              "ChkIrowake");
    EdtNetuZoWord = Named(new QLineEdit(TabSheet2), "EdtNetuZoWord");
    EdtNetuZoWord->setFixedWidth(508);
    layout->addWidget(ChkIrowake);
    layout->addWidget(EdtNetuZoWord);
    layout->addStretch();
    return TabSheet2;
}

QWidget* TForm2::BuildTripPage()
{
    TabSheetTrip = Named(new QWidget, "TabSheetTrip");
    auto* layout = new QVBoxLayout(TabSheetTrip);
    Panel3 = Named(new QFrame(TabSheetTrip), "Panel3");
    Panel3->setFixedHeight(33);
    auto* strip = new QHBoxLayout(Panel3);
    Label2 = Named(new QLabel(U("お気に入りの職人のTripを登録できます。"), Panel3), "Label2");
    strip->addWidget(Label2);
    layout->addWidget(Panel3);

    PageControlTrip = Named(new QTabWidget(TabSheetTrip), "PageControlTrip");
    TabSheetTripMain = Named(new QWidget, "TabSheetTripMain");
    auto* mainLayout = new QVBoxLayout(TabSheetTripMain);
    MemoTrip = Named(new QPlainTextEdit(TabSheetTripMain), "MemoTrip");
    MemoTrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mainLayout->addWidget(MemoTrip);
    PageControlTrip->addTab(TabSheetTripMain, U("登録画面"));

    TabSheetTripHelp = Named(new QWidget, "TabSheetTripHelp");
    auto* helpLayout = new QHBoxLayout(TabSheetTripHelp);
    MemoTripHelp1 = Named(
        ReadOnlyMemo({U("TripAxxx"), U("TripBxxx　コメント"), U("TripCxxx　コメント"), QString()},
                     TabSheetTripHelp),
        "MemoTripHelp1");
    MemoTripHelp1->setFixedWidth(177);
    MemoTripHelp2 =
        Named(ReadOnlyMemo(
                  {U("①　左のように、Tripの一覧を手入力します。"),
                   U("（またはメイン画面でハッシュ検索を行い、"),
                   U("　[登録Tripで絞込み]→[選択されているTripを登録]からでも、登録できます）"),
                   U("　※Tripの右側にスペースを空け、コメントを書いておくこともできます。"),
                   U("②保存して終了します。"), U("③メイン画面の[登録Tripで絞込み]で選択すると、"),
                   U("　選択されたTripのハッシュ一覧が表示されます。"), QString(),
                   U("※登録できるTripは最大で10個です。")},
                  TabSheetTripHelp),
              "MemoTripHelp2");
    helpLayout->addWidget(MemoTripHelp1);
    helpLayout->addWidget(MemoTripHelp2, 1);
    PageControlTrip->addTab(TabSheetTripHelp, U("使い方"));
    layout->addWidget(PageControlTrip, 1);
    return TabSheetTrip;
}

QWidget* TForm2::BuildClickPage()
{
    TabSheet4 = Named(new QWidget, "TabSheet4");
    auto* layout = new QVBoxLayout(TabSheet4);
    Panel4 = Named(new QFrame(TabSheet4), "Panel4");
    Panel4->setFixedHeight(137);
    auto* strip = new QHBoxLayout(Panel4);
    strip->setContentsMargins(0, 0, 0, 0);
    const QStringList actions = {U("何もしない"), U("DownLoad.TXTに追加する"),
                                 U("そのハッシュに対するレスを表示する"),
                                 U("レス欄の表示<>非表示を切り替える")};
    RdgDClick =
        Named(new RadioGroup(U("一覧をダブルクリックした時の処理"), actions, Panel4), "RdgDClick");
    RdgDClick->setFixedWidth(296);
    RdgRClick =
        Named(new RadioGroup(U("一覧を右クリックした時の処理"), actions, Panel4), "RdgRClick");
    strip->addWidget(RdgDClick);
    strip->addWidget(RdgRClick, 1);
    layout->addWidget(Panel4);
    Memo1 =
        Named(ReadOnlyMemo(
                  {U("ダブルクリックか、右クリックで"), U("[そのハッシュに対するレスを表示する]"),
                   U("を選択した場合、一覧をクリックしただけではレスが表示されなくなります。"),
                   U("毎回レスが表示されるのが邪魔な場合には"), U("試してみて下さい。")},
                  TabSheet4),
              "Memo1");
    layout->addWidget(Memo1, 1);
    return TabSheet4;
}

void TForm2::ShowHistoryStatus()
{
    BtnHistoryClear->setEnabled(static_cast<bool>(historyClear));
    LblHistory->setText(historyStatus ? historyStatus() : QString());
}

QWidget* TForm2::BuildExtensionPage()
{
    TabSheetExt = Named(new QWidget, "TabSheetExt");
    auto* layout = new QVBoxLayout(TabSheetExt);
    const auto check = [&](const char* caption, const char* name) {
        auto* box = Named(new QCheckBox(U(caption), TabSheetExt), name);
        layout->addWidget(box);
        return box;
    };
    ChkWarnSummary = check("回答の警告語を一覧に表示する", "ChkWarnSummary");
    ChkWideAnchors = check("返信の判定を拡張する", "ChkWideAnchors");
    ChkLiveFilter = check("入力しながら絞込む", "ChkLiveFilter");
    ChkClipboardWatch = check("クリップボードを監視", "ChkClipboardWatch");
    ChkHashMemory = check("ハッシュ履歴を記録する", "ChkHashMemory");
    auto* history = new QHBoxLayout;
    BtnHistoryClear = Named(new QPushButton(U("履歴を消去…"), TabSheetExt), "BtnHistoryClear");
    BtnHistoryClear->setEnabled(false);
    LblHistory = Named(new QLabel(TabSheetExt), "LblHistory");
    history->addWidget(BtnHistoryClear);
    history->addWidget(LblHistory, 1);
    layout->addLayout(history);
    QObject::connect(BtnHistoryClear, &QPushButton::clicked, TabSheetExt, [this] {
        if (historyClear) historyClear();
        ShowHistoryStatus();
    });
    layout->addStretch();
    return TabSheetExt;
}

void TForm2::BuildControls()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(U("設定"));
    setFont(tavorin::platform::PGothicFont(12));
    resize(612, 357);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = Named(new QFrame(this), "Panel1");
    auto* panel1Layout = new QVBoxLayout(Panel1);
    PageControlMain = Named(new QTabWidget(Panel1), "PageControlMain");
    panel1Layout->addWidget(PageControlMain);
    outer->addWidget(Panel1, 1);

    // The pages in their order: a new page is one builder and one line here.
    using PageBuilder = QWidget* (TForm2::*)();
    const std::pair<PageBuilder, const char*> pages[] = {
        {&TForm2::BuildBasicPage, "基本設定"},  {&TForm2::BuildColourPage, "色の設定"},
        {&TForm2::BuildTripPage, "Tripを登録"}, {&TForm2::BuildClickPage, "クリック時のアクション"},
        {&TForm2::BuildExtensionPage, "拡張"},
    };
    for (const auto& [build, caption] : pages)
        PageControlMain->addTab((this->*build)(), U(caption));

    Panel2 = Named(new QFrame(this), "Panel2");
    Panel2->setFixedHeight(44);
    BtnClose = Named(new QPushButton(U("閉じる"), Panel2), "BtnClose");
    BtnClose->setGeometry(10, 6, 85, 27);
    BtnSave = Named(new QPushButton(U("保存"), Panel2), "BtnSave");
    BtnSave->setGeometry(106, 6, 84, 27);
    // Enter in a box must not press a button: only the buttons' own clicks act.
    for (QPushButton* button : {BtnClose, BtnSave}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    outer->addWidget(Panel2);

    connect(BtnSave, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { BtnSaveClick(BtnSave); }); });
    connect(BtnClose, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { BtnCloseClick(BtnClose); }); });
    connect(BtnDFileOpen, &QPushButton::clicked, this,
            [this] { platform::Guarded(this, [this] { BtnDFileOpenClick(BtnDFileOpen); }); });
}

void TForm2::FormCreate()
{
    EdtDFilePath->setText(FromCp932(ini_.DFileName));
    EdtNetuZoWord->setText(FromCp932(ini_.NetuZoWord));
    EdtResName->setText(FromCp932(ini_.ResName));
    ChkIrowake->setChecked(ini_.Irowake == 1);
    QStringList trips;
    for (int i = 0; i < TiniUnit3::kTripSlots; ++i) trips << FromCp932(ini_.FTrip(i));
    SetMemoLines(MemoTrip, trips);
    RdgDClick->SetItemIndex(ini_.DClick);
    RdgRClick->SetItemIndex(ini_.RClick);
    ChkWarnSummary->setChecked(ini_.WarnSummary == 1);
    ChkWideAnchors->setChecked(ini_.WideAnchors == 1);
    ChkLiveFilter->setChecked(ini_.LiveFilter == 1);
    ChkClipboardWatch->setChecked(ini_.ClipboardWatch == 1);
    ChkHashMemory->setChecked(ini_.HashMemory == 1);
    PageControlMain->setCurrentWidget(TabSheet1);
    PageControlTrip->setCurrentWidget(TabSheetTripMain);
}

std::string TForm2::PathBytes() const
{
    const QString typed = EdtDFilePath->text();
    return typed == FromCp932(ini_.DFileName) ? ini_.DFileName : ToCp932(typed);
}

bool TForm2::SaveSettings()
{
    // Every check comes before the first change: a refusal leaves the
    // settings as they were.
    const std::string path = PathBytes();
    if (!FileExists(platform::NativePathFromCp932(path))) {
        Dialogs().Message(this, U("Download.TXTに指定されたファイルがみつかりません"),
                          platform::MsgIcon::Information);
        return false;
    }
    const StringList trips = MemoLines(MemoTrip);
    if (trips.size() > static_cast<std::size_t>(TiniUnit3::kTripSlots)) {
        Dialogs().Message(this, U("登録できるTripは最大で10個です。"),
                          platform::MsgIcon::Information);
        return false;
    }

    ini_.DFileName = path;
    ini_.NetuZoWord = ReplaceAll(ToCp932(EdtNetuZoWord->text()), kFullWidthSpace, " ");
    ini_.ResName = ReplaceAll(ToCp932(EdtResName->text()), kFullWidthSpace, " ");
    ini_.Irowake = ChkIrowake->isChecked() ? 1 : 0;
    ini_.DClick = RdgDClick->ItemIndex();
    ini_.RClick = RdgRClick->ItemIndex();
    ini_.WarnSummary = ChkWarnSummary->isChecked() ? 1 : 0;
    ini_.WideAnchors = ChkWideAnchors->isChecked() ? 1 : 0;
    ini_.LiveFilter = ChkLiveFilter->isChecked() ? 1 : 0;
    ini_.ClipboardWatch = ChkClipboardWatch->isChecked() ? 1 : 0;
    ini_.HashMemory = ChkHashMemory->isChecked() ? 1 : 0;
    for (int i = 0; i < TiniUnit3::kTripSlots; ++i) {
        std::string trip =
            i < static_cast<int>(trips.size()) ? trips[static_cast<std::size_t>(i)] : std::string();
        // The readers take the first word only; one closing full-width space
        // is enough, so a value saved before does not grow at every save.
        if (!trip.empty() && !EndsWithFullWidthSpace(trip)) trip += kFullWidthSpace;
        ini_.FTrip(i) = std::move(trip);
    }
    ini_.Save();

    Dialogs().Message(this, U("保存しました"), platform::MsgIcon::Information);
    close();
    return true;
}

void TForm2::FormCloseQuery(bool& CanClose)
{
    if (PathBytes() == ini_.DFileName) return;
    const QString question = U("DownLoad.TXTの値が変更されています。\r\n\r\n変更を保存しますか？");
    switch (Dialogs().Ask(this, question, true)) {
        case platform::Answer::Yes:
            CanClose = SaveSettings();
            break;
        case platform::Answer::No:
            break;
        case platform::Answer::Cancel:
            CanClose = false;
            break;
    }
}

void TForm2::BtnSaveClick(QObject*) { SaveSettings(); }

void TForm2::BtnCloseClick(QObject*) { close(); }

void TForm2::BtnDFileOpenClick(QObject*)
{
    const std::optional<QString> chosen =
        Dialogs().OpenFile(this, U("開く"), EdtDFilePath->text(), kOpenDlgFilter);
    if (chosen) EdtDFilePath->setText(*chosen);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    // A failed save (the settings file not writable) keeps the dialog open.
    if (!platform::Guarded(this, [&] { FormCloseQuery(canClose); })) canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends a modal run; QDialog's own handler would go through reject().
    done(QDialog::Rejected);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Esc presses "閉じる", so it asks the close question like every close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        platform::Guarded(this, [this] { BtnCloseClick(BtnClose); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
