// The menu bar built from the rows: labels with mnemonics and hints, check
// and radio marks that are the program's, greying, and the shortcuts, in the
// main window, its dialogs and side windows, and while it is full screen.
#include "fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

using namespace fx;
using namespace demo;

namespace {

// Every action under the bar, depth first, with the path of titles to it.
void collect(const QList<QAction *> &actions, const QString &path, std::vector<std::pair<QString, QAction *>> &out)
{
    for (QAction *a : actions) {
        const QString here = path.isEmpty() ? a->text() : path + " / " + a->text();
        out.emplace_back(here, a);
        if (a->menu()) collect(a->menu()->actions(), here, out);
    }
}

std::string commands()
{
    std::string out;
    for (const std::string &h : heard())
        if (h.rfind("command ", 0) == 0) out += (out.empty() ? "" : ", ") + h.substr(8);
    return out;
}

} // namespace

TEST_F(UiQt, TheMenuComesFromTheRowsWithMnemonicsAndHints)
{
    std::vector<std::pair<QString, QAction *>> all;
    collect(mainWidget()->menuBar()->actions(), QString(), all);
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
        "&View / &Small",
        "&View / &Large",
        "Plain",
    };
    EXPECT_EQ(paths, expected);
}

// A submenu's items set anew: the old ones go, the new ones are chosen as
// any item, in their order, and a second list replaces the first.
TEST_F(UiQt, ASubmenusItemsAreSetAnew)
{
    using ui::ItemKind;
    ui::setSubmenuItems(M_ZOOM, {{501, 0, ItemKind::Command, "~1 lattice.qsr", {}, 0, 0},
                                 {0, 0, ItemKind::Separator, "", {}, 0, 0},
                                 {502, 0, ItemKind::Command, "2 <b>a & b</b>.obj", {}, 0, 0}});
    auto under = [] {
        std::vector<std::pair<QString, QAction *>> all;
        collect(mainWidget()->menuBar()->actions(), QString(), all);
        std::vector<QString> paths;
        for (auto &[p, a] : all)
            if (p.startsWith("&View / &Zoom / ")) paths.push_back(a->isSeparator() ? p + "(separator)" : p);
        return paths;
    };
    EXPECT_EQ(under(), (std::vector<QString>{"&View / &Zoom / &1 lattice.qsr", "&View / &Zoom / (separator)",
                                             "&View / &Zoom / 2 <b>a && b</b>.obj"}));
    EXPECT_EQ(actionOf(M_IN), nullptr) << "an old item is still there";
    clearHeard();
    ASSERT_NE(actionOf(502), nullptr);
    actionOf(502)->trigger();
    settle();
    EXPECT_EQ(commands(), "502");
    ui::setGreyed(501, true);
    EXPECT_FALSE(actionOf(501)->isEnabled());
    ui::setSubmenuItems(M_ZOOM, {{503, 0, ItemKind::Command, "Only", {}, 0, 0}});
    EXPECT_EQ(under(), (std::vector<QString>{"&View / &Zoom / Only"}));
    EXPECT_EQ(actionOf(501), nullptr);
    ui::setSubmenuItems(M_ZOOM, {});
    EXPECT_TRUE(under().empty());
    ui::setSubmenuItems(9999, {{504, 0, ItemKind::Command, "Nowhere", {}, 0, 0}}); // no such submenu
    EXPECT_EQ(actionOf(504), nullptr);
}

// The whole menu at the pointer: the bar's own menus in one context menu,
// full screen (no bar shown) too.
TEST_F(UiQt, TheWholeMenuPopsUpAtThePointer)
{
    for (const bool full : {false, true}) {
        ui::setFullScreen(full);
        settle();
        ui::popUpMenu();
        QMenu *popup = nullptr;
        ASSERT_TRUE(waitFor([&] {
            popup = mainWidget()->findChild<QMenu *>(QStringLiteral("ui::popUpMenu"));
            return popup && popup->isVisible();
        })) << "no menu popped up";
        EXPECT_EQ(popup->actions(), mainWidget()->menuBar()->actions());
        ASSERT_FALSE(popup->actions().isEmpty());
        EXPECT_NE(popup->actions().front()->menu(), nullptr) << "its items are not the bar's menus";
        QPointer<QMenu> gone(popup);
        popup->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull()) << "the closed menu stays";
    }
    ui::setFullScreen(false);
    settle();
}

