// Set Values in the real program: the fields show the view's values, OK and
// Apply take what was typed, Cancel takes nothing, bad input gets one
// message and changes nothing, fields left alone follow the picture and are
// never applied, and the open Speed and Rotation Controls follow typed
// values. Also the reading of typed numbers on its own.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "overlay.h"
#include "setvalues.h"
#include "ui_test.h"

#include <cmath>
#include <string>
#include <vector>

using namespace scenario;

namespace {

// ---- Driving the dialog --------------------------------------------------

// A user's typing into a field: its whole text replaced.
void type(ui::Dialog *dlg, unsigned id, const char *text) { typeText(dlg, id, text); }

std::string shown(const ui::Dialog *dlg, unsigned id) { return textOf(dlg, id); }

const unsigned fieldIds[] = {IDC_SV_SPEED, IDC_SV_TIME, IDC_SV_CAMERA_X, IDC_SV_CAMERA_Y, IDC_SV_CAMERA_Z, IDC_SV_ANGLE};

std::vector<std::string> allShown(const ui::Dialog *dlg)
{
    std::vector<std::string> texts;
    for (unsigned id : fieldIds) texts.push_back(shown(dlg, id));
    return texts;
}


// The view's values that Set Values may change.
std::vector<double> viewValues()
{
    return {view.speed, view.localTime, view.pos[0], view.pos[1], view.pos[2], view.angle,
            view.rotAxis[0], view.rotAxis[1], view.rotAxis[2]};
}

} // namespace

// ---- Opening ---------------------------------------------------------------

SCENARIO(SetValues, OpensShowingTheValuesOfNow)
{
    ui::Dialog *first = openDialog(IDM_SET_VALUES);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(isOpen(first));
    // At the start: at rest, time 0, the eye 12.5 above the ground (the
    // scene moved by -12.5 in y), no rotation.
    EXPECT_EQ(allShown(first), (std::vector<std::string>{"0", "0", "0", "12.5", "0", "0"}));
    // As the other dialogs would leave the view.
    view.speed = -0.46;
    view.localTime = 7.0;
    pos[0] = -3.0, pos[2] = 40.0;
    angle = 90.0;
    ui::Dialog *second = openDialog(IDM_SET_VALUES);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(allShown(second), (std::vector<std::string>{"-0.46", "7", "3", "12.5", "-40", "90"}));
}

// ---- Taking typed values ---------------------------------------------------

SCENARIO(SetValues, ApplySetsWhatWasTypedAndTheOpenDialogsFollow)
{
    ui::Dialog *speed = openDialog(IDM_SPEED);
    ui::Dialog *rotate = openDialog(IDM_ROTATE);
    ui::Dialog *dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(rotate, nullptr);
    ASSERT_NE(dlg, nullptr);
    settle();
    type(dlg, IDC_SV_SPEED, "-0.5");
    type(dlg, IDC_SV_TIME, "42");
    type(dlg, IDC_SV_CAMERA_X, "3");
    type(dlg, IDC_SV_CAMERA_Y, "20");
    type(dlg, IDC_SV_CAMERA_Z, "\xE2\x88\x92" "7.25"); // the minus sign the readout shows
    type(dlg, IDC_SV_ANGLE, "90");
    const unsigned before = paints();
    click(dlg, IDC_SV_APPLY);
    EXPECT_EQ(paints(), before + 1) << "Apply did not redraw once";
    EXPECT_EQ(view.speed, -0.5);
    EXPECT_EQ(view.localTime, 42.0);
    // The camera stands at -pos.
    EXPECT_EQ(pos[0], -3.0);
    EXPECT_EQ(pos[1], -20.0);
    EXPECT_EQ(pos[2], 7.25);
    EXPECT_EQ(angle, 90.0);
    EXPECT_TRUE(isOpen(dlg)) << "Apply closed the dialog";
    EXPECT_EQ(allShown(dlg), (std::vector<std::string>{"-0.5", "42", "3", "20", "-7.25", "90"}));
    // The readout says so.
    const std::vector<std::string> lines = readoutLines(view);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Object moving at v = \xE2\x88\x92" "0.500 c along z");
    EXPECT_EQ(lines[1], "\xCE\xB3 = 1.1547    local time ct = 42.00");
    EXPECT_EQ(lines[3], "Camera at (3.00, 20.00, \xE2\x88\x92" "7.25)");
    // The open controls show the typed values as they would when opened:
    // the arm at |speed| x 50, the dial at the angle + 180 (or - 180).
    EXPECT_EQ(valueOf(speed, IDC_SP_BAR), 25);
    EXPECT_EQ(valueOf(rotate, IDC_RO_ANGLE), 270);
    // Nothing else moved in them, and the marks are as they were.
    EXPECT_EQ(valueOf(rotate, IDC_RO_Y), 9);
    EXPECT_TRUE(marked(IDM_FRAME_WORLD)) << "a negative speed switched the frame";
    // The slider keeps the direction the motion has now; the field follows it.
    setValue(speed, IDC_SP_BAR, 30);
    EXPECT_EQ(view.speed, -0.6);
    EXPECT_EQ(shown(dlg, IDC_SV_SPEED), "-0.6");
    // A dial turned now starts from the typed angle's place and the field follows.
    setValue(rotate, IDC_RO_ANGLE, 200);
    EXPECT_EQ(angle, 20.0);
    EXPECT_EQ(shown(dlg, IDC_SV_ANGLE), "20");
}

