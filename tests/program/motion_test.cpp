// The speed held to what the motion can take, in the real program: the
// Speed Control, the Control Panel and Set Values clip a speed that a
// rolling lattice cannot be drawn at and say why in a warning box; a scene
// with such a speed is refused with the line why, and the view stays.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "ui_test.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

using namespace scenario;
using namespace view_support;

namespace {

// The rolling lattice's corners lie 12.6 out along y and z from its axle,
// where its rim (the lattice's half height) is at 12.5: they reach c at
// 12.5 / (12.6 sqrt 2) c, and the speed kept is the hundredth below.
const double kLatticeLimit = 12.5 / (12.6 * std::sqrt(2.0));
const double kLatticeKept = std::floor(kLatticeLimit * 100.0) / 100.0;
const char *const kLatticeReason = "the speed must stay below 0.701 c";

std::vector<ui::test::BoxShown> boxesSince(std::size_t from)
{
    const std::vector<ui::test::BoxShown> all = ui::test::boxes();
    return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
}

// A speed asked for, the speed the record keeps, and whether a warning
// box must say why.
struct SpeedCase {
    double asked;
    double kept;
    bool clipped;
};
const SpeedCase kRollingLatticeSpeeds[] = {
    {0.5, 0.5, false}, {0.9, kLatticeKept, true}, {-0.9, -kLatticeKept, true}, {0.6, 0.6, false},
};

// The record after the speed was set; one warning box with the reason
// when it was clipped, none otherwise.
void expectHeld(const SpeedCase &c, std::size_t boxesBefore)
{
    SCOPED_TRACE("asked " + std::to_string(c.asked));
    EXPECT_NEAR(view.speed, c.kept, 1e-12);
    const std::vector<ui::test::BoxShown> shown = boxesSince(boxesBefore);
    if (!c.clipped) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ui::Box::Warning);
    EXPECT_NE(shown[0].text.find(kLatticeReason), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].text.find('\n'), std::string::npos) << "one line";
}

} // namespace

SCENARIO(SpeedAndMotion, TheLatticeRollsNoFasterThanItsCornersAllow)
{
    ASSERT_GT(kLatticeKept, 0.6);
    ASSERT_LT(kLatticeKept, 0.98);
    ASSERT_TRUE(choose(IDM_MOTION_ROLL));
    ASSERT_EQ(view.motion, VIEW_MOTION_ROLL);

    // The Speed Control's slider: steps of 0.02 c; its sign is the motion's.
    ui::Dialog *const speed = openDialog(IDM_SPEED);
    ASSERT_NE(speed, nullptr);
    for (const SpeedCase &c : kRollingLatticeSpeeds) {
        command(c.asked < 0 ? IDM_FRAME_OBJECT : IDM_FRAME_WORLD);
        const std::size_t before = ui::test::boxes().size();
        setValue(speed, IDC_SP_BAR, int(std::lround(std::fabs(c.asked) * 50.0)));
        expectHeld(c, before);
        // The slider shows the speed kept, not the one asked for.
        EXPECT_EQ(valueOf(speed, IDC_SP_BAR), int(std::fabs(view.speed) * 50.1));
    }
    command(IDM_FRAME_WORLD);

    // The Control Panel's slider: -0.98 c to 0.98 c, 0 at position 49.
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(panel, nullptr);
    for (const SpeedCase &c : kRollingLatticeSpeeds) {
        const std::size_t before = ui::test::boxes().size();
        setValue(panel, IDC_CP_SPEED_BAR, 49 + int(std::lround(c.asked / 0.02)));
        expectHeld(c, before);
        EXPECT_EQ(valueOf(panel, IDC_CP_SPEED_BAR), 49 + int(std::lround(view.speed / 0.02)));
    }

    // Set Values' typed speed, with the view angle typed beside it: the
    // angle is taken whatever the speed.
    ui::Dialog *const values = openDialog(IDM_SET_VALUES);
    ASSERT_NE(values, nullptr);
    double angleTyped = 10.0;
    for (const SpeedCase &c : kRollingLatticeSpeeds) {
        const std::size_t before = ui::test::boxes().size();
        typeText(values, IDC_SV_SPEED, std::to_string(c.asked));
        typeText(values, IDC_SV_ANGLE, std::to_string(angleTyped));
        click(values, IDC_SV_APPLY);
        expectHeld(c, before);
        EXPECT_EQ(view.angle, angleTyped);
        // The field shows the speed kept.
        EXPECT_NEAR(std::stod(textOf(values, IDC_SV_SPEED)), c.kept, 1e-9);
        angleTyped += 10.0;
    }

    // Uniform motion takes the speed the lattice could not roll at.
    ASSERT_TRUE(choose(IDM_MOTION_UNIFORM));
    const std::size_t before = ui::test::boxes().size();
    setValue(panel, IDC_CP_SPEED_BAR, 49 + 45);
    expectHeld({0.9, 0.9, false}, before);
}

