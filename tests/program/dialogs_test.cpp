// The control dialogs and the product information of the real program,
// opened from their menu commands and worked through their real controls
// as a user's clicks and slider moves.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "mubo.h"
#include "tarv.h"
#include "overlay.h"

#include <string>
#include <vector>

using namespace scenario;

namespace {

// Open and showing.
bool shows(const ui::Dialog *d) { return isOpen(d) && d->shown(); }

// Clicks `id` and expects exactly one picture to be asked for.
void clickRedraws(ui::Dialog *dlg, unsigned id)
{
    const unsigned before = paints();
    click(dlg, id);
    EXPECT_EQ(paints(), before + 1) << "control " << id << " did not redraw once";
}

} // namespace

// ---- Translation Control --------------------------------------------------

namespace {

struct MoveButton {
    const char *label;
    unsigned id;
    int axis;
    double direction; // of pos[axis] per step
};
// "+" moves the camera along its axis, on every axis: the scene goes the
// other way.
const MoveButton moveButtons[] = {
    {"+ X", IDC_TR_PLUS_X, 0, -1.0}, {"- X", IDC_TR_MINUS_X, 0, +1.0}, {"+ Y", IDC_TR_PLUS_Y, 1, -1.0},
    {"- Y", IDC_TR_MINUS_Y, 1, +1.0}, {"+ Z", IDC_TR_PLUS_Z, 2, -1.0}, {"- Z", IDC_TR_MINUS_Z, 2, +1.0},
};

} // namespace

SCENARIO(TranslationControl, ButtonsMoveTheSceneByTheStep)
{
    ui::Dialog *const dlg = openDialog(IDM_TRANSLATE);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(shows(dlg));
    settle();
    EXPECT_EQ(valueOf(dlg, IDC_TR_SCALE), 0);
    // Each click on "x10 Scale" flips the step: 1, 10, 1, 10.
    const double steps[] = {1.0, 10.0, 1.0, 10.0};
    for (int clicks = 0; clicks < 4; ++clicks) {
        if (clicks > 0) {
            const unsigned before = paints();
            click(dlg, IDC_TR_SCALE);
            EXPECT_EQ(paints(), before) << "the check box redrew";
        }
        const double step = steps[clicks];
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(valueOf(dlg, IDC_TR_SCALE), clicks % 2);
        for (const MoveButton &b : moveButtons) {
            SCOPED_TRACE(b.label);
            double expected[3] = {pos[0], pos[1], pos[2]};
            expected[b.axis] += b.direction * step;
            clickRedraws(dlg, b.id);
            EXPECT_EQ(pos[0], expected[0]);
            EXPECT_EQ(pos[1], expected[1]);
            EXPECT_EQ(pos[2], expected[2]);
        }
    }
}

SCENARIO(TranslationControl, PlusXWithTenfoldStepMovesByMinusTen)
{
    ui::Dialog *const dlg = openDialog(IDM_TRANSLATE);
    ASSERT_NE(dlg, nullptr);
    click(dlg, IDC_TR_SCALE);
    clickRedraws(dlg, IDC_TR_PLUS_X);
    EXPECT_EQ(pos[0], -10.0);
    // The second click on the box brings the step back to 1.
    click(dlg, IDC_TR_SCALE);
    clickRedraws(dlg, IDC_TR_PLUS_Z);
    EXPECT_EQ(pos[2], -1.0); // the camera to +1 along z
    EXPECT_EQ(pos[0], -10.0);
    EXPECT_EQ(pos[1], -12.5);
}