SCENARIO(SetValues, SpeedsBetweenTheSlidersStepsAreKeptExactly)
{
    ui::Dialog *speed = openDialog(IDM_SPEED);
    ui::Dialog *dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    struct Typed {
        const char *text;
        double speed;
        int arm; // as a Speed Control opened now would show it
    };
    const Typed typed[] = {{"0.98", 0.98, 49}, {"-0.98", -0.98, 49}, {"0.55", 0.55, 27}, {"0.12345", 0.12345, 6},
                           {"0", 0.0, 0}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        type(dlg, IDC_SV_SPEED, t.text);
        click(dlg, IDC_SV_APPLY);
        EXPECT_EQ(view.speed, t.speed);
        EXPECT_EQ(valueOf(speed, IDC_SP_BAR), t.arm);
        ui::Dialog *fresh = openDialog(IDM_SPEED);
        EXPECT_EQ(valueOf(fresh, IDC_SP_BAR), t.arm);
        click(fresh, IDC_SP_OK);
    }
}

SCENARIO(SetValues, OkTakesAndClosesCancelAndEscapeTakeNothing)
{
    ui::Dialog *dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    type(dlg, IDC_SV_TIME, "12.5");
    click(dlg, IDC_SV_OK);
    EXPECT_EQ(view.localTime, 12.5);
    EXPECT_FALSE(isOpen(dlg));

    dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(shown(dlg, IDC_SV_TIME), "12.5");
    type(dlg, IDC_SV_TIME, "99");
    type(dlg, IDC_SV_SPEED, "0.7");
    settle();
    unsigned before = paints();
    const std::vector<double> kept = viewValues();
    click(dlg, IDC_SV_CANCEL);
    EXPECT_FALSE(isOpen(dlg));
    EXPECT_EQ(viewValues(), kept);
    EXPECT_EQ(paints(), before);

    dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    type(dlg, IDC_SV_ANGLE, "45");
    // Escape and the close button close it.
    ui::test::press(*dlg, ui::Key::Escape);
    settle();
    EXPECT_FALSE(isOpen(dlg));
    EXPECT_EQ(viewValues(), kept);
    EXPECT_EQ(paints(), before);
    dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    type(dlg, IDC_SV_ANGLE, "45");
    ui::test::closeDialog(*dlg);
    settle();
    EXPECT_FALSE(isOpen(dlg));
    EXPECT_EQ(viewValues(), kept);
    EXPECT_EQ(paints(), before);

    // OK with nothing typed closes and changes nothing.
    dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    before = paints();
    click(dlg, IDC_SV_OK);
    EXPECT_FALSE(isOpen(dlg));
    EXPECT_EQ(viewValues(), kept);
    EXPECT_EQ(paints(), before);
}

// ---- Bad input -------------------------------------------------------------

