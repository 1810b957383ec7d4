// Edit > Undo and Redo: each kind of change the user makes is one entry,
// Undo gives the record before it and Redo the one after, the items are
// greyed when there is nothing to undo or redo, a burst (a drag, a held key,
// the wheel) is one entry till it ends or pauses, and the clock running by
// itself is never undone.
#include "scenario.h"
#include "view_support.h"

#include "Quarvel-SR.h"

#include <ostream>
#include <string>

using namespace scenario;
using view_support::pointerAt;

namespace {

// Every field of the record the view is made of, written out here (not the
// history's own comparison): what acts on pictures, and the clock's switches.
bool sameRecord(const viewSettings &a, const viewSettings &b)
{
    return viewShowsSame(&a, &b) && a.loop == b.loop && a.frozen == b.frozen && a.timeRate == b.timeRate;
}

void pressKey(ui::Key key, bool repeat = false)
{
    ui::KeyPress k;
    k.key = key;
    k.repeat = repeat;
    ui::test::press(k);
}

// A drag with the left button over the picture in `moves` steps of 12 pixels.
void dragRight(int moves)
{
    const int y = ui::pictureHeight() / 2, x = ui::pictureWidth() / 3;
    ui::test::pointer(pointerAt(ui::Pointer::Press, x, y, ui::LeftButton, ui::LeftButton));
    for (int i = 1; i <= moves; ++i) ui::test::pointer(pointerAt(ui::Pointer::Move, x + 12 * i, y, 0, ui::LeftButton));
    ui::test::pointer(pointerAt(ui::Pointer::Release, x + 12 * moves, y, ui::LeftButton, 0));
    settle();
}

void wheel(int notches)
{
    ui::Pointer p = pointerAt(ui::Pointer::Wheel, ui::pictureWidth() / 2, ui::pictureHeight() / 2, 0, 0);
    p.wheel = 120;
    for (int i = 0; i < notches; ++i) ui::test::pointer(p);
    settle();
}

// One change of the user's, as the user makes it.
struct UserChange {
    const char *name;
    void (*make)();
    void (*prepare)() = nullptr; // what comes before, changes of its own included
};
ui::Dialog *speedDialog = nullptr;

const UserChange userChanges[] = {
    {"FogToggled", [] { choose(IDM_FOG); }},
    {"SphereChosen", [] { choose(IDM_SPHERE); }},
    {"EffectSwitched", [] { choose(IDM_CONTRACTION); }},
    {"TimeRateChosen", [] { choose(IDM_RATE_FIRST + 4); }},
    {"StepForward", [] { choose(IDM_STEP_FORWARD); }},
    {"ClockStarted", [] { choose(IDM_FREEZE); }},
    // The wheel's entry ends at the command, which is one of its own: Undo
    // gives the moved camera.
    {"ResetViewAfterMoving", [] { choose(IDM_RESET_VIEW); }, [] { wheel(2); }},
    {"SpeedSliderMoved", [] { scenario::setValue(speedDialog, IDC_SP_BAR, 25); },
     [] { speedDialog = openDialog(IDM_SPEED); }},
    {"TranslateButton", [] {
         ui::Dialog *d = openDialog(IDM_TRANSLATE);
         click(d, IDC_TR_PLUS_X);
     }},
    {"SpeedTypedAndApplied", [] {
         ui::Dialog *d = openDialog(IDM_SET_VALUES);
         typeText(d, IDC_SV_SPEED, "0.8");
         click(d, IDC_SV_OK);
     }},
    {"DragOfThePicture", [] { dragRight(5); }},
    {"HeldArrowKey", [] {
         pressKey(ui::Key::Left);
         for (int i = 0; i < 4; ++i) pressKey(ui::Key::Left, true);
     }},
    {"WheelTurned", [] { wheel(3); }},
    // The swap negates the speed: both come back together.
    {"ObjectFrameChosen", [] { choose(IDM_FRAME_OBJECT); },
     [] { scenario::setValue(openDialog(IDM_SPEED), IDC_SP_BAR, 30); }},
};

class UndoRedo : public ::testing::TestWithParam<UserChange> {};
void PrintTo(const UserChange &c, std::ostream *os) { *os << c.name; }

const UserChange *current = nullptr;

// Entries to undo: counted by undoing them all and redoing them all.
std::size_t entries()
{
    const viewSettings now = view;
    std::size_t n = 0;
    while (!greyed(IDM_UNDO) && n < 1000) {
        choose(IDM_UNDO);
        ++n;
    }
    for (std::size_t i = 0; i < n; ++i) choose(IDM_REDO);
    EXPECT_TRUE(sameRecord(view, now)) << "undoing all and redoing all did not come back";
    return n;
}

void undoRedoScript()
{
    ASSERT_TRUE(settle());
    EXPECT_TRUE(greyed(IDM_UNDO)) << "nothing to undo at the start";
    EXPECT_TRUE(greyed(IDM_REDO));
    if (current->prepare) current->prepare();
    settle();
    ui::test::passTime(1000); // any burst has paused
    const viewSettings before = view;
    const Picture beforePicture = shownPicture();
    const std::size_t entriesBefore = entries();
    current->make();
    settle();
    const viewSettings after = view;
    const Picture afterPicture = shownPicture();
    ASSERT_FALSE(greyed(IDM_UNDO)) << "the change left nothing to undo";
    EXPECT_TRUE(greyed(IDM_REDO));

    EXPECT_EQ(entries(), entriesBefore + 1) << "the change was not one entry";
    ASSERT_TRUE(choose(IDM_UNDO));
    EXPECT_FALSE(sameRecord(before, after)) << "the change changed nothing";
    EXPECT_TRUE(sameRecord(view, before)) << "Undo did not give the record before the change";
    EXPECT_TRUE(shownPicture() == beforePicture) << "the picture after Undo is not the one before the change";
    EXPECT_FALSE(greyed(IDM_REDO));
    ASSERT_TRUE(choose(IDM_REDO));
    EXPECT_TRUE(sameRecord(view, after)) << "Redo did not give the record after the change";
    EXPECT_TRUE(shownPicture() == afterPicture) << "the picture after Redo is not the one after the change";
    EXPECT_TRUE(greyed(IDM_REDO));
    ui::test::closeMainWindow();
}

// Each change on its own: one entry exactly, Undo the record before it
// (the start view, or the one the steps before it left), Redo the one after.
TEST_P(UndoRedo, UndoGivesTheRecordBeforeAndRedoTheOneAfter)
{
    current = &GetParam();
    EXPECT_SCENARIO(undoRedoScript);
}
INSTANTIATE_TEST_SUITE_P(EachChange, UndoRedo, ::testing::ValuesIn(userChanges),
                         [](const ::testing::TestParamInfo<UserChange> &i) { return std::string(i.param.name); });

// The single changes from the start view: Undo is the start view itself.
SCENARIO(UndoRedo, OneChangeFromTheStartUndoesToTheStartView)
{
    ASSERT_TRUE(settle());
    const viewSettings start = view;
    const Picture startPicture = shownPicture();
    for (const UserChange &c : userChanges) {
        if (c.prepare) continue;
        c.make();
        settle();
        while (ui::test::dialogs().size()) ui::test::closeDialog(*ui::test::dialogs().back());
        ASSERT_TRUE(choose(IDM_UNDO)) << c.name;
        EXPECT_TRUE(sameRecord(view, start)) << c.name << ": Undo did not give the start view";
        EXPECT_TRUE(shownPicture() == startPicture) << c.name;
        EXPECT_TRUE(greyed(IDM_UNDO)) << c.name << " was more than one entry";
        // The next change makes Redo's entry go.
        EXPECT_FALSE(greyed(IDM_REDO)) << c.name;
    }
    choose(IDM_TEXTURE);
    EXPECT_TRUE(greyed(IDM_REDO)) << "a new change keeps the undone one";
    ui::test::closeMainWindow();
}

// A sequence undone step by step and redone, through the shortcuts.
SCENARIO(UndoRedo, ShortcutsWalkTheHistoryBothWays)
{
    ASSERT_TRUE(settle());
    std::vector<viewSettings> seen{view};
    for (unsigned id : {IDM_FOG, IDM_SPHERE, IDM_STEP_FORWARD, IDM_TEXTURE}) {
        choose(id);
        seen.push_back(view);
    }
    for (std::size_t i = seen.size() - 1; i > 0; --i) {
        ui::test::type(U'z', ui::Ctrl);
        EXPECT_TRUE(sameRecord(view, seen[i - 1])) << "Ctrl+Z from entry " << i;
    }
    EXPECT_TRUE(greyed(IDM_UNDO));
    ui::test::type(U'z', ui::Ctrl); // nothing left: nothing happens
    EXPECT_TRUE(sameRecord(view, seen[0]));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        ui::test::type(U'Z', ui::Ctrl | ui::Shift);
        EXPECT_TRUE(sameRecord(view, seen[i])) << "Ctrl+Shift+Z to entry " << i;
    }
    EXPECT_TRUE(greyed(IDM_REDO));
    ui::test::closeMainWindow();
}

