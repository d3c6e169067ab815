// The window as it was left (the switch KeepWindowPlace): where it stood, how
// large, and how its panes shared the room, through restarts of the real
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <cstdlib>

#include "base/ProfileFile.h"
#include "platform/RichPane.h"
#include "support/WindowDriver.h"

namespace tavorin::testing {

using WindowPlace = WindowTest;

namespace {

// A settings file naming the download list, with these lines of section
// Extension (and of section Window) after it.
void WriteIni(FormFixture& f, const std::string& extension, const std::string& window = {})
{
    const std::string list = f.home.PrepareDownloadList();
    WriteBytes(f.home.Path("Tavorin.INI"), "[Main]\r\nDFileName=" + list + "\r\n[Window]\r\n" +
                                               window + "[Extension]\r\n" + extension);
}

// Drags the splitter's handle by delta pixels, as a user does with the mouse.
void DragHandle(QSplitter* splitter, int delta)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to =
        splitter->orientation() == Qt::Vertical ? from + QPoint(0, delta) : from + QPoint(delta, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// The last widget's part of the splitter's room, in thousandths.
int Share(const QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    return sizes[1] * 1000 / (sizes[0] + sizes[1]);
}

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

TEST_F(WindowPlace, RestartKeepsGeometryAndSplitters)
{
    f.sizeOnStart = false;
    WriteIni(f, "KeepWindowPlace=1\r\n");
    StartAsIs();
    form.window().setGeometry(QRect(Screen().topLeft() + QPoint(30, 20), QSize(640, 480)));
    QApplication::processEvents();
    auto* results = form.find<QSplitter>("resultSplitter");
    auto* posts = form.find<QSplitter>("postSplitter");
    DragHandle(results, -60);
    DragHandle(posts, -100);
    const QRect place = form.window().geometry();
    const int postHeight = form.find<QFrame>("postPanel")->height();
    const int answerWidth = form.answerPane()->width();
    ASSERT_GT(postHeight, 200);                       // the drag took
    ASSERT_GT(answerWidth, posts->width() / 2 + 50);  // so did this one

    Restart();
    QApplication::processEvents();
    EXPECT_EQ(form.window().geometry(), place);
    EXPECT_NEAR(form.find<QFrame>("postPanel")->height(), postHeight, 1);
    EXPECT_NEAR(form.answerPane()->width(), answerWidth, 1);
}

TEST_F(WindowPlace, RectangleOffEveryScreenComesBackOnScreen)
{
    const QRect screen = Screen();
    struct Case {
        QRect stored;
        QSize size;  // as it opens
    };
    const Case cases[] = {
        // A monitor at the right that is gone.
        {QRect(screen.right() + 2000, screen.top() + 50, 500, 400), QSize(500, 400)},
        {QRect(-4000, -3000, 500, 400), QSize(500, 400)},
        // Larger than the screen there is now: clipped to it.
        {QRect(screen.left() + 10, screen.top() + 10, screen.width() + 900, 450),
         QSize(screen.width(), 450)},
    };
    for (const Case& c : cases) {
        FormFixture g;
        g.sizeOnStart = false;
        WriteIni(g, "KeepWindowPlace=1\r\nWindowGeometry=" + std::to_string(c.stored.x()) + "," +
                        std::to_string(c.stored.y()) + "," + std::to_string(c.stored.width()) +
                        "," + std::to_string(c.stored.height()) + "\r\n");
        g.Start();
        const QRect opened = g.Form().geometry();
        EXPECT_TRUE(screen.contains(opened)) << c.stored.x() << "," << c.stored.y();
        EXPECT_EQ(opened.size(), c.size) << c.stored.x() << "," << c.stored.y();
    }
}

TEST_F(WindowPlace, MaximisedPanesGetRoomInProportion)
{
    f.sizeOnStart = false;
    WriteIni(f,
             "KeepWindowPlace=1\r\nWindowGeometry=40,30,500,400\r\nWindowPostShare=4000\r\n"
             "WindowAnswerShare=3000\r\n");
    StartAsIs();
    QApplication::processEvents();
    auto* results = form.find<QSplitter>("resultSplitter");
    auto* posts = form.find<QSplitter>("postSplitter");
    const int normalHeight = form.find<QFrame>("postPanel")->height();
    EXPECT_NEAR(Share(results), 400, 2);
    EXPECT_NEAR(Share(posts), 300, 2);

    form.window().showMaximized();
    QApplication::processEvents();
    ASSERT_GT(results->height(), 450);
    EXPECT_NEAR(Share(results), 400, 2);
    EXPECT_NEAR(Share(posts), 300, 2);
    EXPECT_GT(form.find<QFrame>("postPanel")->height(), normalHeight + 40);

    // Closed maximised, it opens maximised with the same shares and comes
    // back to its normal rectangle.
    Restart();
    QApplication::processEvents();
    EXPECT_TRUE(form.window().isMaximized());
    EXPECT_NEAR(Share(form.find<QSplitter>("resultSplitter")), 400, 2);
    form.window().showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.window().geometry(), QRect(40, 30, 500, 400));
}

TEST_F(WindowPlace, HandEditedValuesAreIgnored)
{
    const char* const cases[] = {
        "WindowGeometry=abc\r\nWindowPostShare=x\r\nWindowAnswerShare=\r\n",
        "WindowGeometry=1,2,3\r\nWindowPostShare=-5\r\nWindowAnswerShare=10001\r\n",
        "WindowGeometry=10,20,30,40\r\n",            // too small to be a window
        "WindowGeometry=10,20,600,400,5\r\n",        // a field more
        "WindowGeometry=99999999999,0,600,400\r\n",  // beyond an int
        "WindowGeometry=10, 20,600,400\r\nWindowPostShare=0x7fffffff\r\n",
    };
    for (const char* values : cases) {
        FormFixture g;
        g.sizeOnStart = false;
        WriteIni(g, std::string("KeepWindowPlace=1\r\n") + values, "ResHeight=150\r\n");
        g.Start();
        WindowDriver look(g);
        QApplication::processEvents();
        // The window as it opens without a kept place: its design size, the
        // post panes at ResHeight, the answers pane at the half.
        EXPECT_EQ(g.Form().size(), QSize(930, 570)) << values;
        EXPECT_EQ(look.find<QFrame>("postPanel")->height(), 150) << values;
        auto* posts = look.find<QSplitter>("postSplitter");
        EXPECT_NEAR(posts->sizes()[1], (posts->sizes()[0] + posts->sizes()[1]) / 2, 1) << values;
    }
}

TEST_F(WindowPlace, SwitchOffKeepsTheClassicWindowAndFile)
{
    f.sizeOnStart = false;
    Start();
    f.Close();
    const std::string classic = ReadBytes(f.home.Path("Tavorin.INI"));

    Restart();
    form.window().setGeometry(QRect(Screen().topLeft() + QPoint(5, 5), QSize(600, 450)));
    QApplication::processEvents();
    auto* posts = form.find<QSplitter>("postSplitter");
    // Off, the panes split at the half as drawn and the handle does not move.
    DragHandle(posts, -100);
    EXPECT_NEAR(posts->sizes()[1], (posts->sizes()[0] + posts->sizes()[1]) / 2, 1);
    EXPECT_EQ(form.answerPane()->width(), form.find<QFrame>("toolPanel")->width() / 2);
    form.window().showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(form.find<QFrame>("postPanel")->height(), 200);  // ResHeight, in pixels
    form.window().showNormal();
    f.Close();
    EXPECT_EQ(ReadBytes(f.home.Path("Tavorin.INI")), classic);
}

}  // namespace tavorin::testing
