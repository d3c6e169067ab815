/*
 * Checks Guarded, which runs a body and returns true if it finishes, or shows an error box and
 * returns false if it throws. Scripted dialogs capture the box, and one variant throws while
 * showing it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "base/Error.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

namespace tavorin::platform {
namespace {

TEST(Guard, ShowsTheCaughtErrorInAnErrorBox)
{
    // The first two kinds show their own what() text. bad_alloc gets a fixed message instead, and
    // a thrown int, which carries no text, falls back to DescribeUnknownError().
    const struct {
        std::function<void()> body;
        QString shown;
    } cases[] = {
        {[] { throw base::Error("ファイルを開けません: /tmp/x.TXT (No such file or directory)"); },
         QStringLiteral("ファイルを開けません: /tmp/x.TXT (No such file or directory)")},
        {[] { throw std::runtime_error("boom"); }, QStringLiteral("boom")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("メモリが足りません。")},
        {[] { throw 42; }, DescribeUnknownError()},
    };
    for (const auto& c : cases) {
        // A fresh script per row, so the count of one call below is not affected by earlier rows.
        ScopedScriptedDialogs dialogs;
        EXPECT_FALSE(Guarded(nullptr, c.body));
        ASSERT_EQ(dialogs.script.calls.size(), 1u);
        EXPECT_EQ(dialogs.script.calls[0].kind, QStringLiteral("Message"));
        EXPECT_EQ(dialogs.script.calls[0].text, c.shown);
        EXPECT_EQ(dialogs.script.calls[0].icon, MsgIcon::Error);
    }
}

TEST(Guard, ABodyThatSucceedsShowsNothing)
{
    ScopedScriptedDialogs dialogs;
    bool ran = false;
    EXPECT_TRUE(Guarded(nullptr, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.script.calls.empty());
}

// Throws a second exception while the first is being reported.
class ThrowingDialogs : public ScriptedDialogs {
public:
    void Message(QWidget*, const QString&, MsgIcon) override { throw std::bad_alloc(); }
};

TEST(Guard, NothingEscapesEvenWhenTheMessageBoxFails)
{
    ThrowingDialogs broken;
    SetDialogs(&broken);
    // Starts as true so that the last check passes only if Guarded really returned false.
    bool result = true;
    EXPECT_NO_THROW(result = Guarded(nullptr, [] { throw base::Error("x"); }));
    // broken is a local object, so the pointer to it must be withdrawn before the test returns.
    SetDialogs(nullptr);
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace tavorin::platform
