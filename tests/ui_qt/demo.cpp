#include "demo.h"

#include <GL/gl.h>

#include <fstream>
#include <iterator>

namespace demo {

using ui::ControlKind;
using ui::ItemKind;
using ui::Key;

const std::vector<ui::MenuItem> menu = {
    {M_FILE, 0, ItemKind::Submenu, "~File", {}, 0, 0},
    {M_OPEN, M_FILE, ItemKind::Command, "~Open...", {Key::End, 0, 0}, 0, 0},
    {M_MARK, M_FILE, ItemKind::Check, "~Mark\tCtrl+M", {Key::Character, 'm', ui::Ctrl}, 0, PANEL_MARK},
    {0, M_FILE, ItemKind::Separator, "", {}, 0, 0},
    {M_EXIT, M_FILE, ItemKind::Command, "E~xit & leave", {Key::Character, 'm', ui::Ctrl | ui::Shift}, 0, 0},
    {M_VIEW, 0, ItemKind::Submenu, "~View", {}, 0, 0},
    {M_ZOOM, M_VIEW, ItemKind::Submenu, "~Zoom", {}, 0, 0},
    {M_IN, M_ZOOM, ItemKind::Radio, "~In", {}, 1, 0},
    {M_OUT, M_ZOOM, ItemKind::Radio, "~Out", {}, 1, 0},
    {M_GRID, M_VIEW, ItemKind::Check, "~Grid\tCtrl+G", {Key::Character, 'g', ui::Ctrl}, 0, 0},
    {M_SMALL, M_VIEW, ItemKind::Radio, "~Small", {Key::F10, 0, 0}, 2, 0},
    {M_LARGE, M_VIEW, ItemKind::Radio, "~Large", {}, 2, 0},
    {M_PLAIN, 0, ItemKind::Command, "Plain", {}, 0, 0},
};

namespace {

const ui::Control sampleControls[] = {
    {ControlKind::DefaultButton, C_OK, "OK", 10, 5, 40, 14, 0, false},
    {ControlKind::Button, C_STEP, "~Step", 60, 5, 40, 14, 0, false},
    {ControlKind::Button, C_KEYED, "Next", 110, 5, 40, 14, unsigned(Key::PageDown) | unsigned(Key::PageUp) << 8, false},
    {ControlKind::Check, C_CHECK, "Big steps", 10, 25, 60, 10, 0, false},
    {ControlKind::Text, C_LEFT, "Left <b>bold</b>", 10, 40, 60, 8, 0, true},
    {ControlKind::TextCentred, C_MIDDLE, "Middle", 75, 40, 40, 8, 0, true},
    {ControlKind::Paragraph, C_ABOUT, "A paragraph of several words that wraps at words in its box.", 10, 120, 150, 24, 0, false},
    {ControlKind::VSlider, C_VSLIDER, nullptr, 170, 20, 20, 50, 10, true},
    {ControlKind::HSlider, C_HSLIDER, nullptr, 10, 55, 90, 16, 50, false},
    {ControlKind::Dial, C_DIAL, "Angle", 110, 75, 50, 40, 0, false},
    {ControlKind::Icon, C_ICON, nullptr, 170, 100, 20, 16, 0, false},
    {ControlKind::Number, C_NUMBER, nullptr, 10, 75, 50, 12, 500, false},
    {ControlKind::Field, C_FIELD, "typed", 10, 92, 80, 12, 8, false},
    {ControlKind::Radio, C_RADIO_A, "~Alpha", 200, 60, 50, 10, 0, true},
    {ControlKind::Radio, C_RADIO_B, "~Beta", 200, 48, 50, 10, 0, false},
    {ControlKind::Radio, C_RADIO_C, "~Gamma", 200, 30, 50, 10, 0, true},
    {ControlKind::Radio, C_RADIO_D, "~Delta", 200, 18, 50, 10, 0, false},
};
const ui::Control narrowControls[] = {
    {ControlKind::DefaultButton, C_NARROW_OK, "OK", 5, 5, 30, 14, 0, false},
};
const ui::Control farControls[] = {
    {ControlKind::DefaultButton, C_FAR_OK, "OK", 5, 5, 40, 14, 0, false},
};
const ui::Control paneControls[] = {
    {ControlKind::DefaultButton, C_PANE_OK, "OK", 5, 5, 40, 14, 0, false},
    {ControlKind::Text, C_PANE_TEXT, "A pane", 5, 25, 60, 8, 0, false},
};

} // namespace

const ui::DialogTemplate sample = {DLG_SAMPLE, "Sample Dialog", 20, 30, 260, 150, sampleControls, std::size(sampleControls)};
const ui::DialogTemplate narrow = {DLG_NARROW, "A Title Far Wider Than Its Dialog", 10, 10, 40, 25, narrowControls,
                                   std::size(narrowControls)};
// Placed far beyond the screen's lower-left corner.
const ui::DialogTemplate farAway = {DLG_FAR, "Far Away", -5000, -5000, 50, 25, farControls, std::size(farControls)};
const ui::DialogTemplate pane = {DLG_PANE, "Sample Pane", 0, 0, 80, 40, paneControls, std::size(paneControls)};

const char *const helpLibraryName = "demo.hlp";
const char *const helpText = R"(:panel 1000 "Demo general help"
:index general
The general panel. See [[1010]].

:panel 1010 "File menu"
:index file
Opening and marking.

:panel 1012 "Mark command"
:index mark
Marks.

:panel 1020 "View menu"
:index view
Zoom and grid.

:panel 1021 "Zoom submenu"
:index zoom
In and out.

:panel 1024 "Grid command"
:index grid
Lines.

:panel 5000 "Sample dialog"
:index sample
All the controls.

:panel 5006 "Vertical slider"
:index slider
Up and down.

:panel 5008 "Dial"
:index dial
Round and round.

:panel 6000 "Side window"
:index side
Beside the main window.
)";