SCENARIO(SetValues, BadInputGetsOneMessageAndChangesNothing)
{
    ui::Dialog *speed = openDialog(IDM_SPEED);
    ui::Dialog *dlg = openDialog(IDM_SET_VALUES);
    ASSERT_NE(dlg, nullptr);
    struct Bad {
        const char *name;
        unsigned field;
        const char *text;
        const char *message;
    };
    const Bad bad[] = {
        {"speed, a word", IDC_SV_SPEED, "fast",
         "The speed \xE2\x80\x9C" "fast\xE2\x80\x9D is not a number: type a fraction of the speed of light from "
         "\xE2\x88\x92" "0.98 to 0.98."},
        {"speed, c itself", IDC_SV_SPEED, "1",
         "The speed \xE2\x80\x9C" "1\xE2\x80\x9D is out of range: type a fraction of the speed of light from "
         "\xE2\x88\x92" "0.98 to 0.98."},
        {"speed, just past the end", IDC_SV_SPEED, "-0.9801",
         "The speed \xE2\x80\x9C-0.9801\xE2\x80\x9D is out of range: type a fraction of the speed of light from "
         "\xE2\x88\x92" "0.98 to 0.98."},
        {"speed, emptied", IDC_SV_SPEED, "  ",
         "The speed is empty: type a fraction of the speed of light from \xE2\x88\x92" "0.98 to 0.98."},
        {"time, a decimal comma", IDC_SV_TIME, "1,5",
         "The local time \xE2\x80\x9C" "1,5\xE2\x80\x9D is not a number: type a time in scene units from "
         "\xE2\x88\x92" "1e9 to 1e9."},
        {"time, too late", IDC_SV_TIME, "2e9",
         "The local time \xE2\x80\x9C" "2e9\xE2\x80\x9D is out of range: type a time in scene units from "
         "\xE2\x88\x92" "1e9 to 1e9."},
        {"camera x, nan", IDC_SV_CAMERA_X, "nan",
         "The camera x \xE2\x80\x9Cnan\xE2\x80\x9D is not a number: type a position in scene units from "
         "\xE2\x88\x92" "1e9 to 1e9."},
        {"camera z, beyond any double", IDC_SV_CAMERA_Z, "1e400",
         "The camera z \xE2\x80\x9C" "1e400\xE2\x80\x9D is out of range: type a position in scene units from "
         "\xE2\x88\x92" "1e9 to 1e9."},
        {"angle, past a turn", IDC_SV_ANGLE, "360.5",
         "The view angle \xE2\x80\x9C" "360.5\xE2\x80\x9D is out of range: type an angle in degrees from "
         "\xE2\x88\x92" "360 to 360."},
    };
    settle();
    const std::vector<std::string> start = allShown(dlg);
    const std::vector<double> kept = viewValues();
    for (const Bad &b : bad) {
        for (unsigned button : {unsigned(IDC_SV_APPLY), unsigned(IDC_SV_OK)}) {
            SCOPED_TRACE(std::string(b.name) + (button == IDC_SV_OK ? ", OK" : ", Apply"));
            // A good value beside the bad one is not taken either.
            type(dlg, IDC_SV_CAMERA_Y, "30");
            type(dlg, b.field, b.text);
            ui::test::clearBoxes();
            const unsigned before = paints();
            click(dlg, button);
            const std::vector<ui::test::BoxShown> boxes = ui::test::boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, ui::Box::Warning) << "input the user can correct";
            EXPECT_EQ(boxes[0].text, b.message);
            EXPECT_EQ(viewValues(), kept);
            EXPECT_EQ(paints(), before);
            EXPECT_TRUE(isOpen(dlg)) << "the dialog closed on bad input";
            EXPECT_EQ(shown(dlg, b.field), b.text) << "the typed text is gone";
            EXPECT_EQ(valueOf(speed, IDC_SP_BAR), 0);
            // Back to what the fields showed.
            for (std::size_t i = 0; i < std::size(fieldIds); ++i) type(dlg, fieldIds[i], start[i].c_str());
        }
    }
    // Corrected, the same press takes it.
    type(dlg, IDC_SV_SPEED, "0.2");
    ui::test::clearBoxes();
    click(dlg, IDC_SV_OK);
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_EQ(view.speed, 0.2);
    EXPECT_FALSE(isOpen(dlg));
}