TEST_F(UiQt, ChecksAndRadiosShowQtsOwnMarks)
{
    struct Case {
        unsigned id;
        bool checkable;
        int group; // 0: none; items with the same number share one exclusive group
    };
    const Case cases[] = {
        {M_OPEN, false, 0}, {M_MARK, true, 0}, {M_GRID, true, 0}, {M_IN, true, 1},
        {M_OUT, true, 1},   {M_SMALL, true, 2}, {M_LARGE, true, 2}, {M_PLAIN, false, 0},
    };
    std::map<int, QActionGroup *> groups;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QAction *a = actionOf(c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isCheckable(), c.checkable);
        EXPECT_FALSE(a->isChecked()) << "nothing is marked before the program says";
        if (!c.group) {
            EXPECT_EQ(a->actionGroup(), nullptr);
            continue;
        }
        ASSERT_NE(a->actionGroup(), nullptr);
        EXPECT_TRUE(a->actionGroup()->isExclusive()) << "a radio mark, not a check box";
        if (!groups.count(c.group)) groups[c.group] = a->actionGroup();
        EXPECT_EQ(a->actionGroup(), groups[c.group]);
    }
    EXPECT_NE(groups[1], groups[2]);
}

TEST_F(UiQt, MarksAreWhatTheProgramSets)
{
    struct Step {
        unsigned id;
        bool on;
        std::vector<unsigned> markedAfter;
    };
    const Step steps[] = {
        {M_MARK, true, {M_MARK}},
        {M_IN, true, {M_MARK, M_IN}},
        {M_OUT, true, {M_MARK, M_OUT}}, // the radio takes its group's mark
        {M_SMALL, true, {M_MARK, M_OUT, M_SMALL}},
        {M_MARK, false, {M_OUT, M_SMALL}},
        {M_OUT, false, {M_SMALL}},
        {M_OPEN, true, {M_OPEN, M_SMALL}}, // a marked command shows its mark
        {9999, true, {M_OPEN, M_SMALL}},   // an unknown id changes nothing
    };
    const unsigned all[] = {M_OPEN, M_MARK, M_IN, M_OUT, M_GRID, M_SMALL, M_LARGE, M_PLAIN};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.id << (s.on ? " on" : " off"));
        ui::setMarked(s.id, s.on);
        for (unsigned id : all) {
            const bool want = std::find(s.markedAfter.begin(), s.markedAfter.end(), id) != s.markedAfter.end();
            EXPECT_EQ(ui::marked(id), want) << id;
            EXPECT_EQ(actionOf(id)->isChecked(), want) << "shown for " << id;
        }
    }
    EXPECT_FALSE(ui::marked(9999));
}

TEST_F(UiQt, ChoosingAnItemTellsTheProgramAndLeavesTheMarksToIt)
{
    ui::setMarked(M_IN, true);
    struct Case {
        unsigned id;
    };
    for (unsigned id : {M_GRID, M_OUT, M_IN, M_MARK, M_PLAIN}) {
        SCOPED_TRACE(id);
        clearHeard();
        actionOf(id)->trigger();
        settle();
        EXPECT_EQ(commands(), std::to_string(id));
        // Qt toggled the mark as it was chosen; the program has not said so.
        EXPECT_TRUE(actionOf(M_IN)->isChecked());
        EXPECT_FALSE(actionOf(M_OUT)->isChecked());
        EXPECT_FALSE(actionOf(M_GRID)->isChecked());
        EXPECT_FALSE(actionOf(M_MARK)->isChecked());
    }
}

