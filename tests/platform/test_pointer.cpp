// The pointer and the keyboard as the client's messages: Qt's own input
// events on the real windows (QTest), turned into posted WM_BUTTON*,
// WM_MOUSEMOVE, WM_MOUSEWHEEL and WM_CHAR, accelerators by virtual key and
// with Shift, and real input from the X server (xdotool). Accelerators and
// real keys need the keyboard focus, so these tests run alone.
#include "ws_fixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <string>

using namespace fx;

namespace {

std::vector<Logged> messagesOf(unsigned first, unsigned last)
{
    std::vector<Logged> out;
    for (const Logged &l : clientLog())
        if (l.msg >= first && l.msg <= last) out.push_back(l);
    return out;
}
std::vector<Logged> pointerMessages() { return messagesOf(WM_MOUSEMOVE, WM_MOUSEWHEEL); }

class PointerTest : public WsTest {
protected:
    void SetUp() override
    {
        WsTest::SetUp();
        if (HasFatalFailure()) return;
        clientLog().clear();
    }
    // The client's height in pixels, as its WM_SIZE told it.
    int height() const { return int(clientWindow()->height() * clientWindow()->devicePixelRatio()); }
};

} // namespace

TEST_F(PointerTest, ButtonsAndMovesComeWithThePositionFromTheLowerLeftTheButtonsAndTheKeys)
{
    QWindow *w = clientWindow();
    struct Step {
        const char *name;
        void (*act)(QWindow *);
        unsigned msg;
        int x, yFromTop;
        unsigned buttons, keys;
    };
    const Step steps[] = {
        {"left down", [](QWindow *w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 20)); }, WM_BUTTON1DOWN,
         10, 20, WS_BUTTON1, 0},
        {"dragged", [](QWindow *w) { QTest::mouseMove(w, QPoint(40, 25)); }, WM_MOUSEMOVE, 40, 25, WS_BUTTON1, 0},
        {"left up", [](QWindow *w) { QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(40, 25)); }, WM_BUTTON1UP, 40,
         25, 0, 0},
        {"middle down with Shift",
         [](QWindow *w) { QTest::mousePress(w, Qt::MiddleButton, Qt::ShiftModifier, QPoint(5, 6)); }, WM_BUTTON3DOWN,
         5, 6, WS_BUTTON3, KC_SHIFT},
        {"middle up", [](QWindow *w) { QTest::mouseRelease(w, Qt::MiddleButton, Qt::ShiftModifier, QPoint(5, 6)); },
         WM_BUTTON3UP, 5, 6, 0, KC_SHIFT},
        {"right down with Ctrl",
         [](QWindow *w) { QTest::mousePress(w, Qt::RightButton, Qt::ControlModifier, QPoint(70, 0)); },
         WM_BUTTON2DOWN, 70, 0, WS_BUTTON2, KC_CTRL},
        {"right up", [](QWindow *w) { QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(70, 0)); }, WM_BUTTON2UP, 70,
         0, 0, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        clientLog().clear();
        s.act(w);
        EXPECT_TRUE(pointerMessages().empty()) << "a pointer message was sent, not posted";
        wsTestDrainQueue(1000);
        // A press somewhere new comes after the move that takes the pointer there.
        const std::vector<Logged> got = pointerMessages();
        ASSERT_FALSE(got.empty());
        for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].msg, unsigned(WM_MOUSEMOVE));
        const Logged &last = got.back();
        EXPECT_EQ(last.hwnd, client);
        EXPECT_EQ(last.msg, s.msg);
        EXPECT_EQ(wsShortLow(last.mp1), s.x);
        EXPECT_EQ(wsShortHigh(last.mp1), height() - 1 - s.yFromTop);
        EXPECT_EQ(wsLow(last.mp2), s.buttons);
        EXPECT_EQ(wsHigh(last.mp2), s.keys);
    }
}

TEST_F(PointerTest, ADragBeyondTheWindowGivesPositionsOutsideIt)
{
    QWindow *w = clientWindow();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(w, QPoint(-15, -40));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-15, -40));
    wsTestDrainQueue(1000);
    const std::vector<Logged> got = pointerMessages();
    ASSERT_GE(got.size(), 3u);
    const Logged &drag = got[got.size() - 2];
    EXPECT_EQ(drag.msg, unsigned(WM_MOUSEMOVE));
    EXPECT_EQ(wsLow(drag.mp2), unsigned(WS_BUTTON1));
    EXPECT_EQ(wsShortLow(drag.mp1), -15);
    EXPECT_EQ(wsShortHigh(drag.mp1), height() - 1 + 40);
    EXPECT_EQ(got.back().msg, unsigned(WM_BUTTON1UP));
}

