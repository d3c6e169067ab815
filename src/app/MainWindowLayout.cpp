// Building the main window: every control at its design place, the menu bar.
// Panels hold their controls at fixed pixel positions as the form was drawn;
// docking (top, bottom, rest) is done with box layouts.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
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
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "download/CastingNetPage.h"
#include "platform/Fonts.h"
#include "platform/RichPane.h"
#include "platform/ShareSplitter.h"
#include "platform/StringGrid.h"
#include "platform/Utf8.h"
#include "text/ResultColumns.h"
namespace tavorin::app {

namespace {

using platform::U;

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
    auto* grid = Named(new StringGrid(tavorin::text::kGridColumns, page), name);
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

void MainWindow::buildControls()
{
    setFont(tavorin::platform::PGothicFont(12));

    auto* central = Named(new QWidget(this), "mainWindowClient");
    setCentralWidget(central);
    QVBoxLayout* window = Column(central);

    mainTabs = Named(new QTabWidget(central), "mainTabs");
    window->addWidget(mainTabs, 1);
    // What a search, an import or an add did, where no message box says it.
    setStatusBar(Named(new QStatusBar(this), "statusBar"));

    // ---- first page: search results --------------------------------------
    resultsPage = Named(new QWidget, "resultsPage");
    mainTabs->addTab(resultsPage, U("検索結果"));
    resultSplitter =
        Named(new tavorin::platform::ShareSplitter(Qt::Vertical, resultsPage), "resultSplitter");
    resultSplitter->setHandleWidth(5);
    Column(resultsPage)->addWidget(resultSplitter);

    resultPanel = NewPanel(resultSplitter, "resultPanel", false);
    QVBoxLayout* main = Column(resultPanel);

    toolPanel = NewPanel(resultPanel, "toolPanel", false);
    toolPanel->setFixedHeight(88);
    main->addWidget(toolPanel);
    QVBoxLayout* topTop = Column(toolPanel);

    commandStrip = NewPanel(toolPanel, "commandStrip", true);
    topTop->addWidget(commandStrip, 1);
    searchButton = NewButton(commandStrip, "searchButton", "検索", 13, 6, 180, 20);
    clearButton = NewButton(commandStrip, "clearButton", "検索結果クリア", 200, 6, 180, 20);
    closeButton = NewButton(commandStrip, "closeButton", "閉じる", 720, 6, 180, 20);

    filterStrip = NewPanel(toolPanel, "filterStrip", true);
    filterStrip->setFixedHeight(56);
    topTop->addWidget(filterStrip);
    addAllButton = NewButton(filterStrip, "addAllButton", "全部追加", 6, 5, 60, 20);
    addButton = NewButton(filterStrip, "addButton", "追加", 70, 5, 60, 20);
    keywordLabel = NewLabel(filterStrip, "keywordLabel", "絞込み", 146, 10);
    keywordBox = NewCombo(filterStrip, "keywordBox", 192, 6, 241);
    tripLabel = NewLabel(filterStrip, "tripLabel", "Tripで絞込み", 450, 10);
    tripBox = NewCombo(filterStrip, "tripBox", 522, 6, 145);
    tripBox->setFont(tavorin::platform::GothicFont(12));
    filterButton = NewButton(filterStrip, "filterButton", "絞込み", 680, 6, 60, 20);
    rowSummary = NewEdit(filterStrip, "rowSummary", 0, 34, 550);
    rowSummary->setFixedHeight(15);
    rowSummary->setReadOnly(true);
    rowSummary->setFrame(false);
    {
        QPalette white = rowSummary->palette();
        white.setColor(QPalette::Base, Qt::white);
        rowSummary->setPalette(white);
    }

    gridTabs = Named(new QTabWidget(resultPanel), "gridTabs");
    main->addWidget(gridTabs, 1);
    winnyPage = Named(new QWidget, "winnyPage");
    gridTabs->addTab(winnyPage, U("検索結果"));
    winnyGrid = NewGrid(winnyPage, "winnyGrid", 1);
    SetDesignWidths(winnyGrid, {64, 64, 64, 64, 90, 64, 64});
    sharePage = Named(new QWidget, "sharePage");
    gridTabs->addTab(sharePage, U("Share？"));
    shareGrid = NewGrid(sharePage, "shareGrid", 2);
    SetDesignWidths(shareGrid, {30, 43, 64, 64, 90, 64, 64});

    postPanel = NewPanel(resultSplitter, "postPanel", false);
    // The answers pane takes half the width, as drawn; its handle moves only
    // while the window keeps its place (followPlaceSwitch).
    postSplitter =
        Named(new tavorin::platform::ShareSplitter(Qt::Horizontal, postPanel), "postSplitter");
    Column(postPanel)->addWidget(postSplitter);
    postPane = NewPostPane(postSplitter, "postPane");
    answerPane = NewPostPane(postSplitter, "answerPane");
    postSplitter->addWidget(postPane);
    postSplitter->addWidget(answerPane);
    postSplitter->setChildrenCollapsible(false);
    postSplitter->setSizes({512, 418});
    postSplitter->HoldShare(tavorin::platform::ShareSplitter::kWhole / 2);

    resultSplitter->addWidget(resultPanel);
    resultSplitter->addWidget(postPanel);
    // The post panes keep their height when the window grows; the grids take the rest.
    resultSplitter->setStretchFactor(0, 1);
    resultSplitter->setStretchFactor(1, 0);
    resultSplitter->setSizes({330, 160});

    // ---- second page: the casting-net builder ----------------------------
    netPage = Named(new QWidget, "netPage");
    mainTabs->addTab(netPage, U("投網支援機能"));
    QVBoxLayout* net = Column(netPage);
    netStrip = NewPanel(netPage, "netStrip", true);
    netStrip->setFixedHeight(121);
    net->addWidget(netStrip);

    netMakeButton = NewButton(netStrip, "netMakeButton", "作成", 16, 8, 75, 25);
    SetTag(netMakeButton, 8);
    netAddButton =
        NewButton(netStrip, "netAddButton", "下の内容でDownLoad.TXTに追加", 97, 8, 249, 25);
    SetTag(netAddButton, 9);
    netMessage = NewLabel(netStrip, "netMessage", "", 357, 12);
    netMessage->setMinimumWidth(340);
    netCloseButton = NewButton(netStrip, "netCloseButton", "閉じる", 720, 6, 180, 20);

    netTitleLabel = NewLabel(netStrip, "netTitleLabel", "ファイル名", 8, 40);
    netTitleBox = NewCombo(netStrip, "netTitleBox", 8, 64, 257);
    SetTag(netTitleBox, 0);
    netPrefixLabel = NewLabel(netStrip, "netPrefixLabel", "前付文字", 272, 40);
    netPrefixBox = NewCombo(netStrip, "netPrefixBox", 272, 64, 73);
    netPrefixBox->addItems({QString(), U("第"), U("#")});
    netPrefixBox->setEditText(QString());
    SetTag(netPrefixBox, 1);
    netFirstLabel = NewLabel(netStrip, "netFirstLabel", "話数", 352, 40);
    netFirstEdit = NewEdit(netStrip, "netFirstEdit", 352, 64, 57);
    ImeOff(netFirstEdit);
    SetTag(netFirstEdit, 2);
    netRangeLabel = NewLabel(netStrip, "netRangeLabel", "～", 416, 68);
    netLastEdit = NewEdit(netStrip, "netLastEdit", 440, 64, 57);
    ImeOff(netLastEdit);
    SetTag(netLastEdit, 3);
    netSuffixLabel = NewLabel(netStrip, "netSuffixLabel", "後付文字", 504, 40);
    netSuffixBox = NewCombo(netStrip, "netSuffixBox", 504, 64, 73);
    netSuffixBox->addItems({U("話"), U("巻")});
    netSuffixBox->setEditText(U("話"));
    SetTag(netSuffixBox, 4);
    netMinSizeLabel = NewLabel(netStrip, "netMinSizeLabel", "サイズ下限", 600, 40);
    netMinSizeEdit = NewEdit(netStrip, "netMinSizeEdit", 600, 64, 73);
    netMinSizeEdit->setText(U("0"));
    ImeOff(netMinSizeEdit);
    SetTag(netMinSizeEdit, 5);
    netMaxSizeLabel = NewLabel(netStrip, "netMaxSizeLabel", "サイズ上限", 680, 40);
    netMaxSizeEdit = NewEdit(netStrip, "netMaxSizeEdit", 680, 64, 73);
    netMaxSizeEdit->setText(U("0"));
    ImeOff(netMaxSizeEdit);
    SetTag(netMaxSizeEdit, 6);
    netTripLabel = NewLabel(netStrip, "netTripLabel", "トリップ", 760, 40);
    netTripBox = NewCombo(netStrip, "netTripBox", 760, 64, 129);
    ImeOff(netTripBox);
    SetTag(netTripBox, 7);
    netDeleteWhenDone = Named(
        new QCheckBox(U("「ダウンもしくはキー削除完了したらこの条件を削除する」にチェックする"),
                      netStrip),
        "netDeleteWhenDone");
    netDeleteWhenDone->setGeometry(8, 98, 385, 17);
    netDeleteWhenDone->adjustSize();
    netDeleteWhenDone->setChecked(true);

    netMemo = Named(new QPlainTextEdit(netPage), "netMemo");
    netMemo->setFont(tavorin::platform::GothicFont(12));
    netMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    netMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    netMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    netMemo->setPlainText(U(tavorin::download::kCastingNetHint));
    net->addWidget(netMemo, 1);

    // ---- the meter at the bottom edge -------------------------------------
    meterPanel = NewPanel(central, "meterPanel", true);
    meterPanel->setFixedHeight(64);
    meterPanel->hide();
    window->addWidget(meterPanel);
    const QIcon lamp = LampPicture();
    const int lefts[5] = {13, 69, 125, 181, 237};
    for (int i = 0; i < 5; ++i) {
        auto* socket = new QFrame(meterPanel);
        socket->setObjectName(QStringLiteral("meterSocket%1").arg(i + 1));
        socket->setGeometry(lefts[i], 6, 49, 49);
        socket->setAutoFillBackground(true);
        QPalette black = socket->palette();
        black.setColor(QPalette::Window, Qt::black);
        socket->setPalette(black);
        meterLamps[i] = new QToolButton(socket);
        meterLamps[i]->setObjectName(QStringLiteral("meterLamp%1").arg(i + 1));
        meterLamps[i]->setGeometry(0, 0, 49, 49);
        meterLamps[i]->setAutoRaise(true);
        meterLamps[i]->setFocusPolicy(Qt::NoFocus);
        meterLamps[i]->setIcon(lamp);
        meterLamps[i]->setIconSize(QSize(43, 43));
    }

    // ---- tab order, within each panel as drawn ----------------------------
    const QList<QWidget*> order = {searchButton,   clearButton,    closeButton,  addAllButton,
                                   addButton,      keywordBox,     tripBox,      filterButton,
                                   rowSummary,     winnyGrid,      shareGrid,    postPane,
                                   answerPane,     netMakeButton,  netAddButton, netTitleBox,
                                   netPrefixBox,   netFirstEdit,   netLastEdit,  netSuffixBox,
                                   netMinSizeEdit, netMaxSizeEdit, netTripBox,   netDeleteWhenDone,
                                   netCloseButton, netMemo};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void MainWindow::buildMenu()
{
    mainMenu = Named(new QMenuBar(this), "mainMenu");
    setMenuBar(mainMenu);
    auto action = [](QAction* a, const char* name, int tag = -1) {
        a->setObjectName(QString::fromLatin1(name));
        if (tag >= 0) SetTag(a, tag);
        return a;
    };
    auto menu = [this](const char* name, const char* caption) {
        QMenu* m = mainMenu->addMenu(U(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    menuFile = menu("menuFile", "ファイル(&F)");
    actSavedSets = action(menuFile->addAction(U("検索結果一覧の　保存　/　読込")), "actSavedSets");
    actExport = action(menuFile->addAction(U("一覧をファイルへ出力")), "actExport");
    actHistory = action(menuFile->addAction(U("ハッシュ履歴を検索…")), "actHistory");
    actHistory->setVisible(false);
    fileSeparator = action(menuFile->addSeparator(), "fileSeparator");
    actQuit = action(menuFile->addAction(U("終了")), "actQuit");
    buildImportItems();

    actSettings = action(mainMenu->addAction(U("《設定(&O)》")), "actSettings");

    menuColumns = menu("menuColumns", "表示項目");
    for (int i = 0; i < tavorin::text::kSetColumns; ++i) {
        actColumns[i] = menuColumns->addAction(U(tavorin::text::kResultColumns[i].caption));
        actColumns[i]->setObjectName(QStringLiteral("actColumn%1").arg(i));
        SetTag(actColumns[i], i);
        actColumns[i]->setCheckable(true);
        actColumns[i]->setChecked(true);
    }
    actColumns[tavorin::text::kFileCol]->setEnabled(false);  // it takes the rest
    actNoteColumn = action(menuColumns->addAction(U(tavorin::text::kNoteHeader)), "actNoteColumn",
                           tavorin::text::kNoteCol);
    actNoteColumn->setCheckable(true);
    actNoteColumn->setVisible(false);
    actWarnOnly = action(menuColumns->addAction(U("警告のある行だけ表示")), "actWarnOnly");
    actWarnOnly->setCheckable(true);
    actWarnOnly->setVisible(false);
    actWarnOnly->setEnabled(false);
    actLiveFilter = action(menuColumns->addAction(U("入力しながら絞込む")), "actLiveFilter");
    actLiveFilter->setCheckable(true);
    actRegexFilter = action(menuColumns->addAction(U("正規表現で絞込む")), "actRegexFilter");
    actRegexFilter->setCheckable(true);

    menuSort = menu("menuSort", "ソート(&S)");
    auto* sortGroup = new QActionGroup(menuSort);
    sortGroup->setObjectName(QStringLiteral("sortGroup"));
    sortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // A ticked item shows the grid's order; the others only sort once.
    for (int i = 0; i < tavorin::text::kSetColumns; ++i) {
        const tavorin::text::ResultColumn& column = tavorin::text::kResultColumns[i];
        actSort[i] = menuSort->addAction(U(column.caption));
        SetTag(actSort[i], i);
        if (!column.sortTicks) continue;
        actSort[i]->setObjectName(QStringLiteral("actSort%1").arg(i + 1));
        actSort[i]->setCheckable(true);
        actSort[i]->setActionGroup(sortGroup);
    }
    actSortHash = actSort[tavorin::text::kHashCol];
    actSortHash->setObjectName(QStringLiteral("actSortHash"));
    actSortNote = action(menuSort->addAction(U(tavorin::text::kNoteHeader)), "actSortNote",
                         tavorin::text::kNoteCol);
    actSortNote->setCheckable(true);
    actSortNote->setActionGroup(sortGroup);
    actSortNote->setVisible(false);

    menuTrips = menu("menuTrips", "登録Tripで絞込み");
    actTripAdd = action(menuTrips->addAction(U("選択されているTripを登録")), "actTripAdd");
    actTripAdd->setEnabled(false);
    actTripHelp = action(menuTrips->addAction(U("この機能の説明を見る")), "actTripHelp");
    tripSeparator = action(menuTrips->addSeparator(), "tripSeparator");
    for (int i = 0; i < settings::Settings::kTripSlots; ++i) {
        actTrips[i] = menuTrips->addAction(QStringLiteral("MenuTrip%1").arg(i));
        actTrips[i]->setObjectName(QStringLiteral("actTrip%1").arg(i));
        SetTag(actTrips[i], i);
    }

    actOpenDownloadList =
        action(mainMenu->addAction(U("《DownLoad.TXTを開く》")), "actOpenDownloadList");
    actTogglePosts =
        action(mainMenu->addAction(U("《レス欄の表示<>非表示切替》")), "actTogglePosts");

    menuHelp = menu("menuHelp", "ヘルプ(&H)");
    actGuide = action(menuHelp->addAction(U("使い方")), "actGuide");
    actVersion = action(menuHelp->addAction(U("バージョン")), "actVersion");

    // Keys of the commands users reach for first; the menus show theirs.
    actOpenThread->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actGuide->setShortcut(QKeySequence(Qt::Key_F1));
    // 検索 and the keyword box are in no menu: their keys are the window's,
    // told in the controls' tips.
    actSearchKey = action(new QAction(this), "actSearchKey");
    actSearchKey->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(actSearchKey);
    searchButton->setToolTip(U("検索 (F5)"));
    actKeywordKey = action(new QAction(this), "actKeywordKey");
    actKeywordKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(actKeywordKey);
    keywordBox->setToolTip(U("絞込み (Ctrl+F)"));
}

}  // namespace tavorin::app
