// The effect switches, the shape at rest, the readout and the colour legend
// in the real program: their menu items toggle their marks and the settings
// together and redraw once; the readout says what the dialogs set, and the
// picture's readout region is where it changes; F1 finds the new panels.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "help_library.h"
#include "overlay.h"
#include "resources.h"
#include "tarv.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace scenario;

namespace {

// ---- What the screen shows --------------------------------------------------

// The client's picture as the screen shows it: an X screenshot of the
// main window's drawing area (its largest child window), top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Window largestViewableChild(Display *dpy, Window w, const char *title)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned n = 0;
    long foundArea = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        if (long(a.width) * a.height <= foundArea) continue;
        if (title) {
            char *name = nullptr;
            const bool same = XFetchName(dpy, children[i], &name) && name && std::string(name) == title;
            if (name) XFree(name);
            if (!same) continue;
        }
        found = children[i];
        foundArea = long(a.width) * a.height;
    }
    if (children) XFree(children);
    return found;
}

unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return unsigned(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

Picture shownPicture()
{
    Picture p;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        ADD_FAILURE() << "no X display to look at";
        return p;
    }
    const Window main = largestViewableChild(dpy, DefaultRootWindow(dpy), "Quarvel - SR");
    const Window area = main ? largestViewableChild(dpy, main, nullptr) : 0;
    XWindowAttributes a;
    if (area && XGetWindowAttributes(dpy, area, &a)) {
        if (XImage *xi = XGetImage(dpy, area, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            p.width = a.width;
            p.height = a.height;
            p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const unsigned long px = XGetPixel(xi, x, y);
                    unsigned char *o = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
                    o[0] = static_cast<unsigned char>(channel(px, xi->red_mask));
                    o[1] = static_cast<unsigned char>(channel(px, xi->green_mask));
                    o[2] = static_cast<unsigned char>(channel(px, xi->blue_mask));
                }
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(dpy);
    EXPECT_GT(p.width, 0) << "the main window's drawing area was not found";
    return p;
}

// Where two pictures differ: how many pixels, and the box around them.
struct Change {
    std::size_t pixels = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Change changeBetween(const Picture &a, const Picture &b)
{
    Change c;
    if (a.width != b.width || a.height != b.height) return c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
            if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
            const int row = y;
            ++c.pixels;
            c.left = std::min(c.left, x), c.right = std::max(c.right, x);
            c.top = std::min(c.top, row), c.bottom = std::max(c.bottom, row);
        }
    return c;
}

// A picture asked for and shown.
Picture afterPicture()
{
    settle();
    return shownPicture();
}

// The first picture on the screen that differs from `before`, looked for
// for up to `ms`; the last one seen when none does.
Picture changedFrom(const Picture &before, int ms = 5000)
{
    Picture now = shownPicture();
    waitUntil(
        [&] {
            now = shownPicture();
            return changeBetween(before, now).pixels > 0;
        },
        ms);
    return now;
}


// ---- The new toggles --------------------------------------------------------

struct NewToggle {
    const char *name;
    unsigned id;
    bool initiallyMarked;
    bool (*setting)(); // the field of `view` the item switches
};

bool effect(unsigned bit) { return (view.effects & bit) != 0; }

const NewToggle newToggles[] = {
    {"LengthContraction", IDM_CONTRACTION, true, [] { return effect(TARV_CONTRACTION); }},
    {"LightTravelTime", IDM_LIGHT_DELAY, true, [] { return effect(TARV_LIGHT_DELAY); }},
    {"DopplerColours", IDM_DOPPLER_COLOURS, true, [] { return effect(TARV_DOPPLER); }},
    {"ExactDopplerFactor", IDM_EXACT_DOPPLER, true, [] { return effect(TARV_EXACT_DOPPLER); }},
    {"SearchlightBrightness", IDM_SEARCHLIGHT, false, [] { return effect(TARV_SEARCHLIGHT); }},
    {"ShowRestShape", IDM_REST_SHAPE, false, [] { return view.restShape != 0; }},
    {"Readout", IDM_READOUT, true, [] { return view.readout != 0; }},
    {"ColourLegend", IDM_LEGEND, false, [] { return view.legend != 0; }},
};
void PrintTo(const NewToggle &t, std::ostream *os) { *os << t.name; }

const NewToggle *currentToggle = nullptr;

// Everything a toggle may not touch but its own setting and mark: the
// other settings of `view`, the other marks.
struct Snapshot {
    std::vector<double> settings;
    std::vector<bool> marks;
};
Snapshot snapshot(const NewToggle &own)
{
    Snapshot s;
    for (const NewToggle &t : newToggles)
        if (t.id != own.id) {
            s.settings.push_back(t.setting() ? 1.0 : 0.0);
            s.marks.push_back(marked(t.id));
        }
    s.settings.insert(s.settings.end(), {double(view.narrowDoppler), double(view.fog), double(view.texture),
                                         double(view.loop), double(view.restFrame), double(view.object),
                                         double(view.detail), view.speed, view.localTime, view.pos[0],
                                         view.pos[1], view.pos[2], view.angle});
    for (unsigned id : {IDM_DOPPLER, IDM_FREEZE, IDM_LOOP, IDM_FOG, IDM_TEXTURE}) s.marks.push_back(marked(id));
    return s;
}

// Twice: the mark and the setting flip together, tarv takes the switches at
// once, nothing else changes, and exactly one picture is drawn (the clock
// is frozen, so no tick adds one), which shows the change.
void newToggleScript()
{
    const NewToggle &t = *currentToggle;
    view.speed = 0.5; // in motion, so that every switch shows
    wsPostMsg(hwndClient, WM_PAINT, 0, 0);
    Picture shown = afterPicture();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool before = marked(t.id);
        EXPECT_EQ(before, round == 1 ? t.initiallyMarked : !t.initiallyMarked);
        EXPECT_EQ(t.setting(), before) << "mark and setting disagree";
        const Snapshot rest = snapshot(t);
        const unsigned paintsBefore = paints();
        command(t.id);
        EXPECT_EQ(marked(t.id), !before);
        EXPECT_EQ(t.setting(), !before);
        EXPECT_EQ(paints(), paintsBefore + 1) << "the item did not redraw exactly once";
        EXPECT_EQ(tarvGetEffects(), view.effects) << "tarv did not take the switches";
        const Snapshot after = snapshot(t);
        EXPECT_EQ(after.settings, rest.settings) << "the item changed another setting";
        EXPECT_EQ(after.marks, rest.marks) << "the item changed another mark";
        const Picture now = changedFrom(shown);
        EXPECT_GT(changeBetween(shown, now).pixels, 0u) << "the picture does not show the switch";
        shown = now;
    }
}

class NewToggleCommand : public ::testing::TestWithParam<NewToggle> {};

} // namespace

