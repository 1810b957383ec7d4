// The effect switches, the readout and the colour legend in the real
// program: the readout names the switches and says what the dialogs set,
// the picture's readout region is where it changes, the legend keeps to its
// corner; F1 finds the switches' and Set Values' panels. (Every switch's
// toggling is one table in commands_test.cpp.)
#include "scenario.h"
#include "screen.h"

#include "Quarvel-SR.h"
#include "help_library.h"
#include "overlay.h"
#include "resources.h"
#include "tarv.h"
#include "ui_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace scenario;
using namespace screen;

SCENARIO(EffectSwitches, TheReadoutNamesTheSwitchesOffAndTheExtrasOn)
{
    const std::size_t plain = readoutLines(view).size();
    command(IDM_LIGHT_DELAY);
    command(IDM_DOPPLER_COLOURS);
    std::vector<std::string> lines = readoutLines(view);
    ASSERT_EQ(lines.size(), plain + 1);
    EXPECT_EQ(lines.back(), "Effects off: light travel time, colour shift");
    command(IDM_SEARCHLIGHT);
    lines = readoutLines(view);
    ASSERT_EQ(lines.size(), plain + 2);
    EXPECT_EQ(lines.back(), "Extra effects on: searchlight brightness");
    command(IDM_LIGHT_DELAY);
    command(IDM_DOPPLER_COLOURS);
    command(IDM_SEARCHLIGHT);
    EXPECT_EQ(readoutLines(view).size(), plain) << "back at the whole path, the line goes";
}

// ---- The readout follows the dialogs --------------------------------------

SCENARIO(Readout, FollowsTheSpeedAndTimeControls)
{
    ui::Dialog *speed = openDialog(IDM_SPEED);
    ui::Dialog *time = openDialog(IDM_TIME);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(time, nullptr);
    struct Step {
        const char *name;
        void (*act)(ui::Dialog *speed, ui::Dialog *time);
        const char *speedLine;
        double gamma; // 1/sqrt(1 - v^2) of the speed the step leaves
        const char *time;
    };
    const Step steps[] = {
        {"start", [](ui::Dialog *, ui::Dialog *) {}, "Object moving at v = 0.000 c along z", 1.0, "0.00"},
        {"slider to the middle", [](ui::Dialog *s, ui::Dialog *) { setValue(s, IDC_SP_BAR, 25); },
         "Object moving at v = +0.500 c along z", 2.0 / std::sqrt(3.0), "0.00"},
        {"slider to 0.98 c", [](ui::Dialog *s, ui::Dialog *) { setValue(s, IDC_SP_BAR, 49); },
         "Object moving at v = +0.980 c along z", 1.0 / std::sqrt(1.0 - 0.98 * 0.98), "0.00"},
        {"+ once", [](ui::Dialog *, ui::Dialog *t) { click(t, IDC_TI_PLUS); }, "Object moving at v = +0.980 c along z",
         1.0 / std::sqrt(1.0 - 0.98 * 0.98), "1.00"},
        {"x10, then - twice", [](ui::Dialog *, ui::Dialog *t) { click(t, IDC_TI_SCALE); click(t, IDC_TI_MINUS); click(t, IDC_TI_MINUS); },
         "Object moving at v = +0.980 c along z", 1.0 / std::sqrt(1.0 - 0.98 * 0.98), "\xE2\x88\x92" "19.00"},
        {"frame switched: the world moves back", [](ui::Dialog *, ui::Dialog *) { command(IDM_FRAME_OBJECT); },
         "World moving at v = \xE2\x88\x92" "0.980 c along z", 1.0 / std::sqrt(1.0 - 0.98 * 0.98),
         "\xE2\x88\x92" "19.00"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act(speed, time);
        const std::vector<std::string> lines = readoutLines(view);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], s.speedLine);
        char second[96];
        std::snprintf(second, sizeof second, "\xCE\xB3 = %.4f    local time ct = %s", s.gamma, s.time);
        EXPECT_EQ(lines[1], second);
    }
}

SCENARIO(Readout, ThePicturesReadoutRegionChangesWithTheTime)
{
    // At speed 0 nothing in the scene moves with the time: only the
    // readout's clock can change the picture.
    const Picture start = afterPicture();
    ASSERT_GT(start.width, 100);
    ASSERT_GT(start.height, 100);
    ui::Dialog *time = openDialog(IDM_TIME);
    ASSERT_NE(time, nullptr);
    click(time, IDC_TI_PLUS);
    const Picture later = afterPicture();
    const Change tick = changeBetween(start, later);
    EXPECT_GT(tick.pixels, 10u) << "the readout's time did not change the picture";
    // The readout's corner: the left half, the top quarter.
    EXPECT_LT(tick.right, start.width / 2);
    EXPECT_LT(tick.bottom, start.height / 4);

    // Without the readout, the same step leaves the picture as it was.
    command(IDM_READOUT);
    const Picture bare = afterPicture();
    const Change gone = changeBetween(later, bare);
    EXPECT_GT(gone.pixels, tick.pixels) << "the whole readout went, not just its clock";
    EXPECT_LT(gone.right, start.width / 2);
    EXPECT_LT(gone.bottom, start.height / 4);
    click(time, IDC_TI_PLUS);
    EXPECT_EQ(changeBetween(bare, afterPicture()).pixels, 0u);
}

