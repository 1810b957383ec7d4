// Looking around in the real program with the user's mouse and keyboard,
// played on the main window of the recording back end: the view that
// results is judged by where the eye ends up and how it looks (worked out
// by geometry from the drag or the key), by what the window shows, and by
// what the control dialogs show. Reset View brings back the very first
// picture. (The real keys and pointer through an X server are
// e2e_test.cpp's.)
#include "view_support.h"

#include "Quarvel-SR.h"
#include "tarv.h"
#include "ui_test.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <iterator>
#include <string>

using namespace scenario;
using namespace view_support;

namespace {

constexpr double pi = 3.14159265358979323846;
double rad(double degrees) { return degrees * pi / 180.0; }

// The picture's vertical field of view: a drag over the picture's whole
// height turns the view by as much, so the scene stays under the pointer.
constexpr double fieldOfView = 50.0;

struct Vec {
    double x, y, z;
};
// An upright eye turned `yawLeft` degrees to the left of -z, looking
// `pitchUp` degrees above the horizon.
Vec lookOf(double yawLeft, double pitchUp)
{
    return {-std::sin(rad(yawLeft)) * std::cos(rad(pitchUp)), std::sin(rad(pitchUp)),
            -std::cos(rad(yawLeft)) * std::cos(rad(pitchUp))};
}

void expectLook(Vec want, double tol = 1e-9)
{
    const Eye e = eyeOfView();
    EXPECT_NEAR(e.look[0], want.x, tol);
    EXPECT_NEAR(e.look[1], want.y, tol);
    EXPECT_NEAR(e.look[2], want.z, tol);
}
void expectEyeAt(Vec want, double tol = 1e-9)
{
    const Eye e = eyeOfView();
    EXPECT_NEAR(e.at[0], want.x, tol);
    EXPECT_NEAR(e.at[1], want.y, tol);
    EXPECT_NEAR(e.at[2], want.z, tol);
}

const Vec startEye = {0.0, 12.5, 0.0};

bool atStart()
{
    return pos[0] == 0.0 && pos[1] == -12.5 && pos[2] == 0.0 && rotAxis[0] == 0.0 && rotAxis[1] == 9.0 &&
           rotAxis[2] == 0.0 && angle == 0.0;
}

// The picture's height in pixels.
double pictureHeight() { return double(ui::pictureHeight()); }

// The wheel turned by `notches` (positive away from the user) over the
// middle of the picture, `modifiers` held.
void wheel(int notches, unsigned modifiers = 0)
{
    ui::Pointer p = pointerAt(ui::Pointer::Wheel, ui::pictureWidth() / 2, ui::pictureHeight() / 2, 0, 0, modifiers);
    p.wheel = 120 * notches;
    ui::test::pointer(p);
}

} // namespace

SCENARIO(LookingAround, ADragWithTheLeftButtonTurnsTheViewWithTheSceneUnderThePointer)
{
    const Picture first = shownPicture();
    const double perPixel = fieldOfView / pictureHeight();
    // Right by 60 pixels: the scene goes right, the head turns left.
    drag(ui::LeftButton, 200, 150, 260, 150);
    ASSERT_NE(angle, 0.0) << "the drag did not turn the view";
    expectEyeAt(startEye);
    expectLook(lookOf(60 * perPixel, 0));
    EXPECT_EQ(rotAxis[0], 0.0);
    EXPECT_EQ(rotAxis[1], 9.0) << "a turn to the side keeps the axis upright";
    EXPECT_EQ(rotAxis[2], 0.0);
    const Picture turned = shownPicture();
    EXPECT_FALSE(turned == first);
    // Down by 40 pixels: the scene goes down, the eye looks up.
    drag(ui::LeftButton, 260, 150, 260, 190);
    expectEyeAt(startEye);
    expectLook(lookOf(60 * perPixel, 40 * perPixel));
    EXPECT_FALSE(shownPicture() == turned);
}

