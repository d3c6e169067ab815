// Building the main window: every control at its design place, the menu bar.
// Panels hold their controls at fixed pixel positions as the form was drawn;
// docking (top, bottom, rest) is done with box layouts.
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Unit1.h"
#include "download/CastingNetPage.h"
#include "platform/Fonts.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "text/ResultColumns.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void SetTag(QObject* object, int tag) { object->setProperty(tavorin::platform::kTagProperty, tag); }

template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* NewPanel(QWidget* parent, const char* name, bool bevel)
{
    auto* panel = Named(new QFrame(parent), name);
    if (bevel) panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QVBoxLayout* Column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                       int width, int height)
{
    auto* button = Named(new QPushButton(U(caption), parent), name);
    button->setGeometry(left, top, width, height);
    button->setAutoDefault(false);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = Named(new QLabel(U(caption), parent), name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Editable combo boxes keep their item lists themselves (histories, the trip
// box): Return must not slip the typed text in as an item, as Qt would.
QComboBox* NewCombo(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(left, top, width, 20);
    return box;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// Boxes for numbers and trips start in direct (Latin) input; the others leave
// the input method as the user had it.
void ImeOff(QWidget* widget) { widget->setInputMethodHints(Qt::ImhPreferLatin); }

// The lamp of the meter: an amber light on black, 43 x 43.
QIcon LampPicture()
{
    QPixmap pixmap(43, 43);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(17, 16), 22);
    glow.setColorAt(0.0, QColor(255, 250, 200));
    glow.setColorAt(0.45, QColor(255, 190, 30));
    glow.setColorAt(1.0, QColor(150, 70, 0));
    painter.setBrush(glow);
    painter.setPen(QPen(QColor(90, 40, 0), 2));
    painter.drawEllipse(QRectF(3, 3, 37, 37));
    painter.end();
    return QIcon(pixmap);
}

void SetDesignWidths(StringGrid* grid, std::initializer_list<int> widths)
{
    int col = 0;
    for (int w : widths) grid->SetColWidth(col++, w);
}

StringGrid* NewGrid(QWidget* page, const char* name, int tag)
{
    auto* grid = Named(new StringGrid(7, page), name);
    grid->Tag = tag;
    SetTag(grid, tag);
    grid->SetRowCount(2);  // the grid brings its own font and row height
    Column(page)->addWidget(grid);
    return grid;
}

RichPane* NewPostPane(QWidget* parent, const char* name)
{
    auto* pane = Named(new RichPane(parent), name);
    pane->Tag = 1;
    SetTag(pane, 1);
    pane->setReadOnly(true);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setFont(tavorin::platform::PGothicFont(11));
    return pane;
}

}  // namespace

void TForm1::BuildControls()
{
    setFont(tavorin::platform::PGothicFont(12));

    auto* central = Named(new QWidget(this), "Form1Client");
    setCentralWidget(central);
    QVBoxLayout* window = Column(central);

    PageControl1 = Named(new QTabWidget(central), "PageControl1");
    window->addWidget(PageControl1, 1);

    // ---- first page: search results --------------------------------------
    TabSheet1Main = Named(new QWidget, "TabSheet1Main");
    PageControl1->addTab(TabSheet1Main, U("検索結果"));
    Splitter1 = Named(new QSplitter(Qt::Vertical, TabSheet1Main), "Splitter1");
    Splitter1->setHandleWidth(5);
    Column(TabSheet1Main)->addWidget(Splitter1);

    PnlMain = NewPanel(Splitter1, "PnlMain", false);
    QVBoxLayout* main = Column(PnlMain);

    PnlTopTop = NewPanel(PnlMain, "PnlTopTop", false);
    PnlTopTop->setFixedHeight(88);
    main->addWidget(PnlTopTop);
    QVBoxLayout* topTop = Column(PnlTopTop);

    Panel1 = NewPanel(PnlTopTop, "Panel1", true);
    topTop->addWidget(Panel1, 1);
    BtnGo = NewButton(Panel1, "BtnGo", "検索", 13, 6, 180, 20);
    BtnClear = NewButton(Panel1, "BtnClear", "検索結果クリア", 200, 6, 180, 20);
    BtnClose = NewButton(Panel1, "BtnClose", "閉じる", 720, 6, 180, 20);

    PnlTop = NewPanel(PnlTopTop, "PnlTop", true);
    PnlTop->setFixedHeight(56);
    topTop->addWidget(PnlTop);
    BtnAll = NewButton(PnlTop, "BtnAll", "全部追加", 6, 5, 60, 20);
    BtnAdd = NewButton(PnlTop, "BtnAdd", "追加", 70, 5, 60, 20);
    Label1 = NewLabel(PnlTop, "Label1", "絞込み", 146, 10);
    CmbKensaku = NewCombo(PnlTop, "CmbKensaku", 192, 6, 241);
    Label3 = NewLabel(PnlTop, "Label3", "Tripで絞込み", 450, 10);
    CmbTrip = NewCombo(PnlTop, "CmbTrip", 522, 6, 145);
    CmbTrip->setFont(tavorin::platform::GothicFont(12));
    BtnKensaku = NewButton(PnlTop, "BtnKensaku", "絞込み", 680, 6, 60, 20);
    EdtView = NewEdit(PnlTop, "EdtView", 0, 34, 550);
    EdtView->setFixedHeight(15);
    EdtView->setReadOnly(true);
    EdtView->setFrame(false);
    {
        QPalette white = EdtView->palette();
        white.setColor(QPalette::Base, Qt::white);
        EdtView->setPalette(white);
    }

    PageControl2 = Named(new QTabWidget(PnlMain), "PageControl2");
    main->addWidget(PageControl2, 1);
    TabNy = Named(new QWidget, "TabNy");
    PageControl2->addTab(TabNy, U("検索結果"));
    Grd = NewGrid(TabNy, "Grd", 1);
    SetDesignWidths(Grd, {64, 64, 64, 64, 90, 64, 64});
    TabShare = Named(new QWidget, "TabShare");
    PageControl2->addTab(TabShare, U("Share？"));
    Grd2 = NewGrid(TabShare, "Grd2", 2);
    SetDesignWidths(Grd2, {30, 43, 64, 64, 90, 64, 64});

    PnlBottom = NewPanel(Splitter1, "PnlBottom", false);
    auto* bottom = new QHBoxLayout(PnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    MemoRes1 = NewPostPane(PnlBottom, "MemoRes1");
    MemoRes2 = NewPostPane(PnlBottom, "MemoRes2");
    MemoRes2->setFixedWidth(418);
    bottom->addWidget(MemoRes1, 1);
    bottom->addWidget(MemoRes2);

    Splitter1->addWidget(PnlMain);
    Splitter1->addWidget(PnlBottom);
    // The post panes keep their height when the window grows; the grids take the rest.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({330, 160});

    // ---- second page: the casting-net builder ----------------------------
    TabSheet6 = Named(new QWidget, "TabSheet6");
    PageControl1->addTab(TabSheet6, U("投網支援機能"));
    QVBoxLayout* net = Column(TabSheet6);
    Panel2 = NewPanel(TabSheet6, "Panel2", true);
    Panel2->setFixedHeight(121);
    net->addWidget(Panel2);

    BtnToamiMake = NewButton(Panel2, "BtnToamiMake", "作成", 16, 8, 75, 25);
    SetTag(BtnToamiMake, 8);
    BtnToamiDownAdd =
        NewButton(Panel2, "BtnToamiDownAdd", "下の内容でDownLoad.TXTに追加", 97, 8, 249, 25);
    SetTag(BtnToamiDownAdd, 9);
    lblToamiMsg = NewLabel(Panel2, "lblToamiMsg", "", 357, 12);
    lblToamiMsg->setMinimumWidth(340);
    BtnClose2 = NewButton(Panel2, "BtnClose2", "閉じる", 720, 6, 180, 20);

    Label6 = NewLabel(Panel2, "Label6", "ファイル名", 8, 40);
    CmbToami1 = NewCombo(Panel2, "CmbToami1", 8, 64, 257);
    SetTag(CmbToami1, 0);
    Label2 = NewLabel(Panel2, "Label2", "前付文字", 272, 40);
    EdtToami15 = NewCombo(Panel2, "EdtToami15", 272, 64, 73);
    EdtToami15->addItems({QString(), U("第"), U("#")});
    EdtToami15->setEditText(QString());
    SetTag(EdtToami15, 1);
    Label7 = NewLabel(Panel2, "Label7", "話数", 352, 40);
    EdtToami2 = NewEdit(Panel2, "EdtToami2", 352, 64, 57);
    ImeOff(EdtToami2);
    SetTag(EdtToami2, 2);
    Label5 = NewLabel(Panel2, "Label5", "～", 416, 68);
    EdtToami3 = NewEdit(Panel2, "EdtToami3", 440, 64, 57);
    ImeOff(EdtToami3);
    SetTag(EdtToami3, 3);
    Label8 = NewLabel(Panel2, "Label8", "後付文字", 504, 40);
    EdtToami4 = NewCombo(Panel2, "EdtToami4", 504, 64, 73);
    EdtToami4->addItems({U("話"), U("巻")});
    EdtToami4->setEditText(U("話"));
    SetTag(EdtToami4, 4);
    Label10 = NewLabel(Panel2, "Label10", "サイズ下限", 600, 40);
    EdtToami5 = NewEdit(Panel2, "EdtToami5", 600, 64, 73);
    EdtToami5->setText(U("0"));
    ImeOff(EdtToami5);
    SetTag(EdtToami5, 5);
    Label9 = NewLabel(Panel2, "Label9", "サイズ上限", 680, 40);
    EdtToami6 = NewEdit(Panel2, "EdtToami6", 680, 64, 73);
    EdtToami6->setText(U("0"));
    ImeOff(EdtToami6);
    SetTag(EdtToami6, 6);
    Label19 = NewLabel(Panel2, "Label19", "トリップ", 760, 40);
    CmbToamiTrip = NewCombo(Panel2, "CmbToamiTrip", 760, 64, 129);
    ImeOff(CmbToamiTrip);
    SetTag(CmbToamiTrip, 7);
    ChkDownTXTDelToami = Named(
        new QCheckBox(U("「ダウンもしくはキー削除完了したらこの条件を削除する」にチェックする"),
                      Panel2),
        "ChkDownTXTDelToami");
    ChkDownTXTDelToami->setGeometry(8, 98, 385, 17);
    ChkDownTXTDelToami->adjustSize();
    ChkDownTXTDelToami->setChecked(true);

    MemoToami = Named(new QPlainTextEdit(TabSheet6), "MemoToami");
    MemoToami->setFont(tavorin::platform::GothicFont(12));
    MemoToami->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoToami->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoToami->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoToami->setPlainText(U(tavorin::download::kCastingNetHint));
    net->addWidget(MemoToami, 1);

    // ---- the meter at the bottom edge -------------------------------------
    PnlMeter = NewPanel(central, "PnlMeter", true);
    PnlMeter->setFixedHeight(64);
    PnlMeter->hide();
    window->addWidget(PnlMeter);
    const QIcon lamp = LampPicture();
    const int lefts[5] = {13, 69, 125, 181, 237};
    for (int i = 0; i < 5; ++i) {
        auto* socket = new QFrame(PnlMeter);
        socket->setObjectName(QStringLiteral("PnlMCnt%1").arg(i + 1));
        socket->setGeometry(lefts[i], 6, 49, 49);
        socket->setAutoFillBackground(true);
        QPalette black = socket->palette();
        black.setColor(QPalette::Window, Qt::black);
        socket->setPalette(black);
        MCnt[i] = new QToolButton(socket);
        MCnt[i]->setObjectName(QStringLiteral("MCnt%1").arg(i + 1));
        MCnt[i]->setGeometry(0, 0, 49, 49);
        MCnt[i]->setAutoRaise(true);
        MCnt[i]->setFocusPolicy(Qt::NoFocus);
        MCnt[i]->setIcon(lamp);
        MCnt[i]->setIconSize(QSize(43, 43));
    }

    // ---- tab order, within each panel as drawn ----------------------------
    const QList<QWidget*> order = {
        BtnGo,     BtnClear,     BtnClose,        BtnAll,    BtnAdd,       CmbKensaku,
        CmbTrip,   BtnKensaku,   EdtView,         Grd,       Grd2,         MemoRes1,
        MemoRes2,  BtnToamiMake, BtnToamiDownAdd, CmbToami1, EdtToami15,   EdtToami2,
        EdtToami3, EdtToami4,    EdtToami5,       EdtToami6, CmbToamiTrip, ChkDownTXTDelToami,
        BtnClose2, MemoToami};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::BuildMenu()
{
    Menu = Named(new QMenuBar(this), "Menu");
    setMenuBar(Menu);
    auto action = [](QAction* a, const char* name, int tag = -1) {
        a->setObjectName(QString::fromLatin1(name));
        if (tag >= 0) SetTag(a, tag);
        return a;
    };
    auto menu = [this](const char* name, const char* caption) {
        QMenu* m = Menu->addMenu(U(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    Exit1 = menu("Exit1", "ファイル(&F)");
    N1 = action(Exit1->addAction(U("検索結果一覧の　保存　/　読込")), "N1");
    FileOut = action(Exit1->addAction(U("一覧をファイルへ出力")), "FileOut");
    MenuHistory = action(Exit1->addAction(U("ハッシュ履歴を検索…")), "MenuHistory");
    MenuHistory->setVisible(false);
    N5 = action(Exit1->addSeparator(), "N5");
    Exit2 = action(Exit1->addAction(U("終了")), "Exit2");
    BuildImportItems();

    N3 = action(Menu->addAction(U("《設定(&O)》")), "N3");

    Show2 = menu("Show2", "表示項目");
    const char* viewCaptions[6] = {"レス№",    "コメント",       "ファイル名",
                                   "トリップ", "ファイルサイズ", "ハッシュ"};
    for (int i = 0; i < 6; ++i) {
        View[i] = Show2->addAction(U(viewCaptions[i]));
        View[i]->setObjectName(QStringLiteral("View%1").arg(i));
        SetTag(View[i], i);
        View[i]->setCheckable(true);
        View[i]->setChecked(true);
    }
    View[2]->setEnabled(false);
    ViewNote = action(Show2->addAction(U(tavorin::kNoteHeader)), "ViewNote", tavorin::kNoteCol);
    ViewNote->setCheckable(true);
    ViewNote->setVisible(false);
    ViewWarnOnly = action(Show2->addAction(U("警告のある行だけ表示")), "ViewWarnOnly");
    ViewWarnOnly->setCheckable(true);
    ViewWarnOnly->setVisible(false);
    ViewWarnOnly->setEnabled(false);
    ViewLiveFilter = action(Show2->addAction(U("入力しながら絞込む")), "ViewLiveFilter");
    ViewLiveFilter->setCheckable(true);

    N6 = menu("N6", "ソート(&S)");
    auto* sortGroup = new QActionGroup(N6);
    sortGroup->setObjectName(QStringLiteral("SortGroup"));
    sortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int i = 0; i < 5; ++i) {
        MenuSort[i] = N6->addAction(U(viewCaptions[i]));
        MenuSort[i]->setObjectName(QStringLiteral("MenuSort%1").arg(i + 1));
        SetTag(MenuSort[i], i);
        MenuSort[i]->setCheckable(true);
        MenuSort[i]->setActionGroup(sortGroup);
    }
    N8 = action(N6->addAction(U("ハッシュ")), "N8", 5);
    MenuSortNote =
        action(N6->addAction(U(tavorin::kNoteHeader)), "MenuSortNote", tavorin::kNoteCol);
    MenuSortNote->setCheckable(true);
    MenuSortNote->setActionGroup(sortGroup);
    MenuSortNote->setVisible(false);

    rip1 = menu("rip1", "登録Tripで絞込み");
    MenuTripAdd = action(rip1->addAction(U("選択されているTripを登録")), "MenuTripAdd");
    MenuTripAdd->setEnabled(false);
    MenuTripHelp = action(rip1->addAction(U("この機能の説明を見る")), "MenuTripHelp");
    N2 = action(rip1->addSeparator(), "N2");
    for (int i = 0; i < TiniUnit3::kTripSlots; ++i) {
        const QString name = QStringLiteral("MenuTrip%1").arg(i);
        MenuTrip[i] = rip1->addAction(name);
        MenuTrip[i]->setObjectName(name);
        SetTag(MenuTrip[i], i);
    }

    DownLoadTXT1 = action(Menu->addAction(U("《DownLoad.TXTを開く》")), "DownLoadTXT1");
    N4 = action(Menu->addAction(U("《レス欄の表示<>非表示切替》")), "N4");

    Help1 = menu("Help1", "ヘルプ(&H)");
    utorial1 = action(Help1->addAction(U("使い方")), "utorial1");
    N7 = action(Help1->addAction(U("バージョン")), "N7");
}