// ---- Fields left alone -----------------------------------------------------

SCENARIO(SetValues, FieldsLeftAloneFollowThePictureAndAreNeverTaken)
{
    ui::Dialog *dlg = openDialog(IDM_SET_VALUES);
    ui::Dialog *time = openDialog(IDM_TIME);
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(time, nullptr);
    for (int i = 0; i < 3; ++i) click(time, IDC_TI_PLUS);
    EXPECT_EQ(shown(dlg, IDC_SV_TIME), "3") << "the time field does not follow the Time Control";
    // A typed field stays as typed while the picture changes.
    type(dlg, IDC_SV_SPEED, "0.3");
    click(time, IDC_TI_PLUS);
    EXPECT_EQ(shown(dlg, IDC_SV_TIME), "4");
    EXPECT_EQ(shown(dlg, IDC_SV_SPEED), "0.3");
    EXPECT_EQ(view.speed, 0.0) << "typing alone changed the speed";
    // Apply takes the typed speed and leaves the time it did not type.
    click(time, IDC_TI_PLUS);
    click(dlg, IDC_SV_APPLY);
    EXPECT_EQ(view.speed, 0.3);
    EXPECT_EQ(view.localTime, 5.0);
    // A value with more digits than a field shows is not rounded by a
    // later Apply of another field.
    type(dlg, IDC_SV_CAMERA_X, "0.123456789");
    click(dlg, IDC_SV_APPLY);
    EXPECT_EQ(shown(dlg, IDC_SV_CAMERA_X), "0.1235");
    type(dlg, IDC_SV_TIME, "6");
    click(dlg, IDC_SV_APPLY);
    EXPECT_EQ(pos[0], -0.123456789);
    EXPECT_EQ(view.localTime, 6.0);
    // The running time: the field follows the ticks, and Apply does not wind it back.
    command(IDM_FREEZE);
    passTimerTime(300);
    ASSERT_GE(localTime(), 9.0) << "the timer does not tick";
    command(IDM_FREEZE);
    settle();
    EXPECT_EQ(shown(dlg, IDC_SV_TIME), showTypedValue(view.localTime));
    const double ran = view.localTime;
    type(dlg, IDC_SV_ANGLE, "-30");
    click(dlg, IDC_SV_APPLY);
    EXPECT_EQ(angle, -30.0);
    EXPECT_EQ(view.localTime, ran);
}

// ---- Reading typed numbers ---------------------------------------------------

