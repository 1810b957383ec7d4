// Window timers: ticks as WM_TIMER, at most one waiting, stop and restart.
// White-box: the queue itself is looked at to count waiting ticks. Where a
// test shows that nothing more ticks, it moves the manual clock on instead
// of waiting for the real one.
#include "ws_fixture.h"

#include "ws_internal.h"
#include "ws_testhooks.h"

#include <QTest>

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

TEST_F(WsTest, ManualClockAloneTicksWhileItIsOn)
{
    ASSERT_TRUE(wsStartTimer(hab, client, 2, 20)); // on the real clock until the switch
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    qtOnly(60); // three real periods: the real clock makes no tick now
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    EXPECT_EQ(queuedTicks(client, 2), 0u);
    wsTestAdvanceClock(19);
    EXPECT_EQ(queuedTicks(client, 1), 0u) << "ticked before its period was over";
    wsTestAdvanceClock(1);
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    EXPECT_EQ(queuedTicks(client, 2), 1u);
    wsTestDrainQueue(100);
    wsTestSetManualClock(false); // the real clock takes over again
    EXPECT_TRUE(waitForQueuedTick(client, 1));
    wsStopTimer(hab, client, 1);
    wsStopTimer(hab, client, 2);
}

TEST_F(WsTest, NeverMoreThanOneTickWaits)
{
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    wsTestAdvanceClock(20);
    ASSERT_EQ(queuedTicks(client, 1), 1u);
    wsTestAdvanceClock(300); // fifteen periods without handling a message
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    clientLog().clear();
    wsStopTimer(hab, client, 1);
}

TEST_F(WsTest, ASlowTickHandlerGetsNoBacklog)
{
    // Each tick takes longer than the period, and the clock runs on while it
    // is handled, as in a long paint.
    static std::vector<unsigned> waitingDuringHandler;
    static HWND theClient;
    waitingDuringHandler.clear();
    theClient = client;
    onClientMessage = [](HWND, unsigned msg, MPARAM, MPARAM) {
        if (msg != WM_TIMER || waitingDuringHandler.size() >= 3) return;
        for (int i = 0; i < 3; ++i) wsTestAdvanceClock(150);
        waitingDuringHandler.push_back(queuedTicks(theClient, 1));
    };
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 100));
    wsTestAdvanceClock(100);
    wsTestDrainQueue(5000); // each handled tick lets the next one come, three times
    wsStopTimer(hab, client, 1);
    onClientMessage = nullptr;
    ASSERT_EQ(waitingDuringHandler.size(), 3u);
    for (unsigned w : waitingDuringHandler) EXPECT_EQ(w, 1u) << "one tick overdue, never more";
}

TEST_F(WsTest, StoppingATimerEndsItsTicksAndDropsTheWaitingOne)
{
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    wsTestAdvanceClock(20);
    ASSERT_EQ(queuedTicks(client, 1), 1u);
    ASSERT_TRUE(wsStopTimer(hab, client, 1));
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    wsTestAdvanceClock(200);
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    EXPECT_FALSE(wsStopTimer(hab, client, 1)) << "no such timer any more";
}

TEST_F(WsTest, RestartingATimerKeepsOneTimer)
{
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    wsTestAdvanceClock(20);
    ASSERT_EQ(queuedTicks(client, 1), 1u);
    wsTestAdvanceClock(200);
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    wsStopTimer(hab, client, 1);
    EXPECT_EQ(queuedTicks(client, 1), 0u);
    wsTestAdvanceClock(200);
    EXPECT_EQ(queuedTicks(client, 1), 0u) << "a second timer would still tick";
}

TEST_F(WsTest, TimersOfDifferentIdsTickSeparately)
{
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    ASSERT_TRUE(wsStartTimer(hab, client, 2, 20));
    wsTestAdvanceClock(20);
    ASSERT_EQ(queuedTicks(client, 1), 1u);
    ASSERT_EQ(queuedTicks(client, 2), 1u);
    wsTestAdvanceClock(100);
    EXPECT_EQ(queuedTicks(client, 1), 1u);
    EXPECT_EQ(queuedTicks(client, 2), 1u);
    wsStopTimer(hab, client, 1);
    EXPECT_EQ(queuedTicks(client, 2), 1u);
    wsStopTimer(hab, client, 2);
}

TEST_F(WsTest, AHandledTickLetsTheNextOneCome)
{
    wsTestSetManualClock(true);
    ASSERT_TRUE(wsStartTimer(hab, client, 1, 20));
    clientLog().clear();
    for (int round = 0; round < 3; ++round) {
        wsTestAdvanceClock(20);
        ASSERT_EQ(queuedTicks(client, 1), 1u);
        wsTestDrainQueue(100);
        EXPECT_EQ(queuedTicks(client, 1), 0u);
    }
    EXPECT_EQ(countOf(clientLog(), WM_TIMER), 3u);
    wsStopTimer(hab, client, 1);
}