std::function<void()> draw;
std::function<void()> afterPaint;
bool takeKeys = false;

std::vector<std::string> &heard()
{
    static std::vector<std::string> h;
    return h;
}

int countOf(const std::string &prefix)
{
    int n = 0;
    for (const std::string &s : heard()) n += s.rfind(prefix, 0) == 0;
    return n;
}

void clearHeard() { heard().clear(); }

ui::Application application()
{
    ui::Application a;
    a.name = "Demo Program";
    a.desktopEntry = "ui-qt-demo";
    a.organisation = "ui-qt-demo-tests";
    a.dataFolder = "../share/ui-qt-demo";
    return a;
}

namespace {

std::string pointerText(const ui::Pointer &p)
{
    static const char *const kinds[] = {"press", "release", "move", "wheel"};
    return std::string("pointer ") + kinds[p.kind] + " " + std::to_string(p.button) + " held " +
           std::to_string(p.buttons) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " wheel " +
           std::to_string(p.wheel) + " mods " + std::to_string(p.modifiers);
}

} // namespace

ui::MainWindow mainWindow()
{
    ui::MainWindow w;
    w.title = "Demo Window";
    w.menu = menu;
    w.helpWindow = MAIN_WINDOW;
    w.onCommand = [](unsigned id) { heard().push_back("command " + std::to_string(id)); };
    w.onClose = [] {
        heard().push_back("close");
        ui::quit();
    };
    w.picture.paint = [] {
        heard().push_back("paint");
        if (draw) {
            draw();
            return;
        }
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    w.picture.painted = [] {
        heard().push_back("painted");
        if (afterPaint) afterPaint();
    };
    w.picture.resized = [](int width, int height) {
        heard().push_back("resized " + std::to_string(width) + "x" + std::to_string(height));
    };
    w.picture.pointer = [](const ui::Pointer &p) {
        heard().push_back(pointerText(p));
        return true;
    };
    w.picture.key = [](const ui::KeyPress &k) {
        heard().push_back("key " + std::to_string(int(k.key)) + " " + std::to_string(unsigned(k.character)) + " mods " +
                          std::to_string(k.modifiers));
        return takeKeys;
    };
    w.picture.dropped = [](const std::string &path) { heard().push_back("dropped " + path); };
    return w;
}

std::vector<ui::HelpWindow> helpTables()
{
    return {
        {MAIN_WINDOW, {{M_FILE, PANEL_FILE}, {M_VIEW, PANEL_VIEW}, {M_ZOOM, PANEL_ZOOM}, {M_GRID, PANEL_GRID}}, PANEL_GENERAL},
        {DLG_SAMPLE, {{C_VSLIDER, PANEL_VSLIDER}, {C_DIAL, PANEL_DIAL}}, PANEL_SAMPLE},
        {SIDE_WINDOW, {}, PANEL_SIDE},
        {DLG_PANE, {{C_PANE_OK, PANEL_FILE}}, PANEL_VIEW},
    };
}

ui::DialogEvents loggingEvents()
{
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) { heard().push_back("opened " + std::to_string(d.id())); };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        heard().push_back("clicked " + std::to_string(d.id()) + "/" + std::to_string(id));
        if (id == C_OK || id == C_NARROW_OK || id == C_PANE_OK) d.close(42);
    };
    e.changed = [](ui::Dialog &d, unsigned id) {
        heard().push_back("changed " + std::to_string(d.id()) + "/" + std::to_string(id));
    };
    e.closed = [](ui::Dialog &d) { heard().push_back("closed " + std::to_string(d.id())); };
    return e;
}

bool writeHelpLibrary()
{
    std::ofstream(helpLibraryName) << helpText;
    return std::ifstream(helpLibraryName).good();
}

} // namespace demo