namespace {

struct Reading {
    const char *name;
    int field;
    const char *text;
    bool ok;
    double value;     // when ok
    const char *kind; // when not: "is not a number", "is out of range" or "is empty"
};

const Reading readings[] = {
    {"Plain", TYPED_SPEED, "0.5", true, 0.5, nullptr},
    {"Blanks", TYPED_SPEED, " \t0.5  ", true, 0.5, nullptr},
    {"Plus", TYPED_SPEED, "+0.5", true, 0.5, nullptr},
    {"Minus", TYPED_SPEED, "-0.5", true, -0.5, nullptr},
    {"MinusSign", TYPED_SPEED, "\xE2\x88\x92" "0.5", true, -0.5, nullptr},
    {"LeadingPoint", TYPED_SPEED, ".5", true, 0.5, nullptr},
    {"TrailingPoint", TYPED_TIME, "5.", true, 5.0, nullptr},
    {"Exponent", TYPED_TIME, "1e3", true, 1000.0, nullptr},
    {"SignedExponent", TYPED_TIME, "2.5E-1", true, 0.25, nullptr},
    {"TooSmallIsZero", TYPED_TIME, "1e-400", true, 0.0, nullptr},
    {"SpeedEnds", TYPED_SPEED, "0.98", true, 0.98, nullptr},
    {"SpeedOtherEnd", TYPED_SPEED, "-0.98", true, -0.98, nullptr},
    {"TimeEnd", TYPED_TIME, "1e9", true, 1e9, nullptr},
    {"PositionEnd", TYPED_CAMERA_Y, "-1000000000", true, -1e9, nullptr},
    {"AngleEnds", TYPED_ANGLE, "-360", true, -360.0, nullptr},
    {"Empty", TYPED_SPEED, "", false, 0, "is empty"},
    {"OnlyBlanks", TYPED_TIME, "   ", false, 0, "is empty"},
    {"Word", TYPED_SPEED, "abc", false, 0, "is not a number"},
    {"TrailingGarbage", TYPED_SPEED, "0.5c", false, 0, "is not a number"},
    {"TwoNumbers", TYPED_TIME, "1 2", false, 0, "is not a number"},
    {"DecimalComma", TYPED_TIME, "1,5", false, 0, "is not a number"},
    {"TwoSigns", TYPED_TIME, "--1", false, 0, "is not a number"},
    {"PlusMinus", TYPED_TIME, "+-1", false, 0, "is not a number"},
    {"MinusSignTwice", TYPED_TIME, "\xE2\x88\x92\xE2\x88\x92" "1", false, 0, "is not a number"},
    {"SignAlone", TYPED_TIME, "-", false, 0, "is not a number"},
    {"Hex", TYPED_TIME, "0x10", false, 0, "is not a number"},
    {"Infinity", TYPED_TIME, "inf", false, 0, "is not a number"},
    {"NotANumber", TYPED_TIME, "nan", false, 0, "is not a number"},
    {"SpeedOfLight", TYPED_SPEED, "1", false, 0, "is out of range"},
    {"JustPastTheSpeed", TYPED_SPEED, "0.98000001", false, 0, "is out of range"},
    {"PastTheTime", TYPED_TIME, "1000000001", false, 0, "is out of range"},
    {"BeyondDoubles", TYPED_CAMERA_X, "-1e400", false, 0, "is out of range"},
    {"PastATurn", TYPED_ANGLE, "360.0001", false, 0, "is out of range"},
};

class TypedValue : public ::testing::TestWithParam<Reading> {};

} // namespace

TEST_P(TypedValue, IsReadOrRefusedWithItsReason)
{
    const Reading &r = GetParam();
    double value = 12345.0;
    std::string message;
    const bool ok = readTypedValue(r.field, r.text, &value, &message);
    EXPECT_EQ(ok, r.ok) << message;
    if (r.ok) {
        EXPECT_EQ(value, r.value);
        EXPECT_TRUE(message.empty());
        return;
    }
    EXPECT_EQ(value, 12345.0) << "a refused text changed the value";
    const std::string name = std::string("The ") + typedFields[r.field].name + " ";
    EXPECT_EQ(message.rfind(name, 0), 0u) << message;
    EXPECT_NE(message.find(r.kind), std::string::npos) << message;
    EXPECT_NE(message.find(typedFields[r.field].what), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedValue, ::testing::ValuesIn(readings),
                         [](const ::testing::TestParamInfo<Reading> &i) { return std::string(i.param.name); });

TEST(TypedValue, MinusZeroIsKeptAndShownAsZero)
{
    double value = 1.0;
    ASSERT_TRUE(readTypedValue(TYPED_SPEED, "-0", &value, nullptr));
    EXPECT_TRUE(std::signbit(value));
    EXPECT_EQ(showTypedValue(-0.0), "0");
    EXPECT_EQ(showTypedValue(-0.00001), "0");
}

TEST(TypedValue, ShownValuesReadBackWithinTheirLastDigit)
{
    const double values[] = {0.0, 0.5, -12.5, 0.98, -0.98, 1e9, -1e9, 1.0 / 3.0, 0.123456789, 359.99999, 42.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        const std::string text = showTypedValue(v);
        EXPECT_LE(text.size(), 16u);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        double back = 0.0;
        ASSERT_TRUE(readTypedValue(TYPED_TIME, text.c_str(), &back, nullptr)) << text;
        EXPECT_LE(std::fabs(back - v), 0.5e-4) << text;
        // No trailing zeros, no bare point.
        if (text.find('.') != std::string::npos) {
            EXPECT_NE(text.back(), '0') << text;
            EXPECT_NE(text.back(), '.') << text;
        }
    }
    EXPECT_EQ(showTypedValue(12.5), "12.5");
    EXPECT_EQ(showTypedValue(1e9), "1000000000");
}