namespace {

const std::string kOut = QUARVEL_SCENES_OUT;
const std::string kTooFast = kOut + "/rolling-too-fast.qsr";
const std::string kSlowEnough = kOut + "/rolling-slow-enough.qsr";

void writeFile(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::trunc) << text; }

bool sameView(const viewSettings &a, const viewSettings &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void opensOnlyADrawableMotion()
{
    quiet();
    view.speed = 0.3;
    view.angle = 15.0;
    ViewChanged();
    quiet();
    const viewSettings before = view;
    ui::test::clearBoxes();
    ui::test::answerFileDialog(kTooFast);
    choose(IDM_OPEN_SCENE);
    quiet();
    const std::vector<ui::test::BoxShown> shown = ui::test::boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ui::Box::Error);
    EXPECT_NE(shown[0].text.find(kLatticeReason), std::string::npos) << shown[0].text;
    EXPECT_TRUE(sameView(view, before)) << "a refused scene changed the view";
    EXPECT_TRUE(marked(IDM_MOTION_UNIFORM));

    // The same scene a little slower is taken as it is.
    ui::test::clearBoxes();
    ui::test::answerFileDialog(kSlowEnough);
    choose(IDM_OPEN_SCENE);
    quiet();
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_EQ(view.motion, VIEW_MOTION_ROLL);
    EXPECT_EQ(view.speed, 0.7);
    EXPECT_TRUE(marked(IDM_MOTION_ROLL));
}

} // namespace

TEST(SpeedAndMotion, ASceneTheMotionCannotBeDrawnAtIsRefused)
{
    writeFile(kTooFast, R"({"version": 1, "motion": "roll", "speed": 0.8})");
    writeFile(kSlowEnough, R"({"version": 1, "motion": "roll", "speed": 0.7})");
    EXPECT_SCENARIO(opensOnlyADrawableMotion);
}

// ---- The motion's settings in Set Values and the Control Panel -------------

namespace {

// The panel's switch that reads `label` (as the action table writes it).
unsigned panelSwitch(ui::Dialog *panel, const char *label)
{
    for (const ui::Control &c : ui::test::controls(*panel))
        if (c.id >= IDC_CP_SWITCH_FIRST && c.id < IDC_CP_HEADING_FIRST && panel->text(c.id) == label) return c.id;
    ADD_FAILURE() << "the panel has no switch " << label;
    return 0;
}

struct MotionSwitch {
    const char *label;
    unsigned command;
    int motion;
};
const MotionSwitch kMotionSwitches[] = {
    {"~Uniform", IDM_MOTION_UNIFORM, VIEW_MOTION_UNIFORM},
    {"~Accelerating", IDM_MOTION_ACCELERATE, VIEW_MOTION_ACCELERATE},
    {"~Spinning", IDM_MOTION_SPIN, VIEW_MOTION_SPIN},
    {"~Rolling", IDM_MOTION_ROLL, VIEW_MOTION_ROLL},
};

// The panel's motion radios show the record's motion, one of them on.
void expectMotionShown(ui::Dialog *panel, int motion)
{
    for (const MotionSwitch &m : kMotionSwitches) {
        EXPECT_EQ(valueOf(panel, panelSwitch(panel, m.label)), m.motion == motion ? 1 : 0) << m.label;
        EXPECT_EQ(marked(m.command), m.motion == motion) << m.label;
    }
}

// The motion's settings as a row of numbers, to compare whole records.
std::vector<double> motionSettings()
{
    return {view.acceleration, view.accelerateAt, view.accelerateFor, view.rimSpeed};
}

const unsigned kMotionFields[] = {IDC_SV_ACCELERATION, IDC_SV_ACCELERATE_AT, IDC_SV_ACCELERATE_FOR, IDC_SV_RIM_SPEED};

std::vector<std::string> motionFieldsShown(const ui::Dialog *values)
{
    std::vector<std::string> texts;
    for (unsigned id : kMotionFields) texts.push_back(textOf(values, id));
    return texts;
}

} // namespace

