// The program's tables as data: the dialog templates, the help tables, and
// the names the desktop knows the program by. The window layer lays the
// dialogs out from these rows (controls, labels and order bind); the help
// viewer maps windows and items to panels through them. The menu bar and
// its shortcuts are the action table's (actions.cpp).
#include "resources.h"

#include "Quarvel-SR.h"
#include "actions.h"
#include "panel.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using K = ui::ControlKind;

// A button's keys while its dialog is active.
constexpr unsigned keys(ui::Key first, ui::Key second = ui::Key::Character)
{
    return unsigned(first) | (second == ui::Key::Character ? 0u : unsigned(second) << 8);
}

const ui::Control translateControls[] = {
    {K::DefaultButton, IDC_TR_OK, "OK", 49, 5, 40, 14, 0, false},
    {K::Button, IDC_TR_PLUS_X, "+ X", 106, 68, 30, 14, 0, false},
    {K::Button, IDC_TR_MINUS_X, "- X", 6, 68, 30, 14, 0, false},
    {K::Button, IDC_TR_PLUS_Y, "+ Y", 54, 95, 30, 14, 0, false},
    {K::Button, IDC_TR_MINUS_Y, "- Y", 54, 41, 30, 14, 0, false},
    // z comes towards the viewer, as in a drawing of the axes: "- Z" goes
    // into the picture (up and right), "+ Z" comes out of it.
    {K::Button, IDC_TR_PLUS_Z, "+ Z", 41, 61, 30, 14, 0, false},
    {K::Button, IDC_TR_MINUS_Z, "- Z", 71, 75, 30, 14, 0, false},
    {K::Check, IDC_TR_SCALE, "x10 Scale", 43, 24, 53, 10, 0, false},
};

const ui::Control rotateControls[] = {
    {K::DefaultButton, IDC_RO_OK, "OK", 24, 5, 40, 14, 0, false},
    {K::Dial, IDC_RO_ANGLE, "Angle", 13, 84, 62, 42, 0, false},
    {K::VSlider, IDC_RO_X, nullptr, 0, 36, 32, 44, 10, true},
    {K::VSlider, IDC_RO_Y, nullptr, 28, 36, 32, 44, 10, true},
    {K::VSlider, IDC_RO_Z, nullptr, 57, 36, 32, 44, 10, true},
    {K::Text, IDC_RO_LABEL_X, "X", 13, 25, 7, 8, 0, true},
    {K::Text, IDC_RO_LABEL_Y, "Y", 41, 25, 7, 8, 0, true},
    {K::Text, IDC_RO_LABEL_Z, "Z", 70, 25, 7, 8, 0, true},
    {K::TextCentred, IDC_RO_ANGLE_VALUE, nullptr, 13, 128, 62, 8, 0, true},
};

const ui::Control timeControls[] = {
    {K::DefaultButton, IDC_TI_OK, "OK", 15, 5, 40, 14, 0, false},
    {K::Button, IDC_TI_PLUS, "+", 25, 62, 20, 14, 0, false},
    {K::Button, IDC_TI_MINUS, "-", 25, 42, 20, 14, 0, false},
    {K::Check, IDC_TI_SCALE, "x10 Scale", 9, 26, 53, 10, 0, false},
    {K::TextCentred, IDC_TI_VALUE, nullptr, 2, 80, 65, 8, 0, true},
};

const ui::Control speedControls[] = {
    {K::DefaultButton, IDC_SP_OK, "OK", 52, 5, 40, 14, 0, false},
    {K::HSlider, IDC_SP_BAR, nullptr, 6, 22, 132, 16, 50, false},
    {K::Text, IDC_SP_VALUE, nullptr, 96, 8, 44, 8, 0, true},
    {K::Text, IDC_SP_FACTORS, nullptr, 6, 42, 156, 8, 0, true},
};