SCENARIO(LookingAround, MiddleAndShiftDragsSlideTheEyeWithTheSceneUnderThePointer)
{
    // The scene 25 units away stays under the pointer: a pixel is the
    // height of the picture at that distance over its height in pixels.
    const double perPixel = 2.0 * 25.0 * std::tan(rad(fieldOfView / 2.0)) / pictureHeight();
    drag(ui::MiddleButton, 300, 200, 350, 200);
    ASSERT_NE(pos[0], 0.0) << "the middle drag did not move the eye";
    expectEyeAt({-50 * perPixel, 12.5, 0.0}, 1e-9);
    expectLook({0, 0, -1});
    drag(ui::LeftButton, 300, 200, 300, 170, ui::Shift);
    // Up by 30 pixels: the scene goes up, the eye goes down.
    expectEyeAt({-50 * perPixel, 12.5 - 30 * perPixel, 0.0}, 1e-9);
    expectLook({0, 0, -1});
    EXPECT_EQ(angle, 0.0) << "a slide turned the view";
}

SCENARIO(LookingAround, TheWheelMovesAlongTheLineOfSight)
{
    ui::test::press(ui::Key::Left); // look 5 degrees to the left first
    ASSERT_NE(angle, 0.0);
    const Vec look = lookOf(5, 0);
    struct Turn {
        const char *name;
        int notches;        // away from the user
        unsigned modifiers;
        double along;       // where the eye is then, along the look from the start
    };
    const Turn turns[] = {
        {"one notch away", 1, 0, 1.0},
        {"two notches back", -2, 0, -1.0},
        {"with Ctrl ten times as far", 1, ui::Ctrl, 9.0},
    };
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.name);
        wheel(t.notches, t.modifiers);
        expectEyeAt({startEye.x + t.along * look.x, startEye.y + t.along * look.y, startEye.z + t.along * look.z},
                    1e-9);
        expectLook(look);
    }
}

namespace {

struct KeyStep {
    const char *name;
    ui::Key key;
    unsigned modifiers;
    Vec look;        // where the eye then looks,
    Vec eye;         // and where it is
};

// Each key from the start view: the view as described, a new picture, and
// Home (Reset View) brings back the very first picture.
void stepEachKeyAndBack(const KeyStep *steps, std::size_t count)
{
    const Picture first = shownPicture();
    for (std::size_t i = 0; i < count; ++i) {
        const KeyStep &k = steps[i];
        SCOPED_TRACE(k.name);
        ui::test::press(k.key, k.modifiers);
        ASSERT_FALSE(atStart()) << "the key changed nothing";
        expectLook(k.look);
        expectEyeAt(k.eye);
        EXPECT_FALSE(shownPicture() == first) << "the picture did not change";
        ui::test::press(ui::Key::Home);
        ASSERT_TRUE(atStart()) << "Home did not reset the view";
        EXPECT_TRUE(shownPicture() == first) << "Reset View does not give the first picture back";
    }
}

} // namespace

SCENARIO(LookingAround, ArrowKeysTurnTheViewAndHomeBringsBackTheFirstPicture)
{
    const double s = std::sin(rad(5)), c = std::cos(rad(5));
    const KeyStep steps[] = {
        {"Left", ui::Key::Left, 0, {-s, 0, -c}, startEye},
        {"Right", ui::Key::Right, 0, {s, 0, -c}, startEye},
        {"Up", ui::Key::Up, 0, {0, s, -c}, startEye},
        {"Down", ui::Key::Down, 0, {0, -s, -c}, startEye},
    };
    stepEachKeyAndBack(steps, std::size(steps));
}

