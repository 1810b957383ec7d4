// The menu bar built from the table, and check marks through MM_* messages.
#include "ws_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace fx;

namespace {

QMenuBar *bar(HWND menu) { return static_cast<QMenuBar *>(wsTestNativeObject(menu)); }

// Every action under the bar, depth first, with the path of titles to it.
void collect(const QList<QAction *> &actions, const QString &path, std::vector<std::pair<QString, QAction *>> &out)
{
    for (QAction *a : actions) {
        const QString here = path.isEmpty() ? a->text() : path + " / " + a->text();
        out.emplace_back(here, a);
        if (a->menu()) collect(a->menu()->actions(), here, out);
    }
}

QAction *actionAt(HWND menu, const QString &path)
{
    std::vector<std::pair<QString, QAction *>> all;
    collect(bar(menu)->actions(), QString(), all);
    for (auto &[p, a] : all)
        if (p == path) return a;
    return nullptr;
}

bool marked(HWND menu, unsigned id)
{
    const MRESULT r = wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(id, 1), MIA_CHECKED);
    EXPECT_TRUE(r == 0 || r == MIA_CHECKED) << "id " << id << " result " << r;
    return r == MIA_CHECKED;
}

} // namespace

TEST_F(WsTest, MenuComesFromTheTableWithMnemonicsAndHints)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(bar(menu), frameWidget()->menuBar());

    std::vector<std::pair<QString, QAction *>> all;
    collect(bar(menu)->actions(), QString(), all);
    std::vector<QString> paths;
    for (auto &[p, a] : all) paths.push_back(a->isSeparator() ? p + "(separator)" : p);
    const std::vector<QString> expected = {
        "&File",
        "&File / &Open...",
        "&File / &Mark\tCtrl+M",
        "&File / (separator)",
        "&File / E&xit && leave",
        "&View",
        "&View / &Zoom",
        "&View / &Zoom / &In",
        "&View / &Zoom / &Out",
        "&View / &Grid\tCtrl+G",
        "Plain",
    };
    EXPECT_EQ(paths, expected);
    // The hint is only shown: the menu items carry no shortcut of their own,
    // which would fire twice with the accelerator table.
    for (auto &[p, a] : all) EXPECT_TRUE(a->shortcut().isEmpty()) << p.toStdString();
}

TEST_F(WsTest, InitialMarksAreShownAndUnmarkedItemsHaveNoBox)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    struct Case {
        unsigned id;
        const char *path;
        bool mark;
    };
    const Case cases[] = {
        {M_OPEN, "&File / &Open...", false},
        {M_MARK, "&File / &Mark\tCtrl+M", true},
        {M_IN, "&View / &Zoom / &In", true},
        {M_OUT, "&View / &Zoom / &Out", false},
        {M_GRID, "&View / &Grid\tCtrl+G", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QAction *a = actionAt(menu, c.path);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(marked(menu, c.id), c.mark);
        EXPECT_EQ(a->isChecked(), c.mark);
        EXPECT_EQ(a->isCheckable(), c.mark);
    }
}

TEST_F(WsTest, MarksAreSetQueriedAndClearedThroughSubmenus)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    struct Case {
        unsigned id;
        const char *path;
    };
    for (Case c : {Case{M_OUT, "&View / &Zoom / &Out"}, Case{M_OPEN, "&File / &Open..."}, Case{M_PLAIN, "Plain"}}) {
        SCOPED_TRACE(c.path);
        QAction *a = actionAt(menu, c.path);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(wsSendMsg(menu, MM_SETITEMATTR, wsMP2(c.id, 1), wsMP2(MIA_CHECKED, MIA_CHECKED)), 1u);
        EXPECT_TRUE(marked(menu, c.id));
        EXPECT_TRUE(a->isChecked());
        EXPECT_EQ(wsSendMsg(menu, MM_SETITEMATTR, wsMP2(c.id, 1), wsMP2(MIA_CHECKED, 0)), 1u);
        EXPECT_FALSE(marked(menu, c.id));
        EXPECT_FALSE(a->isChecked());
    }
    // The others keep theirs.
    EXPECT_TRUE(marked(menu, M_IN));
    EXPECT_TRUE(marked(menu, M_MARK));
}