TEST_P(NewToggleCommand, FlipsMarkAndSettingAndRedrawsOnce)
{
    currentToggle = &GetParam();
    EXPECT_SCENARIO(newToggleScript);
}

INSTANTIATE_TEST_SUITE_P(EachNewToggle, NewToggleCommand, ::testing::ValuesIn(newToggles),
                         [](const ::testing::TestParamInfo<NewToggle> &i) { return std::string(i.param.name); });

SCENARIO(NewToggles, StartMarksAgreeWithTheSettings)
{
    // The program shows its readout from the start, and the colours as the
    // eye sees them: the spectrum shifted by the exact factor.
    EXPECT_EQ(view.effects, VIEW_START_EFFECTS);
    EXPECT_EQ(tarvGetEffects(), VIEW_START_EFFECTS);
    EXPECT_EQ(view.readout, 1);
    EXPECT_EQ(view.legend, 0);
    EXPECT_EQ(view.restShape, 0);
    for (const NewToggle &t : newToggles) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(marked(t.id), t.initiallyMarked);
        EXPECT_EQ(t.setting(), t.initiallyMarked);
    }
}

SCENARIO(NewToggles, TheReadoutNamesTheSwitchesOff)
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
    const HWND speed = openDialog(IDM_SPEED);
    const HWND time = openDialog(IDM_TIME);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(time, nullptr);
    struct Step {
        const char *name;
        void (*act)(HWND speed, HWND time);
        const char *speedLine;
        double gamma; // 1/sqrt(1 - v^2) of the speed the step leaves
        const char *time;
    };
    const Step steps[] = {
        {"start", [](HWND, HWND) {}, "Object moving at v = 0.000 c along z", 1.0, "0.00"},
        {"slider to the middle", [](HWND s, HWND) { setValue(s, IDC_SP_BAR, 25); },
         "Object moving at v = +0.500 c along z", 2.0 / std::sqrt(3.0), "0.00"},
        {"slider to 0.98 c", [](HWND s, HWND) { setValue(s, IDC_SP_BAR, 49); },
         "Object moving at v = +0.980 c along z", 1.0 / std::sqrt(1.0 - 0.98 * 0.98), "0.00"},
        {"+ once", [](HWND, HWND t) { click(t, IDC_TI_PLUS); }, "Object moving at v = +0.980 c along z",
         1.0 / std::sqrt(1.0 - 0.98 * 0.98), "1.00"},
        {"x10, then - twice", [](HWND, HWND t) { click(t, IDC_TI_SCALE); click(t, IDC_TI_MINUS); click(t, IDC_TI_MINUS); },
         "Object moving at v = +0.980 c along z", 1.0 / std::sqrt(1.0 - 0.98 * 0.98), "\xE2\x88\x92" "19.00"},
        {"frame switched: the world moves back", [](HWND, HWND) { command(IDM_FRAME_OBJECT); },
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
    const HWND time = openDialog(IDM_TIME);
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
    wsPostMsg(hwndClient, WM_PAINT, 0, 0);
    const Picture without = afterPicture();
    command(IDM_LEGEND);
    const Change legend = changeBetween(without, afterPicture());
    EXPECT_GT(legend.pixels, 1000u);
    EXPECT_LT(legend.right, without.width * 3 / 4);
    EXPECT_GT(legend.top, without.height / 3);
}

// ---- Help for the new items -------------------------------------------------

SCENARIO(ContextHelp, NewItemsAndControlsReachTheirPanels)
{
    ASSERT_NE(hwndHelp, nullptr);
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
        {"Doppler colours", ID_QUARVEL, IDM_DOPPLER_COLOURS, 443},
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
        EXPECT_EQ(wsTestContextHelpPanel(hwndHelp, l.window, l.item), l.panel);
    }
}