SCENARIO(LookingAround, ShiftArrowsAndPageKeysMoveTheEyeAndHomeBringsBackTheFirstPicture)
{
    const KeyStep steps[] = {
        {"shift+Left", ui::Key::Left, ui::Shift, {0, 0, -1}, {-1, 12.5, 0}},
        {"shift+Right", ui::Key::Right, ui::Shift, {0, 0, -1}, {1, 12.5, 0}},
        {"shift+Up", ui::Key::Up, ui::Shift, {0, 0, -1}, {0, 13.5, 0}},
        {"shift+Down", ui::Key::Down, ui::Shift, {0, 0, -1}, {0, 11.5, 0}},
        {"Page Up", ui::Key::PageUp, 0, {0, 0, -1}, {0, 12.5, -1}},
        {"Page Down", ui::Key::PageDown, 0, {0, 0, -1}, {0, 12.5, 1}},
        {"ctrl+Page Up", ui::Key::PageUp, ui::Ctrl, {0, 0, -1}, {0, 12.5, -10}},
        {"ctrl+shift+Left", ui::Key::Left, ui::Ctrl | ui::Shift, {0, 0, -1}, {-10, 12.5, 0}},
    };
    stepEachKeyAndBack(steps, std::size(steps));
}

SCENARIO(LookingAround, TheControlDialogsFollowTheMouse)
{
    ui::Dialog *rotation = openDialog(IDM_ROTATE);
    ui::Dialog *translation = openDialog(IDM_TRANSLATE);
    ASSERT_NE(rotation, nullptr);
    ASSERT_NE(translation, nullptr);
    const double perPixel = fieldOfView / pictureHeight();
    // Turned to the right only: the axis stays upright, the dial shows the
    // angle in whole degrees, the rule of the dial: 180 means no rotation.
    const int pixels = int(std::ceil(30.0 / perPixel)); // at least 30 degrees
    drag(ui::LeftButton, 300, 120, 300 - pixels, 120);
    const double turnedRight = pixels * perPixel;
    EXPECT_NEAR(angle, turnedRight, 1e-9);
    const int sAng = int(angle);
    EXPECT_EQ(valueOf(rotation, IDC_RO_ANGLE), sAng > 180 ? sAng - 180 : sAng + 180);
    EXPECT_EQ(valueOf(rotation, IDC_RO_X), 0);
    EXPECT_EQ(valueOf(rotation, IDC_RO_Y), 9);
    EXPECT_EQ(valueOf(rotation, IDC_RO_Z), 0);
    // And up as well: an axis with parts along all three, the largest shown
    // as 9, the others cut to whole numbers, those below zero as 0.
    drag(ui::LeftButton, 300, 120, 300, 120 + pixels);
    bool nine = false;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("axis part " + std::to_string(i));
        nine = nine || rotAxis[i] == 9.0;
        const unsigned id = IDC_RO_X + unsigned(i);
        EXPECT_EQ(valueOf(rotation, id), rotAxis[i] < 0 ? 0 : int(rotAxis[i]));
    }
    EXPECT_TRUE(nine) << "the largest part of the axis is not 9";
    // The same view whether the dialog was open before or opens now.
    ui::Dialog *later = openDialog(IDM_ROTATE);
    for (unsigned id : {IDC_RO_ANGLE, IDC_RO_X, IDC_RO_Y, IDC_RO_Z})
        EXPECT_EQ(valueOf(later, id), valueOf(rotation, id)) << id;
    // The Translation Control steps on from where the mouse left the eye.
    const double x = pos[0];
    click(translation, IDC_TR_PLUS_X);
    EXPECT_EQ(pos[0], x - 1.0);
    // Reset View: the dialogs show the start again.
    command(IDM_RESET_VIEW);
    EXPECT_TRUE(atStart());
    EXPECT_EQ(valueOf(rotation, IDC_RO_ANGLE), 180);
    EXPECT_EQ(valueOf(rotation, IDC_RO_X), 0);
    EXPECT_EQ(valueOf(rotation, IDC_RO_Y), 9);
    EXPECT_EQ(valueOf(rotation, IDC_RO_Z), 0);
}