const ui::Control prodInfoControls[] = {
    {K::TextCentred, IDC_PI_NAME, "Quarvel - SR", 19, 68, 91, 8, 0, false},
    {K::DefaultButton, IDC_PI_OK, "OK", 44, 5, 40, 14, 0, false},
    {K::Icon, IDC_PI_ICON, nullptr, 54, 85, 20, 16, 0, false},
    {K::Text, IDC_PI_VERSION, "Version 1.0", 41, 57, 46, 8, 0, true},
};

// Typed values: a label and an entry field per row (the camera's three
// coordinates side by side), the limits in the labels, then OK, Apply and
// Cancel; the motion's settings below the view's. The speed field comes
// first and takes the focus.
const ui::Control setValuesControls[] = {
    {K::Text, IDC_SV_SPEED_LABEL, "Speed (\xC2\xB1" "0.98 c):", 6, 156, 92, 8, 0, true},
    {K::Field, IDC_SV_SPEED, nullptr, 100, 154, 90, 12, 24, false},
    {K::Text, IDC_SV_TIME_LABEL, "Local time (\xC2\xB1" "1e9):", 6, 138, 92, 8, 0, true},
    {K::Field, IDC_SV_TIME, nullptr, 100, 136, 90, 12, 24, false},
    {K::Text, IDC_SV_CAMERA_LABEL, "Camera x, y, z (\xC2\xB1" "1e9):", 6, 120, 92, 8, 0, true},
    {K::Field, IDC_SV_CAMERA_X, nullptr, 100, 118, 28, 12, 24, false},
    {K::Field, IDC_SV_CAMERA_Y, nullptr, 131, 118, 28, 12, 24, false},
    {K::Field, IDC_SV_CAMERA_Z, nullptr, 162, 118, 28, 12, 24, false},
    {K::Text, IDC_SV_ANGLE_LABEL, "View angle (\xC2\xB1" "360\xC2\xB0):", 6, 102, 92, 8, 0, true},
    {K::Field, IDC_SV_ANGLE, nullptr, 100, 100, 90, 12, 24, false},
    {K::Text, IDC_SV_ACCELERATION_LABEL, "Acceleration (\xC2\xB1" "1):", 6, 84, 92, 8, 0, true},
    {K::Field, IDC_SV_ACCELERATION, nullptr, 100, 82, 90, 12, 24, false},
    {K::Text, IDC_SV_ACCELERATE_AT_LABEL, "Starts at ct (\xC2\xB1" "1e9):", 6, 66, 92, 8, 0, true},
    {K::Field, IDC_SV_ACCELERATE_AT, nullptr, 100, 64, 90, 12, 24, false},
    {K::Text, IDC_SV_ACCELERATE_FOR_LABEL, "Proper time (0 to 1000):", 6, 48, 92, 8, 0, true},
    {K::Field, IDC_SV_ACCELERATE_FOR, nullptr, 100, 46, 90, 12, 24, false},
    {K::Text, IDC_SV_RIM_SPEED_LABEL, "Rim speed (\xC2\xB1" "0.98 c):", 6, 30, 92, 8, 0, true},
    {K::Field, IDC_SV_RIM_SPEED, nullptr, 100, 28, 90, 12, 24, false},
    {K::DefaultButton, IDC_SV_OK, "OK", 18, 5, 44, 14, 0, true},
    {K::Button, IDC_SV_APPLY, "~Apply", 76, 5, 44, 14, 0, false},
    {K::Button, IDC_SV_CANCEL, "Cancel", 134, 5, 44, 14, 0, false},
};

