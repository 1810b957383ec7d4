// The action table (see actions.h for its columns and how to add a row) and
// the handlers of its commands.
#include "actions.h"

#include "Quarvel-SR.h"
#include "effects.h"
#include "navigate.h"
#include "panel.h"
#include "presenter.h"
#include "program.h"
#include "diagram_window.h"
#include "record.h"
#include "setvalues.h"
#include "tarv.h"

#include <cctype>

namespace {

// A new modeless control dialog, one more per selection.
void translate() { OpenControlDialog(DLG_TRANSLATE); }
void rotate() { OpenControlDialog(DLG_ROTATE); }
void timeControl() { OpenControlDialog(DLG_TIME); }
void speed() { OpenControlDialog(DLG_SPEED); }
void setValues() { OpenControlDialog(DLG_SETVALUES); }
void productInfo() { ShowProductInfo(); }
void helpIndex() { ui::showHelpIndex(); }
void helpGeneral() { ui::showHelp(PANEL_GENERAL); }
void helpUsing() { ui::showHelp(0); }
// As the close button: the event loop ends.
void quit() { ui::quit(); }
void resetView() { viewResetCamera(&view); }
void resetTime() { view.localTime = 0.0; }
// Every view setting as at the start, from the one place the start is
// written; what the record notes of the program, not of the view, stays:
// the model open (still open, only no longer shown) and presenting, with
// the overlay size presenting gives.
void resetAll()
{
    const viewSettings before = view;
    viewSettingsInit(&view);
    view.model = before.model;
    view.modelName = before.modelName;
    view.presenting = before.presenting;
    if (before.presenting) view.overlayScale = before.overlayScale;
}
// One tick of the clock by hand, either way, at the clock's rate.
void stepForward() { view.localTime = view.localTime + view.timeRate; }
void stepBack() { view.localTime = view.localTime - view.timeRate; }
// The frame at rest is drawn at speed zero and the other at the speed; the
// negation keeps the relative motion in the same sense after the swap.
void swapFrames() { view.speed = -view.speed; }
// The model library's word on a new detail or size for the model open.
bool takesDetail(int detail) { return ModelTakesDetail(detail); }
bool takesRealSize(int on) { return ModelTakesRealSize(on != 0); }
// A drawing the context can give; otherwise the one line why.
bool takesDrawing(int drawing) { return DrawingTakes(drawing); }
// A motion the object can make; otherwise the one line why.
bool takesMotion(int motion) { return MotionTakes(motion); }

using K = ActionKind;
using V = viewSettings;

// The rows' shapes, so that the table reads as a menu.
using Key = ui::Shortcut;
constexpr Key none{};
constexpr Key ctrl(char c) { return {ui::Key::Character, c, ui::Ctrl}; }
constexpr Key ctrlShift(char c) { return {ui::Key::Character, c, ui::Ctrl | ui::Shift}; }
constexpr Key namedKey(ui::Key k) { return {k, 0, 0}; }
constexpr Key plainKey(char c) { return {ui::Key::Character, c, 0}; }

Action item(unsigned id, unsigned parent, K kind, const char *label, Key key, unsigned panel, const char *about)
{
    Action a{id, parent, kind, label, key};
    a.panel = panel;
    a.about = about;
    return a;
}
Action submenu(unsigned id, unsigned parent, const char *label, unsigned panel, const char *about = nullptr)
{
    return item(id, parent, K::Submenu, label, none, panel, about);
}
Action separator(unsigned parent) { return item(0, parent, K::Separator, nullptr, none, 0, nullptr); }
Action command(unsigned id, unsigned parent, const char *label, Key key, unsigned panel, void (*run)(),
               const char *about)
{
    Action a = item(id, parent, K::Command, label, key, panel, about);
    a.run = run;
    return a;
}
Action toggle(unsigned id, unsigned parent, const char *label, Key key, unsigned panel, int V::*flag,
              const char *about, bool (*takes)(int) = nullptr)
{
    Action a = item(id, parent, K::Toggle, label, key, panel, about);
    a.flag = flag;
    a.takes = takes;
    return a;
}
Action rate(unsigned id, const char *label, double value, const char *about)
{
    Action a = item(id, IDM_TIME_RATE, K::Choice, label, none, PANEL_TIME_RATE, about);
    a.realField = &V::timeRate;
    a.realValue = value;
    return a;
}
Action overlaySize(unsigned id, const char *label, double value, const char *about)
{
    Action a = item(id, IDM_OVERLAY_SIZE, K::Choice, label, none, PANEL_OVERLAY_SIZE, about);
    a.realField = &V::overlayScale;
    a.realValue = value;
    return a;
}
Action choice(unsigned id, unsigned parent, const char *label, unsigned panel, int V::*field, int value,
              const char *about, void (*run)() = nullptr, bool (*takes)(int) = nullptr, int V::*needs = nullptr)
{
    Action a = item(id, parent, K::Choice, label, none, panel, about);
    a.field = field;
    a.value = value;
    a.run = run;
    a.takes = takes;
    a.needs = needs;
    return a;
}

Action greyedWhile(unsigned effects, Action a)
{
    a.greyedByEffects = effects;
    return a;
}
// A toggle that does `run` once the record changed.
Action then(void (*run)(), Action a)
{
    a.run = run;
    return a;
}
// A row with a shortcut its shape does not take.
Action withKey(Key key, Action a)
{
    a.shortcut = key;
    return a;
}
// A row greyed unless presenting.
Action whilePresenting(Action a)
{
    a.needs = &V::presenting;
    return a;
}

// In menu order: id, the submenu it lies in, label, shortcut, help panel,
// then what the kind needs, and what it does for --help. Built on first use,
// not at start-up: the resources' tables are made from it then.
std::vector<Action> tableRows()
{
    return {
        submenu(IDM_FILE, 0, "~File", 500),
        command(IDM_OPEN_MODEL, IDM_FILE, "~Open Model...", ctrl('o'), PANEL_OPEN_MODEL, OpenModel,
                "a model file as the object (see Files below); a file dropped on the window too"),
        command(IDM_SAVE_PICTURE, IDM_FILE, "~Save Picture...", ctrl('s'), 510, SavePicture,
                "the picture as shown, or at another size, as a PNG file"),
        command(IDM_COPY_PICTURE, IDM_FILE, "~Copy Picture", ctrlShift('c'), 520, CopyPicture,
                "the picture to the clipboard"),
        command(IDM_RECORD_VIDEO, IDM_FILE, "~Record Video...", none, 530, RecordVideo,
                "a clip of the animation (MP4 or WebM) from the current settings"),
        separator(IDM_FILE),
        command(IDM_OPEN_SCENE, IDM_FILE, "Open Sc~ene...", none, PANEL_OPEN_SCENE, OpenScene,
                "the whole view from a scene file (.qsr); QUARVEL-SR FILE.qsr starts with one"),
        submenu(IDM_RECENT, IDM_FILE, "Open Recen~t", PANEL_RECENT,
                "the last few model and scene files opened, kept between runs"),
        command(IDM_SAVE_SCENE, IDM_FILE, "Save Sce~ne...", none, PANEL_SAVE_SCENE, SaveScene,
                "the whole view as a scene file, for later, for others or for quarvel-render --scene"),
        command(IDM_COPY_RENDER_COMMAND, IDM_FILE, "Copy Render Comman~d", none, PANEL_COPY_RENDER_COMMAND,
                CopyRenderCommand, "the quarvel-render command line that draws the picture, to the clipboard"),
        separator(IDM_FILE),
        command(IDM_QUIT, IDM_FILE, "~Quit", ctrl('q'), 540, quit, "ends the program"),

        submenu(IDM_EDIT, 0, "~Edit", PANEL_UNDO),
        command(IDM_UNDO, IDM_EDIT, "~Undo", ctrl('z'), PANEL_UNDO, UndoView,
                "the view as it was before the last change (greyed when there is none)"),
        command(IDM_REDO, IDM_EDIT, "~Redo", ctrlShift('z'), PANEL_UNDO, RedoView,
                "the change undone last, again (greyed when there is none)"),

        submenu(IDM_CONTROL, 0, "~Control", 200),
        command(IDM_TRANSLATE, IDM_CONTROL, "~Translate...", none, 210, translate,
                "moves the camera along x, y and z in steps of 1 or 10"),
        command(IDM_ROTATE, IDM_CONTROL, "~Rotate...", none, 220, rotate,
                "the view rotation: an angle on a dial about an axis of three sliders"),
        command(IDM_TIME, IDM_CONTROL, "T~ime...", none, 230, timeControl,
                "steps the observer's local time by 1 or 10"),
        command(IDM_SPEED, IDM_CONTROL, "~Speed...", none, 240, speed,
                "the speed of the moving frame, 0 to 0.98 c in steps of 0.02"),
        command(IDM_SET_VALUES, IDM_CONTROL, "Set Va~lues...", none, 449, setValues,
                "the speed, the local time, the camera position and the view angle, typed"),
        separator(IDM_CONTROL),
        submenu(IDM_TIME_RATE, IDM_CONTROL, "Time R~ate", PANEL_TIME_RATE,
                "the local time each tick of the clock adds (10 ticks a second)"),
        rate(IDM_RATE_FIRST + 0, "0.1 per tick (slow motion)", 0.1, "0.1 unit a tick"),
        rate(IDM_RATE_FIRST + 1, "0.25 per tick", 0.25, "0.25 unit a tick"),
        rate(IDM_RATE_FIRST + 2, "0.5 per tick", 0.5, "0.5 unit a tick"),
        rate(IDM_RATE_FIRST + 3, "1 per tick", 1.0, "1 unit a tick, as at start"),
        rate(IDM_RATE_FIRST + 4, "2 per tick", 2.0, "2 units a tick"),
        rate(IDM_RATE_FIRST + 5, "5 per tick", 5.0, "5 units a tick"),
        command(IDM_STEP_FORWARD, IDM_CONTROL, "Step ~Forward", plainKey('.'), PANEL_STEP, stepForward,
                "one tick of local time forward, frozen or not"),
        command(IDM_STEP_BACK, IDM_CONTROL, "Step ~Back", plainKey(','), PANEL_STEP, stepBack,
                "one tick of local time back"),
        separator(IDM_CONTROL),
        command(IDM_RESET_VIEW, IDM_CONTROL, "Reset ~View", namedKey(ui::Key::Home), 250, resetView,
                "the camera back where it starts"),
        command(IDM_RESET_TIME, IDM_CONTROL, "Reset Ti~me", none, 260, resetTime, "the local time back to 0"),
        command(IDM_RESET_ALL, IDM_CONTROL, "R~eset All", none, 270, resetAll,
                "every setting of the view back to the start view"),

        submenu(IDM_OPTIONS, 0, "~Options", 300),
        submenu(IDM_FRAME, IDM_OPTIONS, "~Frame", 310, "which frame rests with the observer"),
        choice(IDM_FRAME_WORLD, IDM_FRAME, "~World", 0, &V::restFrame, VIEW_WORLD_AT_REST,
               "the world rests, the object moves", swapFrames),
        choice(IDM_FRAME_OBJECT, IDM_FRAME, "~Object", 0, &V::restFrame, VIEW_OBJECT_AT_REST,
               "the object rests, the world moves", swapFrames),
        submenu(IDM_OBJECT, IDM_OPTIONS, "~Object", 320, "what stands between the grass strips"),
        choice(IDM_LATTICE, IDM_OBJECT, "~Lattice", 0, &V::object, VIEW_LATTICE, "a cube of thin rods"),
        choice(IDM_SPHERE, IDM_OBJECT, "~Sphere", 0, &V::object, VIEW_SPHERE, "a sphere"),
        choice(IDM_MODEL, IDM_OBJECT, "~Model", PANEL_MODEL, &V::object, VIEW_MODEL,
               "the model opened last (greyed until one is open)", nullptr, nullptr, &V::model),
        submenu(IDM_MOTION, IDM_OPTIONS, "Mo~tion", PANEL_MOTION, "how the object moves with its frame"),
        choice(IDM_MOTION_UNIFORM, IDM_MOTION, "~Uniform", PANEL_MOTION, &V::motion, VIEW_MOTION_UNIFORM,
               "straight on at the speed", nullptr, takesMotion),
        choice(IDM_MOTION_ACCELERATE, IDM_MOTION, "~Accelerating", PANEL_MOTION, &V::motion, VIEW_MOTION_ACCELERATE,
               "speeding up as a rigid body (Born's): at 0.04 per unit from ct = 0 for a proper time of 20",
               nullptr, takesMotion),
        choice(IDM_MOTION_SPIN, IDM_MOTION, "~Spinning", PANEL_MOTION, &V::motion, VIEW_MOTION_SPIN,
               "turning about its vertical axis, the rim at 0.5 c", nullptr, takesMotion),
        choice(IDM_MOTION_ROLL, IDM_MOTION, "~Rolling", PANEL_MOTION, &V::motion, VIEW_MOTION_ROLL,
               "rolling along the grass at the speed, its lowest point at rest", nullptr, takesMotion),
        toggle(IDM_REAL_SIZE, IDM_OPTIONS, "Real ~size (1 unit = 1 m)", none, PANEL_REAL_SIZE, &V::modelRealSize,
               "the model at its own size, not fitted to the lattice", takesRealSize),
        // The band is the hue shift's: the spectral colours need none.
        greyedWhile(TARV_SPECTRAL, toggle(IDM_DOPPLER, IDM_OPTIONS, "~Doppler", ctrl('d'), 330, &V::narrowDoppler,
                                          "the hue shift's band: the visible one, or a wide false-colour band "
                                          "(greyed while the spectral colours are on)")),
        toggle(IDM_FREEZE, IDM_OPTIONS, "Free~ze", ctrl('f'), 340, &V::frozen,
               "stops and starts the clock (1 unit of local time per 100 ms)"),
        toggle(IDM_LOOP, IDM_OPTIONS, "~Loop", ctrl('l'), 350, &V::loop, "the local time back to 0 after 100"),
        separator(IDM_OPTIONS),
        submenu(IDM_EFFECTS, IDM_OPTIONS, "~Effects", 440, "the steps of the relativistic picture, each on or off"),
        item(0, IDM_EFFECTS, K::Effects, nullptr, none, 0, nullptr),
        toggle(IDM_REST_SHAPE, IDM_OPTIONS, "Show ~Rest Shape", none, 446, &V::restShape,
               "the moving frame also drawn faintly as it is in its own frame"),
        toggle(IDM_CLOCKS, IDM_OPTIONS, "Show ~Clocks", ctrlShift('k'), PANEL_CLOCKS, &V::clocks,
               "the moving frame's clocks where they are seen, each with its own time"),
        toggle(IDM_TIME_ORIGIN, IDM_OPTIONS, "~Time Origin at the Camera", none, PANEL_TIME_ORIGIN, &V::timeOrigin,
               "the frames' clocks agree at time 0 where the camera stands, not at the origin of the frame at rest"),

        submenu(IDM_GRAPHICS, 0, "~Graphics", 400),
        toggle(IDM_FOG, IDM_GRAPHICS, "Fo~g", ctrl('g'), 410, &V::fog, "fog"),
        toggle(IDM_TEXTURE, IDM_GRAPHICS, "~Texture", ctrl('t'), 420, &V::texture, "textures on the object and the grass"),
        submenu(IDM_DETAIL, IDM_GRAPHICS, "~Detail", 430, "segments per rod, and the model's split"),
        choice(IDM_VERY_HIGH, IDM_DETAIL, "Very High", 0, &V::detail, 100, "100 segments", nullptr, takesDetail),
        choice(IDM_HIGH, IDM_DETAIL, "High", 0, &V::detail, 75, "75 segments", nullptr, takesDetail),
        choice(IDM_MEDIUM, IDM_DETAIL, "Medium", 0, &V::detail, 50, "50 segments", nullptr, takesDetail),
        choice(IDM_LOW, IDM_DETAIL, "Low", 0, &V::detail, 25, "25 segments", nullptr, takesDetail),
        choice(IDM_VERY_LOW, IDM_DETAIL, "Very Low", 0, &V::detail, 10, "10 segments", nullptr, takesDetail),
        submenu(IDM_DRAWING, IDM_GRAPHICS, "Dra~wing", 431, "how the picture is drawn; all three give the same pixels"),
        choice(IDM_DRAW_ARRAYS, IDM_DRAWING, "Arrays", 0, &V::drawing, VIEW_DRAW_ARRAYS,
               "whole arrays computed at once, lit by a small GLSL program", nullptr, takesDrawing),
        choice(IDM_DRAW_IMMEDIATE, IDM_DRAWING, "Immediate (reference)", 0, &V::drawing, VIEW_DRAW_IMMEDIATE,
               "one call per vertex, the reference", nullptr, takesDrawing),
        choice(IDM_DRAW_SHADER, IDM_DRAWING, "Shader", 0, &V::drawing, VIEW_DRAW_SHADER,
               "the vertex arithmetic in a double-precision vertex shader (OpenGL 4.0)", nullptr, takesDrawing),
        separator(IDM_GRAPHICS),
        toggle(IDM_READOUT, IDM_GRAPHICS, "~Readout", ctrlShift('r'), 447, &V::readout,
               "the numbers (speed, gamma, time, frame, camera) over the picture"),
        toggle(IDM_LEGEND, IDM_GRAPHICS, "~Colour Legend", ctrlShift('e'), 448, &V::legend, "the colour legend over the picture"),
        submenu(IDM_COMPARE, IDM_GRAPHICS, "Co~mpare", PANEL_COMPARE, "the picture and another beside it"),
        withKey(ctrlShift('x'), choice(IDM_COMPARE_OFF, IDM_COMPARE, "~Off", PANEL_COMPARE, &V::compare, VIEW_COMPARE_OFF, "one picture")),
        withKey(ctrlShift('m'), choice(IDM_COMPARE_MEASURED, IDM_COMPARE, "~Measured", PANEL_COMPARE, &V::compare, VIEW_COMPARE_MEASURED,
               "beside it without the light travel time: what synchronised clocks record")),
        withKey(ctrlShift('n'), choice(IDM_COMPARE_NEWTONIAN, IDM_COMPARE, "~Newtonian", PANEL_COMPARE, &V::compare, VIEW_COMPARE_NEWTONIAN,
               "beside it what a Newtonian eye would see: light travel time, no contraction, the classical Doppler factor")),
        withKey(ctrlShift('h'), choice(IDM_COMPARE_REST, IDM_COMPARE, "~Rest Shape", PANEL_COMPARE, &V::compare, VIEW_COMPARE_REST,
               "beside it with every effect off")),
        command(IDM_DIAGRAM, IDM_GRAPHICS, "~Spacetime Diagram", none, PANEL_DIAGRAM, OpenDiagram,
                "the Minkowski diagram of the moment shown, in a window beside the picture"),

        submenu(IDM_VIEW, 0, "~View", PANEL_VIEW),
        then(PresenterToggled,
             toggle(IDM_PRESENTER, IDM_VIEW, "~Presenter Mode", namedKey(ui::Key::F11), PANEL_PRESENTER,
                    &V::presenting, "full screen for a room, with large readout, legend and clocks; F11 or Esc leaves it")),
        whilePresenting(command(IDM_PRESENTER_DIALOGS, IDM_VIEW, "Hide or Show ~Dialogs", namedKey(ui::Key::F10),
                                PANEL_PRESENTER, PresenterToggleDialogs,
                                "while presenting, the control dialogs out of the way and back")),
        command(IDM_CONTROL_PANEL, IDM_VIEW, "~Control Panel", ctrlShift('p'), PANEL_CONTROL_PANEL, OpenControlPanel,
                "the speed, the time and every switch of the picture in one panel beside it"),
        submenu(IDM_OVERLAY_SIZE, IDM_VIEW, "~Overlay Size", PANEL_OVERLAY_SIZE,
                "the readout and the colour legend larger, for a projector; kept in scenes"),
        overlaySize(IDM_OVERLAY_FIRST + 0, "~1 (usual)", 1.0, "their usual size, as at start"),
        overlaySize(IDM_OVERLAY_FIRST + 1, "1.~5 times", 1.5, "one and a half times as large"),
        overlaySize(IDM_OVERLAY_FIRST + 2, "~2 times", 2.0, "twice as large"),

        submenu(IDM_HELP, 0, "~Help", 0),
        command(IDM_HELP_INDEX, IDM_HELP, "Help ~index", none, 0, helpIndex, "the index of all panels"),
        command(IDM_HELP_GENERAL, IDM_HELP, "~General help", none, 0, helpGeneral,
                "the scene and the physics, with worked numbers"),
        command(IDM_HELP_USING, IDM_HELP, "~Using help", none, 0, helpUsing, "how the help works"),
        command(IDM_LESSONS, IDM_HELP, "~Lessons", ctrlShift('l'), PANEL_LESSONS, OpenLessons,
                "guided lessons: predict, Show, and the numbers (Page Down or Right: Next, Down or Enter: Show, "
                "Page Up or Left: Back), going on where the last run left off"),
        command(IDM_LESSON_CONTENTS, IDM_HELP, "Lesson C~ontents...", none, PANEL_LESSON_CONTENTS,
                OpenLessonContents, "the lessons and their steps in a list: choose one to go there"),
        command(IDM_KEYS, IDM_HELP, "~Keys", none, PANEL_KEYS, OpenKeySheet,
                "every shortcut and every key of the picture, on one sheet (? in the picture too)"),
        separator(IDM_HELP),
        command(IDM_PRODUCT_INFO, IDM_HELP, "~Product information", none, 0, productInfo, "the version"),
    };
}

std::vector<Action> expanded()
{
    std::vector<Action> all;
    for (const Action &a : tableRows()) {
        if (a.kind != K::Effects) {
            all.push_back(a);
            continue;
        }
        for (std::size_t i = 0; i < effectSwitchCount; ++i) {
            const effectSwitch &e = effectSwitches[i];
            Action t = item(IDM_EFFECT_FIRST + unsigned(i), a.parent, K::Toggle, e.menuLabel, none, e.helpPanel,
                            e.about);
            t.bit = e.bit;
            all.push_back(t);
        }
    }
    return all;
}

// A label as people read it: without the mnemonic's tilde.
std::string plain(const char *label)
{
    std::string s;
    for (const char *p = label; *p; ++p)
        if (*p != '~') s += *p;
    return s;
}

} // namespace

