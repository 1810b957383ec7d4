// Beside the speed, the Speed Control and the Control Panel show gamma and
// the Doppler factors ahead and behind, following every change of the
// speed wherever it is made; the panel's Spectral colours switch is the
// menu item's.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "tarv.h"

#include <string>

using namespace scenario;

namespace {

// Speeds whose factors come out round: gamma 1/sqrt(1 - b^2), the factor
// ahead sqrt((1 + b) / (1 - b)) worked out by hand.
struct Row {
    double speed;
    const char *text;
};
const Row kRows[] = {
    {0.8, "\xCE\xB3 = 1.667   D ahead 3.00, behind 0.33"},  // 5/3; 3
    {0.6, "\xCE\xB3 = 1.250   D ahead 2.00, behind 0.50"},  // 5/4; 2
    {0.0, "\xCE\xB3 = 1.000   D ahead 1.00, behind 1.00"},
    {0.28, "\xCE\xB3 = 1.042   D ahead 1.33, behind 0.75"}, // 25/24; 4/3
};

// The text beside the speed in the Speed Control and in the panel.
void expectBoth(ui::Dialog *speed, ui::Dialog *panel, const char *text)
{
    EXPECT_EQ(textOf(speed, IDC_SP_FACTORS), text);
    EXPECT_EQ(textOf(panel, IDC_CP_SPEED_FACTORS), text);
}

} // namespace

SCENARIO(SpeedFactors, FollowEveryChangeOfTheSpeed)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const speed = openDialog(IDM_SPEED);
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(panel, nullptr);
    expectBoth(speed, panel, kRows[2].text);
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.text);
        // The Speed Control's slider (steps of 0.02 c).
        setValue(speed, IDC_SP_BAR, int(r.speed * 50.0 + 0.5));
        expectBoth(speed, panel, r.text);
        // The frame swapped: the speed's sign turns, the factors stay
        // (ahead is along the motion).
        command(IDM_FRAME_OBJECT);
        expectBoth(speed, panel, r.text);
        command(IDM_FRAME_WORLD);
        setValue(speed, IDC_SP_BAR, 0);
        expectBoth(speed, panel, kRows[2].text);
        // The panel's slider.
        setValue(panel, IDC_CP_SPEED_BAR, 49 + int(r.speed * 50.0 + 0.5));
        expectBoth(speed, panel, r.text);
        // Set Values, typed.
        setValue(panel, IDC_CP_SPEED_BAR, 49);
        expectBoth(speed, panel, kRows[2].text);
        ui::Dialog *const values = openDialog(IDM_SET_VALUES);
        ASSERT_NE(values, nullptr);
        typeText(values, IDC_SV_SPEED, std::to_string(-r.speed));
        click(values, IDC_SV_OK);
        expectBoth(speed, panel, r.text);
    }
    // A new Speed Control shows them as it opens.
    ui::Dialog *const again = openDialog(IDM_SPEED);
    EXPECT_EQ(textOf(again, IDC_SP_FACTORS), kRows[3].text);
}

SCENARIO(ControlPanel, SpectralColoursIsTheMenusSwitch)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const panel = openDialog(IDM_CONTROL_PANEL);
    ASSERT_NE(panel, nullptr);
    unsigned id = 0;
    for (const ui::Control &c : ui::test::controls(*panel))
        if (c.id >= IDC_CP_SWITCH_FIRST && c.id < IDC_CP_HEADING_FIRST && panel->text(c.id) == "S~pectral colours") id = c.id;
    ASSERT_NE(id, 0u) << "no Spectral colours switch";
    // On at the start, as the menu has it; each click is the menu's command.
    EXPECT_TRUE(marked(IDM_SPECTRAL));
    EXPECT_EQ(valueOf(panel, id), 1);
    for (int turn = 0; turn < 2; ++turn) {
        const bool on = turn == 1;
        click(panel, id);
        EXPECT_EQ(marked(IDM_SPECTRAL), on);
        EXPECT_EQ((view.effects & TARV_SPECTRAL) != 0, on);
        EXPECT_EQ(valueOf(panel, id), on ? 1 : 0);
    }
    // The menu's command shows in the panel.
    command(IDM_SPECTRAL);
    EXPECT_EQ(valueOf(panel, id), 0);
    EXPECT_FALSE(marked(IDM_SPECTRAL));
}