SCENARIO(MotionSettings, TypedInSetValuesAndShownInThePanel)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ui::Dialog *const values = openDialog(IDM_SET_VALUES);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(values, nullptr);
    // The start's settings: 0.04 per unit from ct = 0 for 20, the rim at 0.5 c.
    EXPECT_EQ(motionFieldsShown(values), (std::vector<std::string>{"0.04", "0", "20", "0.5"}));
    expectMotionShown(panel, VIEW_MOTION_UNIFORM);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: uniform");

    // Typed while the motion is uniform, then the motion chosen in the panel.
    typeText(values, IDC_SV_ACCELERATION, "0.02");
    typeText(values, IDC_SV_ACCELERATE_AT, "5");
    typeText(values, IDC_SV_ACCELERATE_FOR, "30");
    click(values, IDC_SV_APPLY);
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_EQ(motionSettings(), (std::vector<double>{0.02, 5.0, 30.0, 0.5}));
    click(panel, panelSwitch(panel, "~Accelerating"));
    expectMotionShown(panel, VIEW_MOTION_ACCELERATE);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: accelerating at a = 0.020 from ct = 5.00 for \xCF\x84 = 30.00");

    // The lattice reaches 12.5 behind its frame's origin: at 0.09 per unit
    // that end would pass its horizon (1/0.09 = 11.1 behind). Refused with
    // the motion's line; the settings and the fields stay as they were.
    viewSettings wanted = view;
    wanted.acceleration = 0.09;
    const std::string why = viewMotionWhyNot(&wanted);
    ASSERT_FALSE(why.empty());
    typeText(values, IDC_SV_ACCELERATION, "0.09");
    typeText(values, IDC_SV_ACCELERATE_FOR, "40");
    click(values, IDC_SV_APPLY);
    ASSERT_EQ(ui::test::boxes().size(), 1u);
    EXPECT_EQ(ui::test::boxes()[0].text, why);
    EXPECT_EQ(ui::test::boxes()[0].kind, ui::Box::Warning);
    EXPECT_EQ(motionSettings(), (std::vector<double>{0.02, 5.0, 30.0, 0.5}));
    EXPECT_EQ(motionFieldsShown(values), (std::vector<std::string>{"0.02", "5", "30", "0.5"}));
    // Within its horizon it is taken.
    ui::test::clearBoxes();
    typeText(values, IDC_SV_ACCELERATION, "-0.07");
    click(values, IDC_SV_APPLY);
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_EQ(view.acceleration, -0.07);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: accelerating at a = \xE2\x88\x92" "0.070 from ct = 5.00 for \xCF\x84 = 30.00");

    // The rim speed: spinning at it; outside its range the usual message.
    click(panel, panelSwitch(panel, "~Spinning"));
    expectMotionShown(panel, VIEW_MOTION_SPIN);
    typeText(values, IDC_SV_RIM_SPEED, "-0.9");
    click(values, IDC_SV_OK);
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_FALSE(isOpen(values));
    EXPECT_EQ(view.rimSpeed, -0.9);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: spinning, rim at \xE2\x88\x92" "0.900 c");
    ui::Dialog *const again = openDialog(IDM_SET_VALUES);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(motionFieldsShown(again), (std::vector<std::string>{"-0.07", "5", "30", "-0.9"}));
    typeText(again, IDC_SV_RIM_SPEED, "1.2");
    click(again, IDC_SV_APPLY);
    ASSERT_EQ(ui::test::boxes().size(), 1u);
    EXPECT_EQ(ui::test::boxes()[0].text,
              "The rim speed \xE2\x80\x9C" "1.2\xE2\x80\x9D is out of range: type a fraction of the speed of light from "
              "\xE2\x88\x92" "0.98 to 0.98.");
    EXPECT_EQ(view.rimSpeed, -0.9);
    ui::test::clearBoxes();

    // Rolling at 0.9 c the lattice's corners would pass c: the panel's
    // radio is refused as the menu's item is, and shows the motion kept.
    view.speed = 0.9;
    ViewChanged();
    click(panel, panelSwitch(panel, "~Rolling"));
    ASSERT_EQ(ui::test::boxes().size(), 1u);
    EXPECT_NE(ui::test::boxes()[0].text.find(kLatticeReason), std::string::npos) << ui::test::boxes()[0].text;
    expectMotionShown(panel, VIEW_MOTION_SPIN);
    // Slower it rolls, its rim at the speed.
    ui::test::clearBoxes();
    setValue(panel, IDC_CP_SPEED_BAR, 49 + 25);
    click(panel, panelSwitch(panel, "~Rolling"));
    EXPECT_TRUE(ui::test::boxes().empty());
    expectMotionShown(panel, VIEW_MOTION_ROLL);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: rolling, rim at 0.500 c");
    // The menu's choice shows in the panel.
    command(IDM_MOTION_UNIFORM);
    expectMotionShown(panel, VIEW_MOTION_UNIFORM);
    EXPECT_EQ(textOf(panel, IDC_CP_MOTION_VALUE), "Motion: uniform");
}