TEST_F(WsTest, WithoutSubmenuSearchOnlyTheBarIsSearched)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    EXPECT_EQ(wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(M_IN, 0), MIA_CHECKED), 0u);
    EXPECT_EQ(wsSendMsg(menu, MM_SETITEMATTR, wsMP2(M_OUT, 0), wsMP2(MIA_CHECKED, MIA_CHECKED)), 0u);
    EXPECT_FALSE(marked(menu, M_OUT));
    EXPECT_EQ(wsSendMsg(menu, MM_SETITEMATTR, wsMP2(M_PLAIN, 0), wsMP2(MIA_CHECKED, MIA_CHECKED)), 1u);
    EXPECT_EQ(wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(M_PLAIN, 0), MIA_CHECKED), MRESULT(MIA_CHECKED));
}

TEST_F(WsTest, QueryGivesOnlyTheMaskedAttributes)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    EXPECT_EQ(wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(M_MARK, 1), 0x4000), 0u);
    EXPECT_EQ(wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(M_MARK, 1), 0x6000), MRESULT(MIA_CHECKED));
    // A mask without MIA_CHECKED changes no mark.
    wsSendMsg(menu, MM_SETITEMATTR, wsMP2(M_MARK, 1), wsMP2(0x4000, 0));
    EXPECT_TRUE(marked(menu, M_MARK));
    EXPECT_EQ(wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(999, 1), MIA_CHECKED), 0u);
}

TEST_F(WsTest, ChoosingAnItemPostsItsCommandAndLeavesTheMarkAlone)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    struct Case {
        unsigned id;
        const char *path;
        bool mark;
    };
    for (Case c : {Case{M_OPEN, "&File / &Open...", false}, Case{M_MARK, "&File / &Mark\tCtrl+M", true},
                   Case{M_IN, "&View / &Zoom / &In", true}, Case{M_PLAIN, "Plain", false}}) {
        SCOPED_TRACE(c.path);
        clientLog().clear();
        QAction *a = actionAt(menu, c.path);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(countOf(clientLog(), WM_COMMAND), 0u) << "posted, not sent";
        wsTestDrainQueue(500);
        ASSERT_EQ(countOf(clientLog(), WM_COMMAND), 1u);
        for (const Logged &l : clientLog()) {
            if (l.msg == WM_COMMAND) {
                EXPECT_EQ(wsLow(l.mp1), c.id);
            }
        }
        EXPECT_EQ(marked(menu, c.id), c.mark);
        EXPECT_EQ(a->isChecked(), c.mark);
    }
}

TEST_F(WsTest, TypedCallsSetAndReadMarksAndGreyedItems)
{
    HWND menu = wsWindowFromID(frame, FID_MENU);
    QAction *a = actionAt(menu, "&View / &Zoom / &Out");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(wsMenuMarked(menu, M_OUT));
    for (bool on : {true, true, false, false, true}) {
        wsMenuSetMarked(menu, M_OUT, on);
        EXPECT_EQ(wsMenuMarked(menu, M_OUT), on);
        EXPECT_EQ(a->isChecked(), on);
    }
    for (bool greyed : {true, false}) {
        wsMenuSetGreyed(menu, M_OUT, greyed);
        EXPECT_EQ(wsMenuGreyed(menu, M_OUT), greyed);
        EXPECT_EQ(a->isEnabled(), !greyed);
        EXPECT_TRUE(wsMenuMarked(menu, M_OUT)) << "greying took the mark";
    }
    // An id the menu lacks reads as unmarked and enabled, and setting it does nothing.
    wsMenuSetMarked(menu, 999, true);
    EXPECT_FALSE(wsMenuMarked(menu, 999));
    EXPECT_FALSE(wsMenuGreyed(menu, 999));
}