// Every panel that any help table names is in the shipped library, with
// its title; every menu item and dialog control with an entry is named.
TEST(HelpTables, EveryPanelTheyNameIsInTheShippedLibrary)
{
    const help::Library lib = help::loadLibrary(std::string(dataDir) + "/Quarvel-SR.hlp");
    ASSERT_TRUE(lib.ok) << lib.error;
    const wsResources &res = quarvelResources;
    for (std::size_t i = 0; i < res.helpTableCount; ++i) {
        const wsHelpTableEntry &e = res.helpTable[i];
        EXPECT_NE(lib.find(int(e.extendedPanel)), nullptr) << "window " << e.window;
        bool haveSubtable = false;
        for (std::size_t s = 0; s < res.helpSubtableCount; ++s) {
            if (res.helpSubtables[s].id != e.subtable) continue;
            haveSubtable = true;
            for (std::size_t k = 0; k < res.helpSubtables[s].count; ++k) {
                const wsHelpSubItem &item = res.helpSubtables[s].items[k];
                EXPECT_NE(lib.find(int(item.panel)), nullptr) << "item " << item.item << ": panel " << item.panel;
            }
        }
        EXPECT_TRUE(haveSubtable) << "window " << e.window << " names subtable " << e.subtable;
    }
    // The dialog's panel bears its title.
    const help::Panel *setValues = lib.find(449);
    ASSERT_NE(setValues, nullptr);
    EXPECT_EQ(setValues->title, "Set Values");
}
