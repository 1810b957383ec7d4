// The help instance: panels, index, help on using help, an unreadable
// library, and the mapping of F1 through the help table.
#include "ws_fixture.h"

#include "help_library.h"

#include <QMainWindow>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QAction>
#include <QWidget>

using namespace fx;

namespace {

QWidget *helpWindow(HWND help) { return static_cast<QWidget *>(wsTestNativeObject(help)); }
QString shownText(HWND help) { return helpWindow(help)->findChild<QTextBrowser *>()->toPlainText(); }
QString plain(const std::string &html)
{
    QTextDocument d;
    d.setHtml(QString::fromStdString(html));
    return d.toPlainText();
}
QAction *button(HWND help, const char *text)
{
    for (QAction *a : helpWindow(help)->findChild<QToolBar *>()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

class HelpTest : public WsTest {
protected:
    void SetUp() override
    {
        WsTest::SetUp();
        if (HasFatalFailure()) return;
        const HELPINIT hi = helpInit();
        help = wsCreateHelpInstance(hab, &hi);
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(wsAssociateHelpInstance(help, frame));
        library = help::loadLibrary(helpLibraryName);
        ASSERT_TRUE(library.ok) << library.error;
    }
    void TearDown() override
    {
        if (help) wsDestroyHelpInstance(help);
        WsTest::TearDown();
    }
    HWND help = nullptr;
    help::Library library;
};

} // namespace

TEST_F(HelpTest, NothingIsShownBeforeAsking)
{
    EXPECT_EQ(wsTestLastHelpPanel(), -2);
    EXPECT_FALSE(wsTestIsVisible(help));
    EXPECT_EQ(helpWindow(help)->windowTitle(), "Help for Fixture");
}

TEST_F(HelpTest, DisplayHelpShowsThePanel)
{
    for (int id : {1010, 5008, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(wsSendMsg(help, HM_DISPLAY_HELP, MPARAM(id), HM_RESOURCEID), 0u);
        EXPECT_EQ(wsTestLastHelpPanel(), id);
        EXPECT_TRUE(wsTestIsVisible(help));
        EXPECT_EQ(shownText(help), plain(library.find(id)->html));
    }
}

TEST_F(HelpTest, APanelTheLibraryLacksSaysSo)
{
    ASSERT_EQ(library.find(4242), nullptr);
    wsSendMsg(help, HM_DISPLAY_HELP, 4242, HM_RESOURCEID);
    EXPECT_EQ(wsTestLastHelpPanel(), 4242);
    EXPECT_TRUE(shownText(help).contains("4242"));
}

TEST_F(HelpTest, IndexAndUsingHelp)
{
    wsSendMsg(help, HM_HELP_INDEX, 0, 0);
    EXPECT_EQ(wsTestLastHelpPanel(), 0);
    EXPECT_EQ(shownText(help), plain(help::indexHtml(library)));
    wsSendMsg(help, HM_DISPLAY_HELP, 0, HM_RESOURCEID);
    EXPECT_EQ(wsTestLastHelpPanel(), -1);
    EXPECT_EQ(shownText(help), plain(help::usingHelpHtml()));
}

TEST_F(HelpTest, ButtonsGoToTheIndexBackAndUsingHelp)
{
    wsSendMsg(help, HM_DISPLAY_HELP, 1010, HM_RESOURCEID);
    wsSendMsg(help, HM_DISPLAY_HELP, 1020, HM_RESOURCEID);
    button(help, "Back")->trigger();
    EXPECT_EQ(wsTestLastHelpPanel(), 1010);
    button(help, "Index")->trigger();
    EXPECT_EQ(wsTestLastHelpPanel(), 0);
    button(help, "Using help")->trigger();
    EXPECT_EQ(wsTestLastHelpPanel(), -1);
    button(help, "Back")->trigger();
    EXPECT_EQ(wsTestLastHelpPanel(), 0);
}

TEST_F(HelpTest, LinksBetweenPanelsAreFollowed)
{
    wsSendMsg(help, HM_DISPLAY_HELP, 1000, HM_RESOURCEID);
    auto *browser = helpWindow(help)->findChild<QTextBrowser *>();
    ASSERT_TRUE(library.find(1000)->html.find("panel:1010") != std::string::npos);
    emit browser->anchorClicked(QUrl("panel:1010"));
    EXPECT_EQ(wsTestLastHelpPanel(), 1010);
}

TEST_F(WsTest, AnUnreadableLibraryStillGivesAnInstance)
{
    const HELPINIT hi = helpInit("no-such-library.hlp");
    HWND help = wsCreateHelpInstance(hab, &hi);
    ASSERT_NE(help, nullptr);
    const help::Library broken = help::loadLibrary("no-such-library.hlp");
    ASSERT_FALSE(broken.ok);
    for (auto show : {+[](HWND h) { wsSendMsg(h, HM_DISPLAY_HELP, 1010, HM_RESOURCEID); },
                      +[](HWND h) { wsSendMsg(h, HM_HELP_INDEX, 0, 0); }}) {
        show(help);
        EXPECT_EQ(wsTestLastHelpPanel(), -3);
        EXPECT_EQ(shownText(help), plain(help::unreadableLibraryHtml("no-such-library.hlp", broken.error)));
    }
    // Help on using help needs no library.
    wsSendMsg(help, HM_DISPLAY_HELP, 0, HM_RESOURCEID);
    EXPECT_EQ(wsTestLastHelpPanel(), -1);
    EXPECT_TRUE(wsDestroyHelpInstance(help));
}

TEST_F(HelpTest, ContextHelpFollowsTheHelpTable)
{
    struct Case {
        unsigned window, item;
        int panel;
    };
    const Case cases[] = {
        {FRAME_ID, M_FILE, 1010},      // submenu title with an entry
        {FRAME_ID, M_ZOOM, 1021},      // nested submenu title
        {FRAME_ID, M_GRID, 1024},      // command with an entry
        {FRAME_ID, M_OPEN, PANEL_GENERAL}, // no entry: the window's extended help
        {FRAME_ID, 0, PANEL_GENERAL},  // nothing highlighted
        {DLG_SAMPLE, C_VSLIDER, 5006}, // focused control
        {DLG_SAMPLE, C_OK, PANEL_SAMPLE},
        {DLG_SAMPLE, 0, PANEL_SAMPLE},
        {DLG_NOHELP, C_NOHELP_OK, -1}, // a window without an entry
        {DLG_NOHELP, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << "/" << c.item);
        EXPECT_EQ(wsTestContextHelpPanel(help, c.window, c.item), c.panel);
    }
}

TEST_F(WsTest, AnotherHelpTableIdGivesNoContextHelp)
{
    HELPINIT hi = helpInit();
    hi.phtHelpTable = unsigned(wsMP2(HELP_TABLE + 1, 0xFFFF));
    HWND help = wsCreateHelpInstance(hab, &hi);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(wsTestContextHelpPanel(help, FRAME_ID, M_FILE), -1);
    wsDestroyHelpInstance(help);
}

TEST_F(HelpTest, DestroyingTwiceIsHarmless)
{
    QPointer<QWidget> w = helpWindow(help);
    wsSendMsg(help, HM_HELP_INDEX, 0, 0);
    EXPECT_TRUE(wsDestroyHelpInstance(help));
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(wsDestroyHelpInstance(help));
    EXPECT_EQ(wsSendMsg(help, HM_HELP_INDEX, 0, 0), 0u);
    help = nullptr;
}

TEST_F(HelpTest, F1InTheFrameShowsItsExtendedHelpUntilDetached)
{
    QTest::keyClick(frameWidget(), Qt::Key_F1);
    EXPECT_EQ(wsTestLastHelpPanel(), int(PANEL_GENERAL));
    wsSendMsg(help, HM_HELP_INDEX, 0, 0);
    EXPECT_TRUE(wsAssociateHelpInstance(nullptr, client));
    QTest::keyClick(frameWidget(), Qt::Key_F1);
    EXPECT_EQ(wsTestLastHelpPanel(), 0) << "F1 no longer reaches the help instance";
}