SCENARIO(Legend, DrawsInTheBottomLeftCornerOnly)
{
    view.speed = 0.5;
    RequestPaint();
    const Picture without = afterPicture();
    command(IDM_LEGEND);
    const Change legend = changeBetween(without, afterPicture());
    EXPECT_GT(legend.pixels, 1000u);
    EXPECT_LT(legend.right, without.width * 3 / 4);
    EXPECT_GT(legend.top, without.height / 3);
}

// ---- The overlays on a dense screen -------------------------------------------

// On a screen of twice the density (the window moved there: twice the
// device pixels, the ratio 2) the program hands the picture its pixel
// ratio, and the readout on the screen is as tall as the layout for that
// ratio says: twice the device pixels of the same logical size.
SCENARIO(Readout, GrowsWithTheScreensPixelDensity)
{
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlayPixelRatio(), 1.0);
    ui::test::resize(2 * ui::pictureWidth(), 2 * ui::pictureHeight(), 2.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlayPixelRatio(), 2.0);
    const Picture with = afterPicture();
    command(IDM_READOUT);
    const Picture without = afterPicture();
    const Change readout = changeBetween(with, without);
    ASSERT_GT(readout.pixels, 1000u);
    viewSettings shown = view;
    shown.readout = 1;
    const overlayBox dense = placeOverlays(shown, with.width, with.height, 2.0).readout;
    const overlayBox plain = placeOverlays(shown, with.width, with.height, 1.0).readout;
    EXPECT_NEAR(readout.bottom - readout.top + 1, dense.h, 2.0);
    EXPECT_NEAR(readout.right - readout.left + 1, dense.w, 2.0);
    EXPECT_GT(dense.textSize, plain.textSize) << "the dense layout is no larger";
}

// ---- Help for the switches and Set Values ----------------------------------

SCENARIO(ContextHelp, SwitchItemsAndSetValuesControlsReachTheirPanels)
{
    EXPECT_EQ(ui::test::helpLibrary(), "Quarvel-SR.hlp");
    struct Lookup {
        const char *name;
        unsigned window, item;
        int panel;
    };
    const Lookup lookups[] = {
        {"Set Values...", ID_QUARVEL, IDM_SET_VALUES, 449},
        {"Effects submenu", ID_QUARVEL, IDM_EFFECTS, 440},
        {"Length contraction", ID_QUARVEL, IDM_CONTRACTION, 441},
        {"Light travel time", ID_QUARVEL, IDM_LIGHT_DELAY, 442},
        {"Colour shift", ID_QUARVEL, IDM_DOPPLER_COLOURS, 443},
        {"Spectral colours", ID_QUARVEL, IDM_SPECTRAL, 455},
        {"Exact Doppler factor", ID_QUARVEL, IDM_EXACT_DOPPLER, 444},
        {"Searchlight brightness", ID_QUARVEL, IDM_SEARCHLIGHT, 445},
        {"Show Rest Shape", ID_QUARVEL, IDM_REST_SHAPE, 446},
        {"Readout", ID_QUARVEL, IDM_READOUT, 447},
        {"Colour Legend", ID_QUARVEL, IDM_LEGEND, 448},
        {"Set Values, speed", DLG_SETVALUES, IDC_SV_SPEED, 401},
        {"Set Values, time", DLG_SETVALUES, IDC_SV_TIME, 402},
        {"Set Values, camera x", DLG_SETVALUES, IDC_SV_CAMERA_X, 403},
        {"Set Values, camera y", DLG_SETVALUES, IDC_SV_CAMERA_Y, 403},
        {"Set Values, camera z", DLG_SETVALUES, IDC_SV_CAMERA_Z, 403},
        {"Set Values, angle", DLG_SETVALUES, IDC_SV_ANGLE, 404},
        {"Set Values, Apply", DLG_SETVALUES, IDC_SV_APPLY, 405},
        {"Set Values, OK", DLG_SETVALUES, IDC_SV_OK, 449},
        {"Set Values, Cancel", DLG_SETVALUES, IDC_SV_CANCEL, 449},
        {"Set Values, nothing", DLG_SETVALUES, 0, 449},
    };
    for (const Lookup &l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(int(ui::test::contextHelpPanel(l.window, l.item)), l.panel);
    }
}

// Every panel that any help table names is in the shipped library, with
// its title; every menu item and dialog control with an entry is named.
TEST(HelpTables, EveryPanelTheyNameIsInTheShippedLibrary)
{
    const help::Library lib = help::loadLibrary(std::string(dataDir) + "/Quarvel-SR.hlp");
    ASSERT_TRUE(lib.ok) << lib.error;
    const std::vector<ui::HelpWindow> windows = HelpWindows();
    EXPECT_GE(windows.size(), 12u) << "the main window, nine dialogs, the panel and the diagram";
    for (const ui::HelpWindow &w : windows) {
        EXPECT_NE(lib.find(int(w.panel)), nullptr) << "window " << w.window;
        for (const ui::HelpItem &item : w.items)
            EXPECT_NE(lib.find(int(item.panel)), nullptr) << "item " << item.item << ": panel " << item.panel;
    }
    // The dialog's panel bears its title.
    const help::Panel *setValues = lib.find(449);
    ASSERT_NE(setValues, nullptr);
    EXPECT_EQ(setValues->title, "Set Values");
}