// Two drags with a pause between: two entries; two drags with a new press
// between and no pause: two entries too (a press starts a drag of its own).
SCENARIO(UndoRedo, DragsAreOneEntryEachAndAPauseEndsAWheelBurst)
{
    ASSERT_TRUE(settle());
    const viewSettings start = view;
    dragRight(3);
    const viewSettings oneDrag = view;
    dragRight(3);
    EXPECT_FALSE(sameRecord(view, oneDrag));
    choose(IDM_UNDO);
    EXPECT_TRUE(sameRecord(view, oneDrag)) << "two drags made one entry";
    choose(IDM_UNDO);
    EXPECT_TRUE(sameRecord(view, start));

    // The wheel: a turn, a pause, a turn: two entries; no pause: one.
    choose(IDM_FOG);
    const viewSettings fogged = view;
    wheel(2);
    ui::test::passTime(1000);
    const viewSettings firstTurn = view;
    wheel(2);
    choose(IDM_UNDO);
    EXPECT_TRUE(sameRecord(view, firstTurn)) << "the pause did not end the wheel's entry";
    choose(IDM_UNDO);
    EXPECT_TRUE(sameRecord(view, fogged));
    wheel(2);
    ui::test::passTime(100);
    wheel(2);
    choose(IDM_UNDO);
    EXPECT_TRUE(sameRecord(view, fogged)) << "turns without a pause made two entries";
    ui::test::closeMainWindow();
}