SCENARIO(TranslationControl, TwoInstancesStayOpenAndKeepTheirOwnStep)
{
    ui::Dialog *const first = openDialog(IDM_TRANSLATE);
    ui::Dialog *const second = openDialog(IDM_TRANSLATE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(shows(first));
    EXPECT_TRUE(shows(second));
    click(first, IDC_TR_SCALE);
    click(first, IDC_TR_PLUS_X);
    EXPECT_EQ(pos[0], -10.0);
    click(second, IDC_TR_PLUS_X);
    EXPECT_EQ(pos[0], -11.0);
    ui::Dialog *const third = openDialog(IDM_TRANSLATE);
    click(first, IDC_TR_MINUS_X);
    EXPECT_EQ(pos[0], -1.0) << "opening another instance reset the first one's step";
    click(third, IDC_TR_MINUS_X);
    EXPECT_EQ(pos[0], 0.0);
    click(first, IDC_TR_OK);
    EXPECT_FALSE(shows(first));
    EXPECT_TRUE(shows(second));
    EXPECT_TRUE(shows(third));
}

SCENARIO(TranslationControl, EachPlusButtonMovesTheReadoutsCameraUpItsAxis)
{
    // What the readout says of the camera follows what the button says.
    ui::Dialog *const dlg = openDialog(IDM_TRANSLATE);
    ASSERT_NE(dlg, nullptr);
    struct Step {
        unsigned button;
        const char *camera;
    };
    const Step steps[] = {
        {IDC_TR_PLUS_X, "Camera at (1.00, 12.50, 0.00)"},  {IDC_TR_PLUS_Y, "Camera at (1.00, 13.50, 0.00)"},
        {IDC_TR_PLUS_Z, "Camera at (1.00, 13.50, 1.00)"},  {IDC_TR_MINUS_Z, "Camera at (1.00, 13.50, 0.00)"},
        {IDC_TR_MINUS_Z, "Camera at (1.00, 13.50, \xE2\x88\x92" "1.00)"},
    };
    for (const Step &st : steps) {
        click(dlg, st.button);
        const std::vector<std::string> lines = readoutLines(view);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[3], st.camera);
    }
}

// ---- Time Control -----------------------------------------------------------

SCENARIO(TimeControl, ButtonsStepTheLocalTime)
{
    ui::Dialog *const dlg = openDialog(IDM_TIME);
    ASSERT_NE(dlg, nullptr);
    settle();
    struct Press {
        const char *name;
        unsigned id;
        bool flipScaleFirst;
        double change;
    };
    const Press presses[] = {
        {"+ by one", IDC_TI_PLUS, false, +1.0},    {"+ by one again", IDC_TI_PLUS, false, +1.0},
        {"- by one", IDC_TI_MINUS, false, -1.0},   {"+ by ten", IDC_TI_PLUS, true, +10.0},
        {"- by ten", IDC_TI_MINUS, false, -10.0},  {"- by ten below zero", IDC_TI_MINUS, false, -10.0},
        {"+ by one after two flips", IDC_TI_PLUS, true, +1.0},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        if (p.flipScaleFirst) click(dlg, IDC_TI_SCALE);
        const double before = localTime();
        clickRedraws(dlg, p.id);
        EXPECT_EQ(localTime(), before + p.change);
    }
    EXPECT_EQ(localTime(), -8.0);
}

SCENARIO(TimeControl, SecondInstanceLeavesTheFirstsStepAlone)
{
    ui::Dialog *const first = openDialog(IDM_TIME);
    ASSERT_NE(first, nullptr);
    click(first, IDC_TI_SCALE);
    EXPECT_TRUE(valueOf(first, IDC_TI_SCALE) == 1);
    ui::Dialog *const second = openDialog(IDM_TIME);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(valueOf(second, IDC_TI_SCALE) == 1);
    EXPECT_TRUE(valueOf(first, IDC_TI_SCALE) == 1);
    click(first, IDC_TI_PLUS);
    EXPECT_EQ(localTime(), 10.0) << "the second Time Control reset the first one's step";
    click(second, IDC_TI_PLUS);
    EXPECT_EQ(localTime(), 11.0);
}

// ---- Rotation Control -------------------------------------------------------

SCENARIO(RotationControl, OpensWithTheStartView)
{
    ui::Dialog *const dlg = openDialog(IDM_ROTATE);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(valueOf(dlg, IDC_RO_ANGLE), 180);
    EXPECT_EQ(valueOf(dlg, IDC_RO_X), 0);
    EXPECT_EQ(valueOf(dlg, IDC_RO_Y), 9);
    EXPECT_EQ(valueOf(dlg, IDC_RO_Z), 0);
}