const ui::Control savePictureControls[] = {
    {K::DefaultButton, IDC_PIC_OK, "OK", 58, 6, 40, 14, 0, false},
    {K::Button, IDC_PIC_CANCEL, "Cancel", 112, 6, 40, 14, 0, false},
    {K::Radio, IDC_PIC_AS_SHOWN, "~As shown", 8, 62, 154, 10, 0, true},
    {K::Radio, IDC_PIC_OTHER, "~Other size:", 8, 48, 154, 10, 0, false},
    {K::Text, IDC_PIC_WIDTH_LABEL, "Width", 20, 32, 26, 8, 0, true},
    {K::Number, IDC_PIC_WIDTH, nullptr, 46, 30, 38, 12, 3840, true},
    {K::Text, IDC_PIC_HEIGHT_LABEL, "Height", 92, 32, 26, 8, 0, true},
    {K::Number, IDC_PIC_HEIGHT, nullptr, 120, 30, 38, 12, 2160, true},
    {K::Radio, IDC_PIC_SHOWS_PICTURE, "P~icture", 8, 80, 48, 10, 0, true},
    {K::Radio, IDC_PIC_SHOWS_DIAGRAM, "~Diagram", 58, 80, 52, 10, 0, false},
    {K::Radio, IDC_PIC_SHOWS_BOTH, "~Both side by side", 112, 80, 90, 10, 0, false},
};

// Record Video: the length (in local time or in pictures), the rate, the
// size and the format, each a row; OK and Cancel at the foot.
const ui::Control recordVideoControls[] = {
    {K::DefaultButton, IDC_RV_OK, "OK", 60, 6, 40, 14, 0, false},
    {K::Button, IDC_RV_CANCEL, "Cancel", 114, 6, 40, 14, 0, false},
    {K::Radio, IDC_RV_BY_TIME, "Length in ~local time:", 8, 146, 110, 10, 0, true},
    {K::Radio, IDC_RV_BY_PICTURES, "Length in ~pictures:", 8, 132, 110, 10, 0, false},
    {K::Number, IDC_RV_TIME, nullptr, 124, 145, 52, 12, 100000, false},
    {K::Number, IDC_RV_PICTURES, nullptr, 124, 131, 52, 12, 100000, false},
    {K::Text, IDC_RV_RATE_LABEL, "Pictures per ~second:", 20, 114, 98, 8, 0, true},
    {K::Number, IDC_RV_RATE, nullptr, 124, 112, 52, 12, 120, false},
    {K::Radio, IDC_RV_AS_SHOWN, "~As shown", 8, 94, 170, 10, 0, true},
    {K::Radio, IDC_RV_OTHER, "~Other size:", 8, 80, 170, 10, 0, false},
    {K::Text, IDC_RV_WIDTH_LABEL, "Width", 20, 64, 26, 8, 0, true},
    {K::Number, IDC_RV_WIDTH, nullptr, 46, 62, 38, 12, 3840, false},
    {K::Text, IDC_RV_HEIGHT_LABEL, "Height", 92, 64, 26, 8, 0, true},
    {K::Number, IDC_RV_HEIGHT, nullptr, 120, 62, 38, 12, 2160, false},
    {K::Radio, IDC_RV_MP4, "~MP4 (H.264)", 8, 42, 80, 10, 0, true},
    {K::Radio, IDC_RV_WEBM, "~WebM (VP9)", 96, 42, 80, 10, 0, false},
    {K::Radio, IDC_RV_SHOWS_PICTURE, "P~icture", 8, 164, 48, 10, 0, true},
    {K::Radio, IDC_RV_SHOWS_DIAGRAM, "~Diagram", 58, 164, 52, 10, 0, false},
    {K::Radio, IDC_RV_SHOWS_BOTH, "~Both side by side", 112, 164, 90, 10, 0, false},
};

// The recording under way: how far it is, and Cancel.
const ui::Control recordProgressControls[] = {
    {K::TextCentred, IDC_RP_TEXT, "0 of 0 pictures", 8, 28, 134, 10, 0, true},
    {K::DefaultButton, IDC_RP_CANCEL, "Cancel", 55, 6, 40, 14, 0, false},
};