const std::vector<Action> &actions()
{
    static const std::vector<Action> all = expanded();
    return all;
}

const Action *findAction(unsigned id)
{
    if (id == 0) return nullptr;
    for (const Action &a : actions())
        if (a.id == id) return &a;
    return nullptr;
}

bool actionMarked(const Action &a, const viewSettings &v)
{
    if (a.kind == K::Choice) return a.realField ? v.*a.realField == a.realValue : v.*a.field == a.value;
    if (a.kind != K::Toggle) return false;
    return a.bit ? (v.effects & a.bit) != 0 : v.*a.flag != 0;
}

bool actionGreyed(const Action &a, const viewSettings &v)
{
    return (a.needs && v.*a.needs == 0) || (v.effects & a.greyedByEffects) != 0;
}

std::string actionShortcut(const Action &a)
{
    const ui::Shortcut &k = a.shortcut;
    if (k.none()) return "";
    std::string s;
    if (k.modifiers & ui::Ctrl) s += "Ctrl+";
    if (k.modifiers & ui::Shift) s += "Shift+";
    switch (k.key) {
    case ui::Key::Character: return s + char(std::toupper(static_cast<unsigned char>(k.character)));
    case ui::Key::Home: return s + "Home";
    case ui::Key::End: return s + "End";
    case ui::Key::F10: return s + "F10";
    case ui::Key::F11: return s + "F11";
    default: return s + "?";
    }
}