// The clock running is not undone: Undo of a switch keeps the time as the
// clock has it now, and Undo of a step moves the running time back by the
// step alone.
SCENARIO(UndoRedo, TheRunningClockIsNoChange)
{
    ASSERT_TRUE(settle());
    choose(IDM_FREEZE); // the clock runs
    ui::test::passTime(1000);
    choose(IDM_FOG);
    ui::test::passTime(1000);
    const double running = localTime();
    ASSERT_GT(running, 15.0) << "the clock did not run";
    choose(IDM_UNDO);
    EXPECT_EQ(view.fog, 0);
    EXPECT_EQ(localTime(), running) << "Undo of Fog moved the time";
    choose(IDM_STEP_FORWARD);
    const double stepped = localTime();
    ui::test::passTime(500);
    const double later = localTime();
    choose(IDM_UNDO);
    EXPECT_EQ(localTime(), later - (stepped - running)) << "Undo of a step went back by more than the step";
    // Two undos take the clock's start back: frozen again, at the time now.
    choose(IDM_UNDO);
    EXPECT_EQ(view.frozen, 1);
    ui::test::closeMainWindow();
}

// At most 100 entries: the oldest go.
SCENARIO(UndoRedo, TheHistoryKeepsTheLastHundredChanges)
{
    ASSERT_TRUE(settle());
    for (int i = 0; i < 103; ++i) choose(IDM_FOG);
    int undone = 0;
    while (!greyed(IDM_UNDO) && undone < 200) {
        choose(IDM_UNDO);
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    // 103 toggles from off: the oldest kept entry began at on, after the third.
    EXPECT_EQ(view.fog, 1);
    ui::test::closeMainWindow();
}

} // namespace