TEST_F(PointerTest, PointerMessagesTakeTheirTurnBehindWhatWasPostedBefore)
{
    ASSERT_TRUE(wsPostMsg(client, MSG_TEST, 1, 0));
    QTest::mousePress(clientWindow(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(wsPostMsg(client, MSG_TEST, 2, 0));
    QTest::mouseRelease(clientWindow(), Qt::LeftButton, {}, QPoint(8, 8));
    wsTestDrainQueue(1000);
    std::vector<unsigned> order;
    for (const Logged &l : clientLog())
        if (l.msg == MSG_TEST || l.msg == WM_BUTTON1DOWN || l.msg == WM_BUTTON1UP) order.push_back(l.msg);
    EXPECT_EQ(order, (std::vector<unsigned>{MSG_TEST, WM_BUTTON1DOWN, MSG_TEST, WM_BUTTON1UP}));
}

TEST_F(PointerTest, TheWheelGivesItsTurnInEighthsOfADegree)
{
    struct Turn {
        const char *name;
        QPoint angle;
        Qt::KeyboardModifiers mods;
        bool message;
        int turn;
        unsigned keys;
    };
    const Turn turns[] = {
        {"one notch away", {0, 120}, {}, true, 120, 0},
        {"two notches back with Ctrl", {0, -240}, Qt::ControlModifier, true, -240, KC_CTRL},
        {"a fine turn with Shift", {0, 15}, Qt::ShiftModifier, true, 15, KC_SHIFT},
        {"sideways only", {120, 0}, {}, false, 0, 0},
    };
    QWindow *w = clientWindow();
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.name);
        clientLog().clear();
        const QPointF at(12, 30);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), t.angle, Qt::NoButton, t.mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
        wsTestDrainQueue(1000);
        const std::vector<Logged> got = pointerMessages();
        if (!t.message) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msg, unsigned(WM_MOUSEWHEEL));
        EXPECT_EQ(wsShortLow(got[0].mp1), 12);
        EXPECT_EQ(wsShortHigh(got[0].mp1), height() - 1 - 30);
        EXPECT_EQ(wsShortLow(got[0].mp2), t.turn);
        EXPECT_EQ(wsHigh(got[0].mp2), t.keys);
    }
}

TEST_F(PointerTest, KeysComeAsCharactersAndVirtualKeys)
{
    struct Key {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *text;
        bool repeat, release;
        bool message;
        unsigned flags, ch, vk;
    };
    const Key keys[] = {
        {"left", Qt::Key_Left, {}, "", false, false, true, KC_VIRTUALKEY, 0, VK_LEFT},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, "", false, false, true, KC_VIRTUALKEY | KC_SHIFT, 0, VK_UP},
        {"right held down", Qt::Key_Right, {}, "", true, false, true, KC_VIRTUALKEY | KC_PREVDOWN, 0, VK_RIGHT},
        {"down let go", Qt::Key_Down, {}, "", false, true, true, KC_VIRTUALKEY | KC_KEYUP, 0, VK_DOWN},
        {"page up", Qt::Key_PageUp, {}, "", false, false, true, KC_VIRTUALKEY, 0, VK_PAGEUP},
        {"page down with ctrl", Qt::Key_PageDown, Qt::ControlModifier, "", false, false, true,
         KC_VIRTUALKEY | KC_CTRL, 0, VK_PAGEDOWN},
        {"a letter", Qt::Key_A, {}, "a", false, false, true, KC_CHAR, 'a', 0},
        {"space is both", Qt::Key_Space, {}, " ", false, false, true, KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE},
        {"shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", false, false, false, 0, 0, 0},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(k.name);
        clientLog().clear();
        QKeyEvent e(k.release ? QEvent::KeyRelease : QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.text),
                    k.repeat);
        QCoreApplication::sendEvent(frameWidget(), &e);
        wsTestDrainQueue(1000);
        const std::vector<Logged> got = messagesOf(WM_CHAR, WM_CHAR);
        if (!k.message) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].hwnd, client);
        EXPECT_EQ(wsLow(got[0].mp1), k.flags);
        EXPECT_EQ(wsHigh(got[0].mp1), 1u) << "repeat count";
        EXPECT_EQ(wsLow(got[0].mp2), k.ch);
        EXPECT_EQ(wsHigh(got[0].mp2), k.vk);
    }
}