// A lesson's step: where it is, its text (the question, then with Show the
// explanation), and Show, Next, Back, each with keys of its own: the one
// table of the lesson's keys (LessonButtonForKey reads it for the picture
// while presenting), and Contents.
const ui::Control lessonControls[] = {
    {K::Text, IDC_LE_TITLE, "", 8, 150, 190, 10, 0, true},
    {K::Button, IDC_LE_CONTENTS, "~Contents", 202, 148, 50, 13, 0, false},
    {K::Paragraph, IDC_LE_TEXT, "", 8, 26, 244, 120, 0, true},
    {K::DefaultButton, IDC_LE_SHOW, "~Show", 105, 6, 50, 14, keys(ui::Key::Down), true},
    {K::Button, IDC_LE_NEXT, "~Next", 202, 6, 50, 14, keys(ui::Key::PageDown, ui::Key::Right), false},
    {K::Button, IDC_LE_BACK, "~Back", 8, 6, 50, 14, keys(ui::Key::PageUp, ui::Key::Left), false},
};

// The first start's card: a line of welcome, three ways to begin, Close.
const ui::Control welcomeControls[] = {
    {K::Paragraph, IDC_WE_TEXT,
     "Quarvel - SR shows what you would see if part of a small scene flew past you at a large fraction of the "
     "speed of light. Where would you like to begin?", 8, 82, 184, 32, 0, false},
    {K::Button, IDC_WE_LESSON, "Start a ~lesson", 8, 60, 184, 14, 0, false},
    {K::Button, IDC_WE_EXPLORE, "~Explore: the lattice passing at 0.5 c", 8, 42, 184, 14, 0, false},
    {K::Button, IDC_WE_FIRST_LOOK, "A ~first look", 8, 24, 184, 14, 0, false},
    {K::DefaultButton, IDC_WE_CLOSE, "Close", 152, 4, 40, 14, 0, false},
};

// The key sheet: the keys in one column, what they do in the other, one
// line each (the texts are the program's, set when it opens).
const ui::Control keysControls[] = {
    {K::DefaultButton, IDC_KE_OK, "OK", 170, 4, 40, 14, 0, false},
    {K::Paragraph, IDC_KE_KEYS, nullptr, 6, 22, 70, 266, 0, false},
    {K::Paragraph, IDC_KE_DOES, nullptr, 78, 22, 296, 266, 0, false},
};
// The same while presenting, as a caption below the picture: wide and low,
// the buttons beside the position, for words far larger than a dialog's.
const ui::Control lessonCaptionControls[] = {
    {K::Text, IDC_LE_TITLE, "", 4, 64, 88, 9, 0, true},
    {K::Paragraph, IDC_LE_TEXT, "", 4, 2, 192, 60, 0, true},
    {K::DefaultButton, IDC_LE_SHOW, "~Show", 118, 63, 22, 11, keys(ui::Key::Down), true},
    {K::Button, IDC_LE_NEXT, "~Next", 142, 63, 22, 11, keys(ui::Key::PageDown, ui::Key::Right), false},
    {K::Button, IDC_LE_BACK, "~Back", 94, 63, 22, 11, keys(ui::Key::PageUp, ui::Key::Left), false},
    {K::Button, IDC_LE_CONTENTS, "~Contents", 166, 63, 30, 11, 0, false},
};
const ui::DialogTemplate lessonCaption = {DLG_LESSON, "Lessons", 0, 0, 200, 76, lessonCaptionControls,
                                          std::size(lessonCaptionControls)};