SCENARIO(RotationControl, DialSetsTheAngleAndReopensAtIt)
{
    struct Turn {
        int dial;
        double angle;
        int reopened; // the dial of a dialog opened afterwards
    };
    // The midpoint 180 stands for no rotation; 0 and 360 both mean 180.
    const Turn turns[] = {{0, 180, 360},   {90, 270, 90},  {180, 360, 180}, {181, 1, 181},
                          {270, 90, 270},  {360, 180, 360}, {359, 179, 359}, {1, 181, 1}};
    ui::Dialog *const dlg = openDialog(IDM_ROTATE);
    ASSERT_NE(dlg, nullptr);
    settle();
    for (const Turn &t : turns) {
        SCOPED_TRACE("dial " + std::to_string(t.dial));
        const unsigned before = paints();
        setValue(dlg, IDC_RO_ANGLE, t.dial);
        EXPECT_EQ(angle, t.angle);
        EXPECT_EQ(paints(), before + 1);
        ui::Dialog *const again = openDialog(IDM_ROTATE);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(valueOf(again, IDC_RO_ANGLE), t.reopened);
        click(again, IDC_RO_OK);
    }
}

SCENARIO(RotationControl, OpensWithTheAngleTruncatedTowardZero)
{
    struct View {
        const char *name;
        double angle;
        int dial;
    };
    const View views[] = {{"just below a full turn", 359.9, 179}, {"just past a half turn", 180.9, 360},
                          {"a degree", 1.0, 181},                  {"negative", -90.7, 90}};
    for (const View &v : views) {
        SCOPED_TRACE(v.name);
        angle = v.angle;
        ui::Dialog *const dlg = openDialog(IDM_ROTATE);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(valueOf(dlg, IDC_RO_ANGLE), v.dial);
        EXPECT_EQ(angle, v.angle) << "opening the dialog changed the angle";
    }
}

SCENARIO(RotationControl, SlidersSetTheAxis)
{
    ui::Dialog *const dlg = openDialog(IDM_ROTATE);
    ASSERT_NE(dlg, nullptr);
    settle();
    const unsigned sliders[3] = {IDC_RO_X, IDC_RO_Y, IDC_RO_Z};
    const int values[] = {4, 9, 0, 7};
    for (int axis = 0; axis < 3; ++axis) {
        for (int v : values) {
            SCOPED_TRACE("axis " + std::to_string(axis) + " to " + std::to_string(v));
            double expected[3] = {rotAxis[0], rotAxis[1], rotAxis[2]};
            if (expected[axis] == v) continue; // no move, no notification
            expected[axis] = v;
            const unsigned before = paints();
            setValue(dlg, sliders[axis], v);
            EXPECT_EQ(rotAxis[0], expected[0]);
            EXPECT_EQ(rotAxis[1], expected[1]);
            EXPECT_EQ(rotAxis[2], expected[2]);
            EXPECT_EQ(paints(), before + 1);
        }
    }
    // A new instance shows the axis as it is now, whole numbers truncated.
    rotAxis[0] = 3.9;
    ui::Dialog *const again = openDialog(IDM_ROTATE);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(valueOf(again, IDC_RO_X), 3);
    EXPECT_EQ(valueOf(again, IDC_RO_Y), 7);
    EXPECT_EQ(valueOf(again, IDC_RO_Z), 7);
}

// ---- Speed Control ----------------------------------------------------------

SCENARIO(SpeedControl, EveryArmPositionComesBackWhenReopened)
{
    ui::Dialog *dlg = openDialog(IDM_SPEED);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(valueOf(dlg, IDC_SP_BAR), 0);
    click(dlg, IDC_SP_OK);
    for (int p = 0; p < 50; ++p) {
        SCOPED_TRACE("arm " + std::to_string(p));
        dlg = openDialog(IDM_SPEED);
        ASSERT_NE(dlg, nullptr);
        setValue(dlg, IDC_SP_BAR, p);
        EXPECT_EQ(muboSpeed, p / 50.0);
        click(dlg, IDC_SP_OK);
        ui::Dialog *const again = openDialog(IDM_SPEED);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(valueOf(again, IDC_SP_BAR), p);
        click(again, IDC_SP_OK);
    }
}

SCENARIO(SpeedControl, KeepsTheDirectionTheMotionHasNow)
{
    ui::Dialog *const first = openDialog(IDM_SPEED);
    ASSERT_NE(first, nullptr);
    settle();
    const unsigned before = paints();
    setValue(first, IDC_SP_BAR, 25);
    EXPECT_EQ(muboSpeed, 0.5);
    EXPECT_EQ(paints(), before + 1);
    command(IDM_FRAME_OBJECT);
    EXPECT_EQ(muboSpeed, -0.5);
    ui::Dialog *const second = openDialog(IDM_SPEED);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(valueOf(second, IDC_SP_BAR), 25);
    setValue(second, IDC_SP_BAR, 30);
    EXPECT_EQ(muboSpeed, -0.6);
    setValue(second, IDC_SP_BAR, 49);
    EXPECT_EQ(muboSpeed, -0.98);
    // The first one opened at +0.5, before the frame was switched: its
    // slider must not turn the motion round.
    setValue(first, IDC_SP_BAR, 10);
    EXPECT_EQ(muboSpeed, -0.2);
    // Back to the world at rest: both sliders follow the new direction.
    command(IDM_FRAME_WORLD);
    EXPECT_EQ(muboSpeed, 0.2);
    setValue(second, IDC_SP_BAR, 40);
    EXPECT_EQ(muboSpeed, 0.8);
}

