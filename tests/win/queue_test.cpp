// The queue: posted messages in order, WM_QUIT ending WinGetMsg, waiting inside Qt until a post.
#include <QTimer>

#include "support/pm_session.h"

namespace wintest {
namespace {

// The loop ends when WinGetMsg returns FALSE for WM_QUIT, which it still stores in qmsg. The three
// messages before it have been dispatched by then.
TEST_F(WinTest, PostedMessagesComeBackInOrderAndQuitEndsTheLoop) {
    HWND hwnd = CreateTopLevel();
    platform::win::testing::RunUntilIdle();
    Log().clear();
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER, MPFROMLONG(1), MPFROMLONG(10)));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(2), MPFROMLONG(20)));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + 2, MPFROMLONG(3), MPFROMLONG(30)));
    ASSERT_TRUE(WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER, MPFROMLONG(4), 0));  // behind the quit: never dispatched here
    QMSG qmsg;
    int loops = 0;
    while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab_, &qmsg);
        // Three rounds are expected; the bound keeps a loop that misses the quit from spinning for
        // good.
        ASSERT_LT(++loops, 10);
    }
    EXPECT_EQ(qmsg.msg, ULONG{WM_QUIT});
    std::vector<Received> expected = {
        {hwnd, WM_USER, 1, 10, true}, {hwnd, WM_USER + 1, 2, 20, true}, {hwnd, WM_USER + 2, 3, 30, true}};
    EXPECT_EQ(Log(), expected);
    // The quit ends one loop, not the queue: the message posted behind it can still be fetched.
    ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(LONGFROMMP(qmsg.mp1), 4u);
}

TEST_F(WinTest, GetMsgWaitsInsideQtUntilSomethingIsPosted) {
    HWND hwnd = CreateTopLevel();
    platform::win::testing::RunUntilIdle();
    // The post comes from a Qt timer, so it can happen only if WinGetMsg runs Qt's events while it
    // waits.
    QTimer::singleShot(20, [hwnd] { WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(7), 0); });
    QMSG qmsg;
    ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.hwnd, hwnd);
    EXPECT_EQ(qmsg.msg, ULONG{WM_USER + 1});
    EXPECT_EQ(LONGFROMMP(qmsg.mp1), 7u);
}

TEST_F(WinTest, IdleStepsRunFromInsideTheLoop) {
    HWND hwnd = CreateTopLevel();
    std::vector<int> order;
    // Each step needs the loop to go idle first. Step 1 posts WM_USER, which is fetched (10)
    // before the queue is empty again; then step 2 posts the quit.
    platform::win::testing::RunWhenIdle({
        [&] {
            order.push_back(1);
            WinPostMsg(hwnd, WM_USER, 0, 0);
        },
        [&] {
            order.push_back(2);
            WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
        },
    });
    QMSG qmsg;
    while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
        if (qmsg.msg == WM_USER) order.push_back(10);
        WinDispatchMsg(hab_, &qmsg);
    }
    // The message posted by the first step is taken before the second step runs.
    EXPECT_EQ(order, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(platform::win::testing::PendingSteps(), 0u);
}

// The default answer to WM_CLOSE queues a quit and leaves the window in place; destroying it is up
// to the program.
TEST_F(WinTest, CloseByDefaultPostsQuit) {
    HWND hwnd = CreateTopLevel();
    WinSendMsg(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(platform::win::testing::IsQuitQueued());
    EXPECT_TRUE(WinIsWindow(hab_, hwnd));
}

}  // namespace
}  // namespace wintest