TEST_F(UiQt, AGreyedItemCannotBeChosenByMenuOrShortcut)
{
    EXPECT_FALSE(ui::greyed(M_GRID));
    ui::setGreyed(M_GRID, true);
    ui::setGreyed(M_ZOOM, true);
    EXPECT_TRUE(ui::greyed(M_GRID));
    EXPECT_FALSE(actionOf(M_GRID)->isEnabled());
    EXPECT_FALSE(actionOf(M_ZOOM)->isEnabled()) << "a submenu greys too";
    actionOf(M_GRID)->trigger();
    QTest::keyClick(mainWidget(), Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_EQ(commands(), "");
    ui::setGreyed(M_GRID, false);
    EXPECT_TRUE(actionOf(M_GRID)->isEnabled());
    QTest::keyClick(mainWidget(), Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_EQ(commands(), std::to_string(M_GRID));
    // Nor by the shortcut of an item in a greyed submenu, until it is not.
    clearHeard();
    ui::setGreyed(M_FILE, true);
    EXPECT_FALSE(ui::greyed(M_MARK)) << "its own greying is its own";
    QTest::keyClick(mainWidget(), Qt::Key_M, Qt::ControlModifier);
    settle();
    EXPECT_EQ(commands(), "");
    EXPECT_EQ(demo::countOf("key 0 109 mods 2"), 1) << "the key went to the picture";
    ui::setGreyed(M_MARK, true);
    ui::setGreyed(M_FILE, false);
    EXPECT_FALSE(actionOf(M_MARK)->isEnabled()) << "still greyed itself";
    EXPECT_TRUE(actionOf(M_OPEN)->isEnabled());
    QTest::keyClick(mainWidget(), Qt::Key_End);
    settle();
    EXPECT_EQ(commands(), std::to_string(M_OPEN));
}

TEST_F(UiQt, ANewLabelKeepsTheShortcutHint)
{
    struct Case {
        unsigned id;
        const char *label;
        QString shown;
    };
    const Case cases[] = {
        {M_MARK, "~Unmark", "&Unmark\tCtrl+M"},
        {M_OPEN, "Open ~Again...", "Open &Again..."},
        {M_ZOOM, "~Zoom & Pan", "&Zoom && Pan"},
    };
    for (const Case &c : cases) {
        ui::setLabel(c.id, c.label);
        EXPECT_EQ(actionOf(c.id)->text(), c.shown);
    }
}

namespace {

struct ShortcutCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    unsigned command;
    bool inAField; // a text field keeps it for its cursor
};
const ShortcutCase shortcutCases[] = {
    {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, M_MARK, true},
    {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, M_GRID, true},
    {"Ctrl+Shift+M", Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, M_EXIT, true},
    {"End", Qt::Key_End, Qt::NoModifier, M_OPEN, false},
    {"F10", Qt::Key_F10, Qt::NoModifier, M_SMALL, true},
};

} // namespace

TEST_F(UiQt, ShortcutsWorkInTheMainWindowItsDialogsPanesAndSideWindows)
{
    ui::Dialog *dialog = ui::openDialog(sample, loggingEvents());
    ui::Dialog *pane = ui::openDialog(demo::pane, loggingEvents(), ui::Place::DockRight);
    ui::SideWindow *side = ui::openSideWindow(SIDE_WINDOW, "Side", 300, 200, {});
    side->show(true);
    struct Where {
        const char *name;
        std::function<QWidget *()> focus; // the widget with the keyboard
    };
    const Where places[] = {
        {"main window", [] { return static_cast<QWidget *>(mainWidget()); }},
        {"dialog, on its slider", [dialog] { return controlOf(dialog, C_HSLIDER); }},
        {"dialog, on its field", [dialog] { return controlOf(dialog, C_FIELD); }},
        {"pane", [pane] { return controlOf(pane, C_PANE_OK); }},
        {"side window", [side] { return static_cast<QWidget *>(nullptr); }},
        {"main window, full screen", [] {
             ui::setFullScreen(true);
             return static_cast<QWidget *>(mainWidget());
         }},
    };
    for (const Where &w : places) {
        QWidget *target = w.focus();
        if (!target) target = QApplication::topLevelWidgets().value(0);
        if (std::string(w.name) == "side window")
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->windowTitle() == "Side") target = top;
        ASSERT_TRUE(activate(target->window())) << w.name;
        target->setFocus();
        for (const ShortcutCase &c : shortcutCases) {
            if (!c.inAField && qobject_cast<QLineEdit *>(target)) continue;
            SCOPED_TRACE(testing::Message() << c.name << " in the " << w.name);
            clearHeard();
            QTest::keyClick(target, c.key, c.modifiers);
            settle();
            EXPECT_EQ(commands(), std::to_string(c.command));
        }
    }
    EXPECT_TRUE(dialog->shown()) << "the dialog's keys were not taken for its own";
}

TEST_F(UiQt, KeysThatNoShortcutTakesGoToThePicture)
{
    struct Case {
        int key; // a character, or a Qt::Key
        Qt::KeyboardModifiers modifiers;
        const char *heard; // "key KEY CHARACTER mods MODIFIERS"
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, "key 10 0 mods 0"},
        {Qt::Key_PageUp, Qt::ShiftModifier, "key 6 0 mods 1"},
        {'a', Qt::NoModifier, "key 0 97 mods 0"},
        {'A', Qt::ShiftModifier, "key 0 65 mods 1"},
        {'q', Qt::ControlModifier, "key 0 113 mods 2"}, // no item has Ctrl+Q
        {Qt::Key_Home, Qt::NoModifier, "key 9 0 mods 0"},
    };
    ASSERT_TRUE(activate(mainWidget()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heard);
        clearHeard();
        // A character as the keyboard types it (with its text), or a key.
        if (c.key < 0x80) QTest::keyClick(mainWidget(), char(c.key), c.modifiers);
        else QTest::keyClick(mainWidget(), Qt::Key(c.key), c.modifiers);
        settle();
        EXPECT_EQ(heard(), std::vector<std::string>{c.heard});
    }
}