SCENARIO(SpeedControl, AFrameSwitchAtRestStillDecidesTheDirection)
{
    // At speed 0 the swap leaves -0.0; the slider opened before it must
    // still give the motion the sense the object frame gives it.
    ui::Dialog *const dlg = openDialog(IDM_SPEED);
    ASSERT_NE(dlg, nullptr);
    command(IDM_FRAME_OBJECT);
    setValue(dlg, IDC_SP_BAR, 15);
    EXPECT_EQ(muboSpeed, -0.3);
    command(IDM_FRAME_WORLD);
    EXPECT_EQ(muboSpeed, 0.3);
}

// ---- The numbers beside the controls, and one mapping for every refresh ----

namespace {

// Typed into Set Values and applied, as a user would.
void typeAndApply(unsigned field, const char *text)
{
    ui::Dialog *const dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    typeText(dlg, field, text);
    click(dlg, IDC_SV_OK);
}

} // namespace

SCENARIO(RotationControl, ANegativeAxisPartShowsAsZeroOnEveryRefresh)
{
    // A turn of the mouse writes axes with negative parts, which the
    // sliders (0 to 9) cannot show: they show 0, whichever way the dialog
    // learns of the new view.
    ui::Dialog *const dlg = openDialog(IDM_ROTATE);
    ASSERT_NE(dlg, nullptr);
    struct Refresh {
        const char *name;
        void (*act)();
    };
    const Refresh refreshes[] = {
        {"a key turn", [] { ui::test::press(ui::Key::Left); }},
        {"typed values", [] { typeAndApply(IDC_SV_TIME, "3"); }},
        {"a menu command", [] { command(IDM_FOG); }},
    };
    for (const Refresh &r : refreshes) {
        SCOPED_TRACE(r.name);
        rotAxis[0] = -4.0, rotAxis[1] = 9.0, rotAxis[2] = -2.5;
        angle = 30.0;
        r.act();
        ASSERT_LT(rotAxis[0], 0.0);
        ASSERT_LT(rotAxis[2], 0.0);
        EXPECT_EQ(valueOf(dlg, IDC_RO_X), 0);
        EXPECT_EQ(valueOf(dlg, IDC_RO_Z), 0);
        ui::Dialog *const fresh = openDialog(IDM_ROTATE);
        ASSERT_NE(fresh, nullptr);
        for (unsigned id : {IDC_RO_ANGLE, IDC_RO_X, IDC_RO_Y, IDC_RO_Z})
            EXPECT_EQ(valueOf(fresh, id), valueOf(dlg, id)) << "control " << id;
        click(fresh, IDC_RO_OK);
    }
}

SCENARIO(ControlDialogs, ShowTheirValueBesideTheControl)
{
    ui::Dialog *const speed = openDialog(IDM_SPEED);
    ui::Dialog *const time = openDialog(IDM_TIME);
    ui::Dialog *const rotation = openDialog(IDM_ROTATE);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(textOf(speed, IDC_SP_VALUE), "+0.000 c");
    EXPECT_EQ(textOf(time, IDC_TI_VALUE), "ct = 0.00");
    EXPECT_EQ(textOf(rotation, IDC_RO_ANGLE_VALUE), "0\xC2\xB0");
    setValue(speed, IDC_SP_BAR, 36);
    EXPECT_EQ(textOf(speed, IDC_SP_VALUE), "+0.720 c");
    command(IDM_FRAME_OBJECT); // the world moves back: the sign turns
    EXPECT_EQ(textOf(speed, IDC_SP_VALUE), "-0.720 c");
    click(time, IDC_TI_MINUS);
    click(time, IDC_TI_MINUS);
    EXPECT_EQ(textOf(time, IDC_TI_VALUE), "ct = -2.00");
    setValue(rotation, IDC_RO_ANGLE, 270); // the dial's 270 is 90 degrees
    EXPECT_EQ(textOf(rotation, IDC_RO_ANGLE_VALUE), "90\xC2\xB0");
    // Values set elsewhere show too.
    typeAndApply(IDC_SV_SPEED, "0.25");
    EXPECT_EQ(textOf(speed, IDC_SP_VALUE), "+0.250 c");
    EXPECT_EQ(valueOf(speed, IDC_SP_BAR), 12);
}