// A lesson's step whose scene the motion cannot be drawn at is refused as
// Open Scene refuses it: one box with the line why, the view as it was,
// and the step's explanation not given.
namespace {

const std::string kLessonDir = kOut + "/rolling-lesson";

void aLessonStepIsRefusedToo()
{
    quiet();
    const viewSettings before = view;
    ui::Dialog *const panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(app.lessons.lessons.size(), 1u);
    ui::test::clearBoxes();
    click(panel, IDC_LE_SHOW);
    quiet();
    const std::vector<ui::test::BoxShown> shown = ui::test::boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(kLatticeReason), std::string::npos) << shown[0].text;
    EXPECT_TRUE(sameView(view, before)) << "a refused step changed the view";
    EXPECT_FALSE(app.lessons.shown);
    // The next step, slower, is shown.
    ui::test::clearBoxes();
    click(panel, IDC_LE_NEXT);
    click(panel, IDC_LE_SHOW);
    quiet();
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_EQ(view.motion, VIEW_MOTION_ROLL);
    EXPECT_EQ(view.speed, 0.7);
    EXPECT_TRUE(app.lessons.shown);
}

} // namespace

TEST(SpeedAndMotion, ALessonStepTheMotionCannotBeDrawnAtIsRefused)
{
    mkdir(kLessonDir.c_str(), 0755);
    mkdir((kLessonDir + "/lessons").c_str(), 0755);
    writeFile(kLessonDir + "/lessons/fast.qsr", R"({"version": 1, "motion": "roll", "speed": 0.8})");
    writeFile(kLessonDir + "/lessons/slow.qsr", R"({"version": 1, "motion": "roll", "speed": 0.7})");
    // The name the program looks for its lessons by.
    writeFile(kLessonDir + "/lessons/01-contraction-is-not-seen.lesson", R"({"version": 1, "title": "Rolling",
      "steps": [{"scene": "fast.qsr", "predict": "Too fast?", "explain": "Too fast."},
                {"scene": "slow.qsr", "predict": "Slower?", "explain": "Slow enough."}]})");
    EXPECT_EXIT(run(aLessonStepIsRefusedToo, kLessonDir.c_str()), ::testing::ExitedWithCode(0), "");
}