const ui::DialogTemplate dialogs[] = {
    {DLG_KEYS, "Keys", 40, 20, 380, 292, keysControls, std::size(keysControls)},
    {DLG_WELCOME, "Welcome", 100, 120, 200, 120, welcomeControls, std::size(welcomeControls)},
    {DLG_LESSON, "Lessons", 330, 0, 260, 166, lessonControls, std::size(lessonControls)},
    {DLG_RECORD_VIDEO, "Record Video", 40, 40, 210, 182, recordVideoControls, std::size(recordVideoControls)},
    {DLG_RECORD_PROGRESS, "Recording Video", 60, 60, 150, 46, recordProgressControls, std::size(recordProgressControls)},
    {DLG_TRANSLATE, "Translation Control", -200, 10, 142, 115, translateControls, std::size(translateControls)},
    {DLG_ROTATE, "Rotation Control", 212, 0, 89, 140, rotateControls, std::size(rotateControls)},
    {DLG_TIME, "Time Control", -81, -9, 69, 92, timeControls, std::size(timeControls)},
    {DLG_SPEED, "Speed Control", 1, -62, 168, 54, speedControls, std::size(speedControls)},
    {DLG_PRODINFO, "Product Information", 30, 14, 130, 109, prodInfoControls, std::size(prodInfoControls)},
    {DLG_SETVALUES, "Set Values", 40, 40, 196, 172, setValuesControls, std::size(setValuesControls)},
    {DLG_SAVE_PICTURE, "Save Picture", 40, 60, 210, 98, savePictureControls, std::size(savePictureControls)},
};

const std::vector<ui::HelpItem> translateHelp = {
    {IDC_TR_PLUS_X, 211}, {IDC_TR_MINUS_X, 212}, {IDC_TR_PLUS_Y, 213}, {IDC_TR_MINUS_Y, 214},
    {IDC_TR_PLUS_Z, 215}, {IDC_TR_MINUS_Z, 216}, {IDC_TR_SCALE, 217},
};
const std::vector<ui::HelpItem> rotateHelp = {
    {IDC_RO_ANGLE, 221}, {IDC_RO_X, 222}, {IDC_RO_Y, 223}, {IDC_RO_Z, 224},
};
const std::vector<ui::HelpItem> timeHelp = {
    {IDC_TI_PLUS, 231}, {IDC_TI_MINUS, 232}, {IDC_TI_SCALE, 233},
};
const std::vector<ui::HelpItem> speedHelp = {
    {IDC_SP_BAR, 241},
};
const std::vector<ui::HelpItem> savePictureHelp = {
    {IDC_PIC_AS_SHOWN, 511}, {IDC_PIC_OTHER, 512}, {IDC_PIC_WIDTH, 513}, {IDC_PIC_HEIGHT, 513},
    {IDC_PIC_SHOWS_PICTURE, PANEL_PICTURE_SHOWS}, {IDC_PIC_SHOWS_DIAGRAM, PANEL_PICTURE_SHOWS},
    {IDC_PIC_SHOWS_BOTH, PANEL_PICTURE_SHOWS},
};

const std::vector<ui::HelpItem> setValuesHelp = {
    {IDC_SV_SPEED, 401},    {IDC_SV_TIME, 402},     {IDC_SV_CAMERA_X, 403}, {IDC_SV_CAMERA_Y, 403},
    {IDC_SV_CAMERA_Z, 403}, {IDC_SV_ANGLE, 404},    {IDC_SV_APPLY, 405},
    {IDC_SV_ACCELERATION, PANEL_MOTION}, {IDC_SV_ACCELERATE_AT, PANEL_MOTION}, {IDC_SV_ACCELERATE_FOR, PANEL_MOTION},
    {IDC_SV_RIM_SPEED, PANEL_MOTION},
};

const std::vector<ui::HelpItem> recordVideoHelp = {
    {IDC_RV_BY_TIME, 531}, {IDC_RV_TIME, 531}, {IDC_RV_BY_PICTURES, 532}, {IDC_RV_PICTURES, 532},
    {IDC_RV_RATE, 533},    {IDC_RV_AS_SHOWN, 534}, {IDC_RV_OTHER, 535}, {IDC_RV_WIDTH, 536},
    {IDC_RV_HEIGHT, 536},  {IDC_RV_MP4, 537},      {IDC_RV_WEBM, 538},
    {IDC_RV_SHOWS_PICTURE, PANEL_VIDEO_SHOWS}, {IDC_RV_SHOWS_DIAGRAM, PANEL_VIDEO_SHOWS},
    {IDC_RV_SHOWS_BOTH, PANEL_VIDEO_SHOWS},
};
const std::vector<ui::HelpItem> recordProgressHelp = {
    {IDC_RP_CANCEL, 539},
};

