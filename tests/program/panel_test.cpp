// The control panel and the menus follow each other: a menu command, a key
// or another dialog shows at once in the panel, and each control of the
// panel does what its menu item does (mark, record and refusal alike).
// Controls are found by the texts a person reads on them.
#include "scenario.h"

#include "Quarvel-SR.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace scenario;

namespace {

// A label as a person reads it: without the mnemonic's mark.
std::string plain(std::string text)
{
    std::erase(text, '~');
    return text;
}

// The panel's switch that reads `text`.
unsigned switchId(ui::Dialog *panel, const char *text)
{
    if (isOpen(panel))
        for (const ui::Control &c : ui::test::controls(*panel))
            if (c.id >= IDC_CP_SWITCH_FIRST && c.id < IDC_CP_HEADING_FIRST && plain(panel->text(c.id)) == text)
                return c.id;
    ADD_FAILURE() << "the panel has no switch \"" << text << "\"";
    return 0;
}
bool checked(ui::Dialog *panel, const char *text) { return valueOf(panel, switchId(panel, text)) == 1; }
std::string labelOf(ui::Dialog *panel, unsigned id) { return plain(textOf(panel, id)); }
int speedArm(ui::Dialog *panel) { return valueOf(panel, IDC_CP_SPEED_BAR); }

} // namespace

SCENARIO(ControlPanel, ShowsEveryChangeMadeThroughTheMenusAndDialogs)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(panel, nullptr);
    // The start: world at rest, the lattice, no comparison, the readout on.
    EXPECT_TRUE(checked(panel, "World"));
    EXPECT_TRUE(checked(panel, "Lattice"));
    EXPECT_TRUE(checked(panel, "Off"));
    EXPECT_TRUE(checked(panel, "Readout"));
    EXPECT_FALSE(checked(panel, "Show Clocks"));
    EXPECT_EQ(labelOf(panel, IDC_CP_PLAY), "Play") << "the clock starts frozen";
    EXPECT_EQ(speedArm(panel), 49) << "speed 0 in the middle";

    command(IDM_CLOCKS);
    EXPECT_TRUE(checked(panel, "Show Clocks"));
    command(IDM_COMPARE_NEWTONIAN);
    EXPECT_TRUE(checked(panel, "Newtonian"));
    EXPECT_FALSE(checked(panel, "Off"));
    command(IDM_LIGHT_DELAY);
    EXPECT_FALSE(checked(panel, "Light travel time"));
    command(IDM_SPHERE);
    EXPECT_TRUE(checked(panel, "Sphere"));
    EXPECT_FALSE(checked(panel, "Lattice"));

    // The Speed Control at 0.50 c, then the frame swapped: the speed's sign turns.
    ui::Dialog *const speed = openDialog(IDM_SPEED);
    setValue(speed, IDC_SP_BAR, 25);
    EXPECT_EQ(speedArm(panel), 74);
    EXPECT_EQ(labelOf(panel, IDC_CP_SPEED_VALUE), "+0.50 c");
    command(IDM_FRAME_OBJECT);
    EXPECT_TRUE(checked(panel, "Object"));
    EXPECT_EQ(speedArm(panel), 24);
    EXPECT_EQ(labelOf(panel, IDC_CP_SPEED_VALUE), "-0.50 c");

    command(IDM_STEP_FORWARD);
    EXPECT_EQ(labelOf(panel, IDC_CP_TIME_VALUE), "ct = +1.00");
    command(IDM_FREEZE);
    EXPECT_EQ(labelOf(panel, IDC_CP_PLAY), "Pause");
}

SCENARIO(ControlPanel, EachControlDoesWhatItsMenuItemDoes)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(panel, nullptr);

    click(panel, switchId(panel, "Colour Legend"));
    EXPECT_TRUE(marked(IDM_LEGEND));
    EXPECT_EQ(view.legend, 1);
    click(panel, switchId(panel, "Length contraction"));
    EXPECT_FALSE(marked(IDM_CONTRACTION));
    click(panel, switchId(panel, "Measured"));
    EXPECT_TRUE(marked(IDM_COMPARE_MEASURED));
    EXPECT_EQ(view.compare, VIEW_COMPARE_MEASURED);

    // Greyed in the menu while no model is open: refused here too.
    click(panel, switchId(panel, "Model"));
    EXPECT_EQ(view.object, VIEW_LATTICE);
    EXPECT_FALSE(checked(panel, "Model")) << "the refused choice stays marked in the panel";
    EXPECT_TRUE(checked(panel, "Lattice"));

    // The slider's left half is backwards: -0.98 c at the left end.
    setValue(panel, IDC_CP_SPEED_BAR, 0);
    EXPECT_NEAR(view.speed, -0.98, 1e-12);
    EXPECT_EQ(labelOf(panel, IDC_CP_SPEED_VALUE), "-0.98 c");
    setValue(panel, IDC_CP_SPEED_BAR, 64);
    EXPECT_NEAR(view.speed, 0.30, 1e-12);

    const double before = view.localTime;
    click(panel, IDC_CP_STEP_FORWARD);
    click(panel, IDC_CP_STEP_FORWARD);
    click(panel, IDC_CP_STEP_BACK);
    EXPECT_DOUBLE_EQ(view.localTime, before + view.timeRate);
    click(panel, IDC_CP_PLAY);
    EXPECT_FALSE(marked(IDM_FREEZE)) << "Play starts the clock";
    EXPECT_EQ(labelOf(panel, IDC_CP_PLAY), "Pause");
    click(panel, IDC_CP_PLAY);
    EXPECT_TRUE(marked(IDM_FREEZE));

    // One panel: the menu item again opens no second one.
    const std::vector<ui::Dialog *> open = ui::test::dialogs();
    command(IDM_CONTROL_PANEL);
    EXPECT_EQ(ui::test::dialogs(), open);
}

// The clock's ticks go through the same follow pass as every other change:
// with the clock running the Time Control, the panel and the title show the
// time the picture shows, tick for tick.
SCENARIO(ControlPanel, TheTimeControlThePanelAndTheTitleAgreeWithARunningClock)
{
    ui::Dialog *const time = openDialog(IDM_TIME);
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel, time);
    ASSERT_TRUE(settle());
    // The clock is the test's: no tick but those given.
    command(IDM_FREEZE); // the clock starts frozen: now it runs
    ASSERT_FALSE(view.frozen);
    EXPECT_EQ(labelOf(panel, IDC_CP_PLAY), "Pause");
    const double rate = view.timeRate;
    for (int second = 1; second <= 3; ++second) {
        for (int tick = 0; tick < 10; ++tick) passTimerTime(100); // ten ticks of 100 ms
        const double expected = 10.0 * second * rate;
        EXPECT_EQ(view.localTime, expected);
        char written[64];
        std::snprintf(written, sizeof written, "%.2f", expected);
        EXPECT_EQ(textOf(time, IDC_TI_VALUE), std::string("ct = ") + written) << "after " << second << " s";
        EXPECT_EQ(labelOf(panel, IDC_CP_TIME_VALUE), std::string("ct = +") + written) << "after " << second << " s";
        EXPECT_EQ(ui::test::title(), "Quarvel - SR");
    }
    command(IDM_FREEZE);
}