std::vector<ui::MenuItem> actionMenu()
{
    std::vector<ui::MenuItem> items;
    for (const Action &a : actions()) {
        ui::MenuItem m;
        m.id = a.id;
        m.parent = a.parent;
        m.shortcut = a.shortcut;
        m.helpPanel = a.panel;
        if (a.label) {
            const std::string key = actionShortcut(a);
            m.label = key.empty() ? a.label : std::string(a.label) + "\t" + key;
        }
        switch (a.kind) {
        case K::Submenu: m.kind = ui::ItemKind::Submenu; break;
        case K::Separator: m.kind = ui::ItemKind::Separator; break;
        case K::Toggle: m.kind = ui::ItemKind::Check; break;
        case K::Choice: {
            // One group per field of the record the choices set, numbered
            // by the group's first row.
            m.kind = ui::ItemKind::Radio;
            int group = 0;
            for (const Action &b : actions()) {
                ++group;
                if (b.kind == K::Choice && b.parent == a.parent && b.field == a.field && b.realField == a.realField)
                    break;
            }
            m.group = group;
            break;
        }
        default: m.kind = ui::ItemKind::Command; break;
        }
        items.push_back(m);
    }
    return items;
}

namespace {

// `line` cut at spaces into lines of at most 79 columns (UTF-8 counted as
// bytes, which the labels keep to ASCII), the later ones indented by `hang`.
std::string wrapped(const std::string &line, std::size_t hang)
{
    const std::size_t width = 79;
    std::string out, rest = line;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut <= hang) break; // a word too long: the line stays long
        out += rest.substr(0, cut) + "\n";
        rest = std::string(hang, ' ') + rest.substr(cut + 1);
    }
    return out + rest + "\n";
}

// One entry per item: its path through the menus and its shortcut, two
// spaces, what it does, continued in the same column (the shape help2man
// makes a tagged paragraph of for the manual page).
void listItems(const std::vector<Action> &all, unsigned parent, const std::string &path, std::string &text)
{
    for (const Action &a : all) {
        if (a.parent != parent || a.kind == K::Separator) continue;
        const std::string name = path + plain(a.label);
        if (a.kind == K::Submenu) {
            listItems(all, a.id, name + " > ", text);
            continue;
        }
        const std::string key = actionShortcut(a);
        const std::string tag = "  " + name + (key.empty() ? "" : " (" + key + ")");
        text += wrapped(tag + (a.about ? "  " + std::string(a.about) : ""), tag.size() + 2);
    }
}

} // namespace

std::string actionsHelpText()
{
    std::string text = "Menus:\n";
    listItems(actions(), 0, "", text);
    return text;
}