const std::vector<ui::HelpItem> lessonHelp = {
    {IDC_LE_BACK, PANEL_LESSON_BACK}, {IDC_LE_SHOW, PANEL_LESSON_SHOW}, {IDC_LE_NEXT, PANEL_LESSON_NEXT},
    {IDC_LE_CONTENTS, PANEL_LESSON_CONTENTS},
};

// The main window's items: each menu item's panel, from the action table.
std::vector<ui::HelpItem> mainHelp()
{
    std::vector<ui::HelpItem> help;
    for (const Action &a : actions())
        if (a.id && a.panel) help.push_back({a.id, a.panel});
    return help;
}

} // namespace

const ui::DialogTemplate &DialogTemplate(unsigned id)
{
    if (id == DLG_CONTROL_PANEL) return ControlPanelTemplate();
    for (const ui::DialogTemplate &d : dialogs)
        if (d.id == id) return d;
    static const ui::DialogTemplate none{0, "", 0, 0, 0, 0, nullptr, 0};
    return none;
}

const ui::DialogTemplate &LessonCaptionTemplate() { return lessonCaption; }

unsigned LessonButtonForKey(ui::Key key)
{
    for (const ui::Control &c : lessonControls) {
        const bool button = c.kind == K::Button || c.kind == K::DefaultButton;
        if (button && key != ui::Key::Character &&
            ((c.data & 0xFFu) == unsigned(key) || ((c.data >> 8) & 0xFFu) == unsigned(key)))
            return c.id;
        if (c.kind == K::DefaultButton && key == ui::Key::Enter) return c.id;
    }
    return 0;
}

std::vector<ui::HelpWindow> HelpWindows()
{
    return {
        {DLG_RECORD_VIDEO, recordVideoHelp, 530},
        {DLG_RECORD_PROGRESS, recordProgressHelp, 539},
        {ID_QUARVEL, mainHelp(), PANEL_GENERAL},
        {DLG_TRANSLATE, translateHelp, 210},
        {DLG_ROTATE, rotateHelp, 220},
        {DLG_TIME, timeHelp, 230},
        {DLG_SPEED, speedHelp, 240},
        {DLG_SETVALUES, setValuesHelp, 449},
        {DLG_SAVE_PICTURE, savePictureHelp, 510},
        {DLG_LESSON, lessonHelp, PANEL_LESSONS},
        {DLG_LESSON_CONTENTS, {}, PANEL_LESSON_CONTENTS},
        {IDW_DIAGRAM, {}, PANEL_DIAGRAM}, // the window has no parts of its own to explain
        {DLG_CONTROL_PANEL, ControlPanelHelp(), PANEL_CONTROL_PANEL},
        {DLG_KEYS, {}, PANEL_KEYS},
        {DLG_WELCOME, {{IDC_WE_LESSON, PANEL_LESSONS}, {IDC_WE_FIRST_LOOK, PANEL_FIRST_LOOK}}, PANEL_WELCOME},
    };
}

// The icon's images, smallest first, drawn when the program is built.
#include "quarvel-icon.inc"

ui::Application QuarvelApplication()
{
    struct Image {
        const unsigned char *png;
        std::size_t size;
    };
    static const Image icon[] = {QUARVEL_ICON_IMAGES};
    ui::Application a;
    a.name = "Quarvel - SR";
    a.desktopEntry = "quarvel-sr";          // quarvel-sr.desktop
    a.organisation = "Quarvel - SR";
    a.dataFolder = "../share/quarvel-sr";   // beside bin/, in the build as after installing
    for (const Image &i : icon) a.iconPngs.emplace_back(i.png, i.png + i.size);
    return a;
}
