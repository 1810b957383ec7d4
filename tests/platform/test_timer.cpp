// Window timers: ticks as WM_TIMER, at most one waiting, stop and restart.
// White-box: the queue itself is looked at to count waiting ticks.
#include "ws_fixture.h"

#include "ws_internal.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using namespace fx;

namespace {

unsigned queuedTicks(HWND hwnd, unsigned id)
{
    unsigned n = 0;
    for (const QMSG &m : ws::state().queue) n += m.hwnd == hwnd && m.msg == WM_TIMER && wsLow(m.mp1) == id;
    return n;
}

// Runs Qt's events only: the timers fire, but no posted message is handled.
void qtOnly(int ms) { QTest::qWait(ms); }

bool waitForQueuedTick(HWND hwnd, unsigned id)
{
    for (int i = 0; i < 500 && queuedTicks(hwnd, id) == 0; ++i) qtOnly(20);
    return queuedTicks(hwnd, id) > 0;
}

} // namespace

TEST_F(WsTest, TimerTicksArriveAsTimerMessagesToTheWindow)
{
    clientLog().clear();
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 100));
    ASSERT_TRUE(waitFor([] { return countOf(clientLog(), WM_TIMER) >= 2; }));
    for (const Logged &l : clientLog())
        if (l.msg == WM_TIMER) {
            EXPECT_EQ(l.hwnd, client);
            EXPECT_EQ(wsLow(l.mp1), 1u);
        }
    EXPECT_TRUE(wsStopTimer(hab, client, 1));
}

TEST_F(WsTest, NeverMoreThanOneTickWaits)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(waitForQueuedTick(client, 1));
    qtOnly(300); // fifteen periods without handling a message
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    clientLog().clear();
    wsStopTimer(hab, client, 1);
}

TEST_F(WsTest, ASlowTickHandlerGetsNoBacklog)
{
    // Each tick takes longer than the period and lets Qt run meanwhile,
    // as a long paint that pumps events would.
    static std::vector<unsigned> waitingDuringHandler;
    static HWND theClient;
    waitingDuringHandler.clear();
    theClient = client;
    onClientMessage = [](HWND, unsigned msg, MPARAM, MPARAM) {
        if (msg != WM_TIMER) return;
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(150);
            QCoreApplication::processEvents();
        }
        waitingDuringHandler.push_back(queuedTicks(theClient, 1));
    };
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 100));
    ASSERT_TRUE(waitFor([] { return waitingDuringHandler.size() >= 3; }, 20000));
    wsStopTimer(hab, client, 1);
    onClientMessage = nullptr;
    for (unsigned w : waitingDuringHandler) EXPECT_EQ(w, 1u) << "one tick overdue, never more";
}

TEST_F(WsTest, StoppingATimerEndsItsTicksAndDropsTheWaitingOne)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(waitForQueuedTick(client, 1));
    ASSERT_TRUE(wsStopTimer(hab, client, 1));
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    qtOnly(200);
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    EXPECT_FALSE(wsStopTimer(hab, client, 1)) << "no such timer any more";
}

TEST_F(WsTest, RestartingATimerKeepsOneTimer)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(waitForQueuedTick(client, 1));
    qtOnly(200);
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    wsStopTimer(hab, client, 1);
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    qtOnly(200);
    EXPECT_EQ(queuedTicks(client, 1), 0u) << "a second timer would still tick";
}

TEST_F(WsTest, TimersOfDifferentIdsTickSeparately)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(wsStartTimer(hab, client, 2, 20));
    ASSERT_TRUE(waitForQueuedTick(client, 1));
    ASSERT_TRUE(waitForQueuedTick(client, 2));
    qtOnly(100);
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    EXPECT_EQ(queuedTicks(client, 2), 1u);
    wsStopTimer(hab, client, 1);
    EXPECT_EQ(queuedTicks(client, 2), 1u);
    wsStopTimer(hab, client, 2);
}

TEST_F(WsTest, AHandledTickLetsTheNextOneCome)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    clientLog().clear();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(waitForQueuedTick(client, 1));
        wsTestDrainQueue(100);
        EXPECT_EQ(queuedTicks(client, 1), 0u);
    }
    EXPECT_GE(countOf(clientLog(), WM_TIMER), 3u);
    wsStopTimer(hab, client, 1);
}