SCENARIO(LookingAround, ABurstOfMovesAsksForOnePicture)
{
    // Five moves of a drag waiting to be handled together (as the desktop
    // delivers them when the program is busy): the view takes them all, and
    // one picture shows the result.
    settle();
    const unsigned before = paints();
    const auto take = ui::test::mainWindow().picture.pointer;
    ASSERT_TRUE(take);
    const int x0 = 100, y = 100;
    auto queue = [take](ui::Pointer p) { ui::later([take, p] { take(p); }); };
    queue(pointerAt(ui::Pointer::Press, x0, y, ui::LeftButton, ui::LeftButton));
    for (int i = 1; i <= 5; ++i) queue(pointerAt(ui::Pointer::Move, x0 + 10 * i, y, 0, ui::LeftButton));
    queue(pointerAt(ui::Pointer::Release, x0 + 50, y, ui::LeftButton, 0));
    settle();
    EXPECT_EQ(paints(), before + 1);
    expectLook(lookOf(50 * fieldOfView / pictureHeight(), 0));
    // A move without a button held changes nothing and draws nothing.
    ui::test::pointer(pointerAt(ui::Pointer::Move, 400, 300, 0, 0));
    EXPECT_EQ(paints(), before + 1);
}

SCENARIO(LookingAround, ResetTimeSetsTheLocalTimeToZeroAndRedraws)
{
    ui::Dialog *time = openDialog(IDM_TIME);
    ASSERT_NE(time, nullptr);
    click(time, IDC_TI_SCALE);
    click(time, IDC_TI_PLUS);
    click(time, IDC_TI_PLUS);
    EXPECT_EQ(localTime(), 20.0);
    viewTurn(&view, 10.0, 0.0);
    const double a = angle;
    settle();
    const unsigned before = paints();
    command(IDM_RESET_TIME);
    EXPECT_EQ(localTime(), 0.0);
    EXPECT_EQ(view.localTime, 0.0);
    EXPECT_EQ(paints(), before + 1);
    EXPECT_EQ(angle, a) << "Reset Time touched the view";
}

SCENARIO(LookingAround, F1OnFileAndControlItemsShowsTheirPanels)
{
    // F1 on the items as the menus list them: the n-th item of a submenu
    // from its top (or its bottom), separators not counted.
    struct Item {
        unsigned submenu;
        int place; // from the top, 0 first; negative: from the bottom, -1 last
        int panel;
    };
    const Item items[] = {
        {IDM_FILE, 0, 450},  // Open Model..., the first item
        {IDM_FILE, 1, 510},  // Save Picture...
        {IDM_FILE, 2, 520},  // Copy Picture
        {IDM_FILE, 3, 530},  // Record Video...
        {IDM_FILE, 4, 550},  // Open Scene..., past the separator
        {IDM_FILE, 5, PANEL_RECENT}, // Open Recent
        {IDM_FILE, 6, 551},  // Save Scene...
        {IDM_FILE, 7, 552},  // Copy Render Command
        {IDM_FILE, 8, 540},  // Quit, past the second separator
        {IDM_CONTROL, -1, 270}, // Reset All, the last item of Control
        {IDM_CONTROL, -2, 260}, // Reset Time
        {IDM_CONTROL, -3, 250}, // Reset View
    };
    for (const Item &i : items) {
        SCOPED_TRACE(std::to_string(i.submenu) + " " + std::to_string(i.place));
        std::vector<unsigned> ids;
        for (const ui::MenuItem &m : ui::test::menu())
            if (m.parent == i.submenu && m.kind != ui::ItemKind::Separator) ids.push_back(m.id);
        const int at = i.place >= 0 ? i.place : int(ids.size()) + i.place;
        ASSERT_TRUE(at >= 0 && at < int(ids.size()));
        ui::showHelpIndex();
        ui::test::pressHelpOnItem(ids[std::size_t(at)]);
        EXPECT_EQ(int(ui::test::lastHelpPanel()), i.panel);
    }
    // The lookups behind F1, for every new item and the Save Picture dialog.
    struct Lookup {
        unsigned window, item;
        int panel;
    };
    const Lookup lookups[] = {
        {ID_QUARVEL, IDM_FILE, 500},          {ID_QUARVEL, IDM_SAVE_PICTURE, 510},
        {ID_QUARVEL, IDM_COPY_PICTURE, 520},  {ID_QUARVEL, IDM_QUIT, 540},
        {ID_QUARVEL, IDM_RESET_VIEW, 250},    {ID_QUARVEL, IDM_RESET_TIME, 260},
        {ID_QUARVEL, IDM_RESET_ALL, 270},
        {DLG_SAVE_PICTURE, 0, 510},           {DLG_SAVE_PICTURE, IDC_PIC_AS_SHOWN, 511},
        {DLG_SAVE_PICTURE, IDC_PIC_OTHER, 512}, {DLG_SAVE_PICTURE, IDC_PIC_WIDTH, 513},
        {DLG_SAVE_PICTURE, IDC_PIC_HEIGHT, 513}, {DLG_SAVE_PICTURE, IDC_PIC_OK, 510},
        {ID_QUARVEL, IDM_OPEN_MODEL, 450},    {ID_QUARVEL, IDM_MODEL, 451},
        {ID_QUARVEL, IDM_OPEN_SCENE, 550},    {ID_QUARVEL, IDM_SAVE_SCENE, 551},
        {ID_QUARVEL, IDM_COPY_RENDER_COMMAND, 552}, {ID_QUARVEL, IDM_LESSONS, 560},
        {DLG_LESSON, 0, 560},                 {DLG_LESSON, IDC_LE_BACK, 561},
        {DLG_LESSON, IDC_LE_SHOW, 562},       {DLG_LESSON, IDC_LE_NEXT, 563},
        {ID_QUARVEL, IDM_REAL_SIZE, 452},
    };
    for (const Lookup &l : lookups) {
        SCOPED_TRACE(std::to_string(l.window) + " / " + std::to_string(l.item));
        EXPECT_EQ(int(ui::test::contextHelpPanel(l.window, l.item)), l.panel);
    }
}