// ---- Every control dialog -----------------------------------------------------

namespace {

struct ControlDialogCase {
    const char *name;
    unsigned command, ok;
    bool okRedraws;
};
const ControlDialogCase controlDialogs[] = {
    {"Translation", IDM_TRANSLATE, IDC_TR_OK, true},
    {"Rotation", IDM_ROTATE, IDC_RO_OK, false},
    {"Time", IDM_TIME, IDC_TI_OK, true},
    {"Speed", IDM_SPEED, IDC_SP_OK, false},
};

} // namespace

SCENARIO(ControlDialogs, OpenVisibleAndOkHides)
{
    for (const ControlDialogCase &d : controlDialogs) {
        SCOPED_TRACE(d.name);
        settle();
        const unsigned beforeOpening = paints();
        ui::Dialog *const dlg = openDialog(d.command);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(shows(dlg));
        EXPECT_EQ(paints(), beforeOpening) << "opening the dialog asked for a picture";
        settle();
        const unsigned before = paints();
        click(dlg, d.ok);
        EXPECT_FALSE(shows(dlg));
        if (d.okRedraws) {
            EXPECT_EQ(paints(), before + 1);
        } else {
            EXPECT_EQ(paints(), before);
        }
        // The program goes on: the menu still works.
        command(IDM_LOOP);
        EXPECT_EQ(muboLoop != 0, marked(IDM_LOOP));
    }
}

// ---- Product Information ----------------------------------------------------

namespace {

ui::Dialog *modalDialog = nullptr;
bool modalListed = false, modalVisible = false;

// The answer while it shows: the dialog is up with its controls; OK ends it.
void dismissProductInformation(ui::Dialog &dlg)
{
    modalDialog = &dlg;
    modalListed = newestDialog() == &dlg;
    modalVisible = dlg.shown();
    EXPECT_EQ(dlg.id(), unsigned(DLG_PRODINFO));
    for (unsigned id : {IDC_PI_NAME, IDC_PI_VERSION, IDC_PI_ICON}) EXPECT_TRUE(control(&dlg, id));
    click(&dlg, IDC_PI_OK);
    EXPECT_FALSE(isOpen(&dlg)) << "OK did not end it";
}

} // namespace

SCENARIO(ProductInformation, IsModalUntilOk)
{
    ui::test::answerNextDialog(dismissProductInformation);
    command(IDM_PRODUCT_INFO);
    // The command came back, so the modal dialog ended.
    ASSERT_NE(modalDialog, nullptr) << "no modal dialog was shown";
    EXPECT_TRUE(modalVisible);
    EXPECT_TRUE(modalListed);
    EXPECT_TRUE(ui::test::dialogs().empty());
    command(IDM_FOG);
    EXPECT_TRUE(marked(IDM_FOG)) << "the main loop does not run after the modal dialog";
}

// ---- Dismissed dialogs go -------------------------------------------------------

SCENARIO(ControlDialogs, DismissedOnesGoWithTheirWindows)
{
    // A session that opens and dismisses dialogs again and again must not
    // gather hidden windows: each dismissed one goes, its object with it.
    auto openAndDismiss = [](const ControlDialogCase &d, int round) {
        ui::Dialog *const dlg = openDialog(d.command);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(shows(dlg));
        click(dlg, d.ok);
        EXPECT_FALSE(isOpen(dlg)) << d.name << " " << round << ": dismissed, still open";
    };
    settle();
    const unsigned before = ui::test::windowObjects();
    constexpr int rounds = 10;
    for (int i = 1; i <= rounds; ++i)
        for (const ControlDialogCase &d : controlDialogs) openAndDismiss(d, i);
    settle();
    EXPECT_EQ(ui::test::windowObjects(), before) << "window objects gathered over " << rounds << " rounds of "
                                                 << std::size(controlDialogs) << " dialogs";
}
