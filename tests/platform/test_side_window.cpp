// Side windows: a top-level window beside the frame showing a picture the
// program draws. Its size, the left button and the moves come to its
// procedure as messages (pixels from the lower-left corner, as for the
// client), the picture shows as given, the close button hides it, and it
// goes with its frame.
#include "ws_fixture.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <vector>

using namespace fx;

namespace {

std::vector<Logged> sideLog;

MRESULT SideProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    sideLog.push_back({hwnd, msg, mp1, mp2});
    return wsDefWindowProc(hwnd, msg, mp1, mp2);
}

class SideWindowTest : public WsTest {
protected:
    void SetUp() override
    {
        WsTest::SetUp();
        if (HasFatalFailure()) return;
        sideLog.clear();
        side = wsCreateSideWindow(frame, 4242, "Side", 320, 200, SideProc);
        ASSERT_NE(side, nullptr);
    }
    QWidget *widget() const { return static_cast<QWidget *>(wsTestNativeObject(side)); }
    std::vector<Logged> messages(unsigned msg) const
    {
        std::vector<Logged> out;
        for (const Logged &l : sideLog)
            if (l.msg == msg) out.push_back(l);
        return out;
    }
    HWND side = nullptr;
};

} // namespace

TEST_F(SideWindowTest, ComesHiddenAndTellsItsSizeWhenShown)
{
    EXPECT_FALSE(wsIsSideWindowShown(side));
    EXPECT_EQ(wsCreateSideWindow(nullptr, 1, "x", 10, 10, SideProc), nullptr) << "a side window needs a frame";
    ASSERT_TRUE(wsShowSideWindow(side, true));
    ASSERT_TRUE(waitFor([&] { return !messages(WM_SIZE).empty(); }));
    EXPECT_TRUE(wsIsSideWindowShown(side));
    const Logged size = messages(WM_SIZE).back();
    const double dpr = widget()->devicePixelRatioF();
    EXPECT_EQ(int(wsLow(size.mp2)), int(widget()->width() * dpr));
    EXPECT_EQ(int(wsHigh(size.mp2)), int(widget()->height() * dpr));
    EXPECT_EQ(widget()->width(), 320);
}

TEST_F(SideWindowTest, LeftButtonAndDragComeFromTheLowerLeft)
{
    ASSERT_TRUE(wsShowSideWindow(side, true));
    ASSERT_TRUE(waitFor([&] { return !messages(WM_SIZE).empty(); }));
    const int height = int(wsHigh(messages(WM_SIZE).back().mp2));
    QWidget *w = widget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(w, QPoint(30, 50));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(30, 50));
    QTest::mousePress(w, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(5, 5));
    wsTestDrainQueue(2000);
    const auto down = messages(WM_BUTTON1DOWN), moved = messages(WM_MOUSEMOVE), up = messages(WM_BUTTON1UP);
    ASSERT_EQ(down.size(), 1u) << "the right button makes no message";
    ASSERT_FALSE(moved.empty());
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(wsShortLow(down[0].mp1), 10);
    EXPECT_EQ(wsShortHigh(down[0].mp1), height - 1 - 20);
    EXPECT_EQ(wsLow(down[0].mp2), unsigned(WS_BUTTON1));
    EXPECT_EQ(wsShortLow(moved.back().mp1), 30);
    EXPECT_EQ(wsShortHigh(moved.back().mp1), height - 1 - 50);
    EXPECT_EQ(wsLow(moved.back().mp2), unsigned(WS_BUTTON1));
    EXPECT_EQ(wsLow(up[0].mp2), 0u);
    EXPECT_TRUE(messages(WM_BUTTON2DOWN).empty());
}

TEST_F(SideWindowTest, ShowsThePictureItIsGiven)
{
    ASSERT_TRUE(wsShowSideWindow(side, true));
    ASSERT_TRUE(waitFor([&] { return !messages(WM_SIZE).empty(); }));
    const int width = int(wsLow(messages(WM_SIZE).back().mp2)), height = int(wsHigh(messages(WM_SIZE).back().mp2));
    // Left half red, right half blue, with a green top row.
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &rgba[(std::size_t(y) * width + x) * 4];
            p[0] = y > 0 && x < width / 2 ? 255 : 0;
            p[1] = y == 0 ? 255 : 0;
            p[2] = y > 0 && x >= width / 2 ? 255 : 0;
            p[3] = 255;
        }
    EXPECT_FALSE(wsSetSidePicture(side, 0, height, rgba.data()));
    ASSERT_TRUE(wsSetSidePicture(side, width, height, rgba.data()));
    wsTestProcessEvents(100);
    const QImage shown = widget()->grab().toImage().scaled(width, height);
    EXPECT_EQ(shown.pixel(width / 4, height / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(3 * width / 4, height / 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown.pixel(width / 4, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(SideWindowTest, CloseButtonHidesItAndTheFrameTakesItAlong)
{
    ASSERT_TRUE(wsShowSideWindow(side, true));
    ASSERT_TRUE(waitFor([&] { return wsIsSideWindowShown(side); }));
    widget()->close();
    wsTestDrainQueue(2000);
    EXPECT_EQ(messages(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(wsIsSideWindowShown(side)) << "the default hides it";
    EXPECT_TRUE(messages(WM_QUIT).empty());
    ASSERT_TRUE(wsDestroyWindow(frame));
    frame = nullptr;
    EXPECT_EQ(messages(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(wsShowSideWindow(side, true)) << "the handle is gone with its frame";
}