// Ctrl and a click probes the point under the pointer; the picture then
// marks it, and a click on nothing lets it go. The pixel is found from a
// lattice node's place in the picture, projected as OpenGL projects it.
SCENARIO(Probing, CtrlAndAClickProbesThePointUnderThePointer)
{
    settle();
    // A node of the lattice at rest: (-2.5, 15, -12.5) in its own frame.
    const double node[3] = {-2.5, 15.0 + view.pos[1], -12.5};
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint vp[4];
    glLoadIdentity();
    glRotated(view.angle, view.rotAxis[0], view.rotAxis[1], view.rotAxis[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, vp);
    ASSERT_TRUE(gluProject(node[0], node[1], node[2], model, projection, vp, &wx, &wy, &wz));
    const unsigned before = paints();
    // The picture's own pixels, from the lower-left corner as OpenGL counts them.
    ui::Pointer press;
    press.kind = ui::Pointer::Press;
    press.x = int(wx);
    press.y = int(wy);
    press.button = press.buttons = ui::LeftButton;
    press.modifiers = ui::Ctrl;
    ui::test::pointer(press);
    ui::Pointer release = press;
    release.kind = ui::Pointer::Release;
    release.buttons = 0;
    ui::test::pointer(release);
    EXPECT_EQ(view.probe, 1) << "the object, moving with its frame";
    EXPECT_NEAR(view.probePoint[0], -2.5, 0.6) << "on a rod that meets at the node";
    EXPECT_NEAR(view.probePoint[1], 15.0, 0.6) << "on a rod that meets at the node";
    EXPECT_NEAR(view.probePoint[2], -12.5, 0.6) << "on a rod that meets at the node";
    EXPECT_NEAR(view.probeColour[0], 0.8, 0.02) << "the lattice's own colour";
    EXPECT_EQ(paints(), before + 1) << "the picture marks it";
    // A plain click does not probe; a Ctrl click on the sky lets it go.
    ui::test::pointer(pointerAt(ui::Pointer::Press, 2, 2, ui::LeftButton, ui::LeftButton));
    EXPECT_EQ(view.probe, 1);
    // Far back, the scene is small in the middle: the corner shows nothing.
    view.pos[2] = -800.0;
    ViewChanged();
    settle();
    ui::test::pointer(pointerAt(ui::Pointer::Press, 2, 2, ui::LeftButton, ui::LeftButton, ui::Ctrl));
    EXPECT_EQ(view.probe, 0);
}