TEST_F(PointerTest, AcceleratorsByVirtualKeyAndWithShiftTakeTheirKeys)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        unsigned command; // 0: none, the key goes to the client as WM_CHAR
    };
    const Case cases[] = {
        {"End", Qt::Key_End, {}, M_OPEN},
        {"Ctrl+Shift+M", Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, M_EXIT},
        {"Ctrl+M without Shift", Qt::Key_M, Qt::ControlModifier, M_MARK},
        {"Home, not in the table", Qt::Key_Home, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clientLog().clear();
        QTest::keyClick(frameWidget(), c.key, c.mods);
        wsTestDrainQueue(1000);
        const std::vector<Logged> commands = messagesOf(WM_COMMAND, WM_COMMAND);
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(wsLow(commands[0].mp1), c.command);
            // Only the release comes on, as a key up.
            for (const Logged &l : messagesOf(WM_CHAR, WM_CHAR))
                EXPECT_TRUE(wsLow(l.mp1) & KC_KEYUP) << "the accelerator's key press reached the client too";
        } else {
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(messagesOf(WM_CHAR, WM_CHAR).size(), 2u) << "press and release";
        }
    }
}

// ---- Real input from the X server -------------------------------------------

namespace {

void xdotool(const std::string &args)
{
    const std::string cmd = "xdotool " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

} // namespace

TEST_F(PointerTest, ARealDragWheelAndKeyReachTheClient)
{
    QMainWindow *f = frameWidget();
    f->raise();
    f->activateWindow();
    ASSERT_TRUE(waitFor([f] { return QGuiApplication::focusWindow() == f->windowHandle(); }));
    QWindow *w = clientWindow();
    const QPoint a = w->mapToGlobal(QPoint(20, 30)), b = w->mapToGlobal(QPoint(60, 10));
    clientLog().clear();
    xdotool("mousemove " + std::to_string(a.x()) + " " + std::to_string(a.y()) + " mousedown 1 mousemove " +
            std::to_string(b.x()) + " " + std::to_string(b.y()) + " mouseup 1 click 4 key --clearmodifiers Left");
    ASSERT_TRUE(waitFor([] { return !messagesOf(WM_CHAR, WM_CHAR).empty(); }));
    std::vector<unsigned> order;
    for (const Logged &l : clientLog()) {
        if (l.msg == WM_MOUSEMOVE) continue; // as many as the server sends
        if (l.msg == WM_BUTTON1DOWN || l.msg == WM_BUTTON1UP || l.msg == WM_MOUSEWHEEL || l.msg == WM_CHAR)
            order.push_back(l.msg);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_MOUSEWHEEL, WM_CHAR, WM_CHAR}));
    for (const Logged &l : clientLog()) {
        if (l.msg == WM_BUTTON1DOWN) {
            EXPECT_EQ(wsShortLow(l.mp1), 20);
            EXPECT_EQ(wsShortHigh(l.mp1), height() - 1 - 30);
        }
        if (l.msg == WM_BUTTON1UP) {
            EXPECT_EQ(wsShortLow(l.mp1), 60);
            EXPECT_EQ(wsShortHigh(l.mp1), height() - 1 - 10);
        }
        if (l.msg == WM_MOUSEWHEEL) {
            EXPECT_EQ(wsShortLow(l.mp2), 120) << "button 4 is the wheel turned away";
        }
        if (l.msg == WM_CHAR) {
            EXPECT_EQ(wsHigh(l.mp2), unsigned(VK_LEFT));
        }
    }
    // The drag's last move, with the button held, ended where the button came up.
    const Logged *lastMove = nullptr;
    for (const Logged &l : clientLog())
        if (l.msg == WM_MOUSEMOVE && (wsLow(l.mp2) & WS_BUTTON1)) lastMove = &l;
    ASSERT_NE(lastMove, nullptr) << "no move with the button held";
    EXPECT_EQ(wsShortLow(lastMove->mp1), 60);
}
