// The program's resources as data: menu bar and accelerator table (from
// the action table), icon, dialog templates, help tables, and the names the
// desktop knows the program by. The window system builds the menus and dialogs from these
// tables; the help facility maps windows and items to panels through them.
#include "resources.h"

#include "Quarvel-SR.h"
#include "actions.h"
#include "panel.h"

#include <string>
#include <vector>

namespace {

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

// The menu bar, the accelerators and the main window's help subtable, read
// from the action table. The marks and greyed items follow the record at
// start-up (ViewChanged), so every item starts unmarked here.
// The items' texts: the label, and after a tab the shortcut.
std::vector<std::string> menuTexts;

std::vector<wsMenuItem> menuFromActions()
{
    std::vector<wsMenuItem> items;
    menuTexts.reserve(actions().size()); // no reallocation: the items keep pointers into it
    for (const Action &a : actions()) {
        const wsMenuKind kind = a.kind == ActionKind::Submenu     ? WS_MENU_SUBMENU
                                : a.kind == ActionKind::Separator ? WS_MENU_SEPARATOR
                                                                  : WS_MENU_COMMAND;
        const char *text = nullptr;
        if (a.label) {
            const std::string key = actionShortcut(a);
            menuTexts.push_back(key.empty() ? a.label : std::string(a.label) + "\t" + key);
            text = menuTexts.back().c_str();
        }
        items.push_back({a.id, a.parent, kind, text, false});
    }
    return items;
}

std::vector<wsAccel> accelsFromActions()
{
    std::vector<wsAccel> keys;
    for (const Action &a : actions())
        if (a.keyFlags) keys.push_back({a.keyFlags, a.key, a.id});
    return keys;
}

std::vector<wsHelpSubItem> mainHelpFromActions()
{
    std::vector<wsHelpSubItem> help;
    for (const Action &a : actions())
        if (a.id && a.panel) help.push_back({a.id, a.panel});
    return help;
}

const std::vector<wsMenuItem> menu = menuFromActions();
const std::vector<wsAccel> accels = accelsFromActions();
const std::vector<wsHelpSubItem> mainHelp = mainHelpFromActions();

const wsControl translateControls[] = {
    {WS_CTL_DEFBUTTON, IDC_TR_OK, "OK", 49, 5, 40, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TR_PLUS_X, "+ X", 106, 68, 30, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TR_MINUS_X, "- X", 6, 68, 30, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TR_PLUS_Y, "+ Y", 54, 95, 30, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TR_MINUS_Y, "- Y", 54, 41, 30, 14, 0, false},
    // z comes towards the viewer, as in a drawing of the axes: "- Z" goes
    // into the picture (up and right), "+ Z" comes out of it.
    {WS_CTL_PUSHBUTTON, IDC_TR_PLUS_Z, "+ Z", 41, 61, 30, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TR_MINUS_Z, "- Z", 71, 75, 30, 14, 0, false},
    {WS_CTL_AUTOCHECK, IDC_TR_SCALE, "x10 Scale", 43, 24, 53, 10, 0, false},
};

const wsControl rotateControls[] = {
    {WS_CTL_DEFBUTTON, IDC_RO_OK, "OK", 24, 5, 40, 14, 0, false},
    {WS_CTL_DIAL, IDC_RO_ANGLE, "Angle", 13, 84, 62, 42, 0, false},
    {WS_CTL_VSLIDER, IDC_RO_X, nullptr, 0, 36, 32, 44, 10, true},
    {WS_CTL_VSLIDER, IDC_RO_Y, nullptr, 28, 36, 32, 44, 10, true},
    {WS_CTL_VSLIDER, IDC_RO_Z, nullptr, 57, 36, 32, 44, 10, true},
    {WS_CTL_TEXT, IDC_RO_LABEL_X, "X", 13, 25, 7, 8, 0, true},
    {WS_CTL_TEXT, IDC_RO_LABEL_Y, "Y", 41, 25, 7, 8, 0, true},
    {WS_CTL_TEXT, IDC_RO_LABEL_Z, "Z", 70, 25, 7, 8, 0, true},
    {WS_CTL_TEXT_CENTER, IDC_RO_ANGLE_VALUE, nullptr, 13, 128, 62, 8, 0, true},
};

const wsControl timeControls[] = {
    {WS_CTL_DEFBUTTON, IDC_TI_OK, "OK", 15, 5, 40, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TI_PLUS, "+", 25, 62, 20, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_TI_MINUS, "-", 25, 42, 20, 14, 0, false},
    {WS_CTL_AUTOCHECK, IDC_TI_SCALE, "x10 Scale", 9, 26, 53, 10, 0, false},
    {WS_CTL_TEXT_CENTER, IDC_TI_VALUE, nullptr, 2, 80, 65, 8, 0, true},
};

const wsControl speedControls[] = {
    {WS_CTL_DEFBUTTON, IDC_SP_OK, "OK", 52, 5, 40, 14, 0, false},
    {WS_CTL_HSLIDER, IDC_SP_BAR, nullptr, 6, 22, 132, 16, 50, false},
    {WS_CTL_TEXT, IDC_SP_VALUE, nullptr, 96, 8, 44, 8, 0, true},
};

const wsControl prodInfoControls[] = {
    {WS_CTL_TEXT_CENTER, IDC_PI_NAME, "Quarvel - SR", 19, 68, 91, 8, 0, false},
    {WS_CTL_DEFBUTTON, IDC_PI_OK, "OK", 44, 5, 40, 14, 0, false},
    {WS_CTL_ICON, IDC_PI_ICON, nullptr, 54, 85, 20, 16, ID_QUARVEL, false},
    {WS_CTL_TEXT, IDC_PI_VERSION, "Version 1.0", 41, 57, 46, 8, 0, true},
};

// Typed values: a label and an entry field per row (the camera's three
// coordinates side by side), the limits in the labels, then OK, Apply and
// Cancel. The speed field comes first and takes the focus.
const wsControl setValuesControls[] = {
    {WS_CTL_TEXT, IDC_SV_SPEED_LABEL, "Speed (\xC2\xB1" "0.98 c):", 6, 84, 92, 8, 0, true},
    {WS_CTL_ENTRY, IDC_SV_SPEED, nullptr, 100, 82, 90, 12, 24, false},
    {WS_CTL_TEXT, IDC_SV_TIME_LABEL, "Local time (\xC2\xB1" "1e9):", 6, 66, 92, 8, 0, true},
    {WS_CTL_ENTRY, IDC_SV_TIME, nullptr, 100, 64, 90, 12, 24, false},
    {WS_CTL_TEXT, IDC_SV_CAMERA_LABEL, "Camera x, y, z (\xC2\xB1" "1e9):", 6, 48, 92, 8, 0, true},
    {WS_CTL_ENTRY, IDC_SV_CAMERA_X, nullptr, 100, 46, 28, 12, 24, false},
    {WS_CTL_ENTRY, IDC_SV_CAMERA_Y, nullptr, 131, 46, 28, 12, 24, false},
    {WS_CTL_ENTRY, IDC_SV_CAMERA_Z, nullptr, 162, 46, 28, 12, 24, false},
    {WS_CTL_TEXT, IDC_SV_ANGLE_LABEL, "View angle (\xC2\xB1" "360\xC2\xB0):", 6, 30, 92, 8, 0, true},
    {WS_CTL_ENTRY, IDC_SV_ANGLE, nullptr, 100, 28, 90, 12, 24, false},
    {WS_CTL_DEFBUTTON, IDC_SV_OK, "OK", 18, 5, 44, 14, 0, true},
    {WS_CTL_PUSHBUTTON, IDC_SV_APPLY, "~Apply", 76, 5, 44, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_SV_CANCEL, "Cancel", 134, 5, 44, 14, 0, false},
};

const wsControl savePictureControls[] = {
    {WS_CTL_DEFBUTTON, IDC_PIC_OK, "OK", 58, 6, 40, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_PIC_CANCEL, "Cancel", 112, 6, 40, 14, 0, false},
    {WS_CTL_AUTORADIO, IDC_PIC_AS_SHOWN, "~As shown", 8, 62, 154, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_PIC_OTHER, "~Other size:", 8, 48, 154, 10, 0, false},
    {WS_CTL_TEXT, IDC_PIC_WIDTH_LABEL, "Width", 20, 32, 26, 8, 0, true},
    {WS_CTL_SPINBUTTON, IDC_PIC_WIDTH, nullptr, 46, 30, 38, 12, 3840, true},
    {WS_CTL_TEXT, IDC_PIC_HEIGHT_LABEL, "Height", 92, 32, 26, 8, 0, true},
    {WS_CTL_SPINBUTTON, IDC_PIC_HEIGHT, nullptr, 120, 30, 38, 12, 2160, true},
    {WS_CTL_AUTORADIO, IDC_PIC_SHOWS_PICTURE, "P~icture", 8, 80, 48, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_PIC_SHOWS_DIAGRAM, "~Diagram", 58, 80, 52, 10, 0, false},
    {WS_CTL_AUTORADIO, IDC_PIC_SHOWS_BOTH, "~Both side by side", 112, 80, 90, 10, 0, false},
};

// Record Video: the length (in local time or in pictures), the rate, the
// size and the format, each a row; OK and Cancel at the foot.
const wsControl recordVideoControls[] = {
    {WS_CTL_DEFBUTTON, IDC_RV_OK, "OK", 60, 6, 40, 14, 0, false},
    {WS_CTL_PUSHBUTTON, IDC_RV_CANCEL, "Cancel", 114, 6, 40, 14, 0, false},
    {WS_CTL_AUTORADIO, IDC_RV_BY_TIME, "Length in ~local time:", 8, 146, 110, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_RV_BY_PICTURES, "Length in ~pictures:", 8, 132, 110, 10, 0, false},
    {WS_CTL_SPINBUTTON, IDC_RV_TIME, nullptr, 124, 145, 52, 12, 100000, false},
    {WS_CTL_SPINBUTTON, IDC_RV_PICTURES, nullptr, 124, 131, 52, 12, 100000, false},
    {WS_CTL_TEXT, IDC_RV_RATE_LABEL, "Pictures per ~second:", 20, 114, 98, 8, 0, true},
    {WS_CTL_SPINBUTTON, IDC_RV_RATE, nullptr, 124, 112, 52, 12, 120, false},
    {WS_CTL_AUTORADIO, IDC_RV_AS_SHOWN, "~As shown", 8, 94, 170, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_RV_OTHER, "~Other size:", 8, 80, 170, 10, 0, false},
    {WS_CTL_TEXT, IDC_RV_WIDTH_LABEL, "Width", 20, 64, 26, 8, 0, true},
    {WS_CTL_SPINBUTTON, IDC_RV_WIDTH, nullptr, 46, 62, 38, 12, 3840, false},
    {WS_CTL_TEXT, IDC_RV_HEIGHT_LABEL, "Height", 92, 64, 26, 8, 0, true},
    {WS_CTL_SPINBUTTON, IDC_RV_HEIGHT, nullptr, 120, 62, 38, 12, 2160, false},
    {WS_CTL_AUTORADIO, IDC_RV_MP4, "~MP4 (H.264)", 8, 42, 80, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_RV_WEBM, "~WebM (VP9)", 96, 42, 80, 10, 0, false},
    {WS_CTL_AUTORADIO, IDC_RV_SHOWS_PICTURE, "P~icture", 8, 164, 48, 10, 0, true},
    {WS_CTL_AUTORADIO, IDC_RV_SHOWS_DIAGRAM, "~Diagram", 58, 164, 52, 10, 0, false},
    {WS_CTL_AUTORADIO, IDC_RV_SHOWS_BOTH, "~Both side by side", 112, 164, 90, 10, 0, false},
};

// The recording under way: how far it is, and Cancel.
const wsControl recordProgressControls[] = {
    {WS_CTL_TEXT_CENTER, IDC_RP_TEXT, "0 of 0 pictures", 8, 28, 134, 10, 0, true},
    {WS_CTL_DEFBUTTON, IDC_RP_CANCEL, "Cancel", 55, 6, 40, 14, 0, false},
};

// A lesson's step: where it is, its text (the question, then with Show the
// explanation), and Show, Next, Back, each with keys of its own.
const wsControl lessonControls[] = {
    {WS_CTL_TEXT, IDC_LE_TITLE, "", 8, 150, 244, 10, 0, true},
    {WS_CTL_PARAGRAPH, IDC_LE_TEXT, "", 8, 26, 244, 120, 0, true},
    {WS_CTL_DEFBUTTON, IDC_LE_SHOW, "~Show", 105, 6, 50, 14, VK_DOWN, true},
    {WS_CTL_PUSHBUTTON, IDC_LE_NEXT, "~Next", 202, 6, 50, 14, VK_PAGEDOWN | VK_RIGHT << 16, false},
    {WS_CTL_PUSHBUTTON, IDC_LE_BACK, "~Back", 8, 6, 50, 14, VK_PAGEUP | VK_LEFT << 16, false},
};

const wsDialogTemplate dialogs[] = {
    {DLG_LESSON, "Lessons", 330, 0, 260, 166, lessonControls, COUNT(lessonControls)},
    {DLG_RECORD_VIDEO, "Record Video", 40, 40, 210, 182, recordVideoControls, COUNT(recordVideoControls)},
    {DLG_RECORD_PROGRESS, "Recording Video", 60, 60, 150, 46, recordProgressControls, COUNT(recordProgressControls)},
    {DLG_TRANSLATE, "Translation Control", -200, 10, 142, 115, translateControls, COUNT(translateControls)},
    {DLG_ROTATE, "Rotation Control", 212, 0, 89, 140, rotateControls, COUNT(rotateControls)},
    {DLG_TIME, "Time Control", -81, -9, 69, 92, timeControls, COUNT(timeControls)},
    {DLG_SPEED, "Speed Control", 1, -62, 144, 42, speedControls, COUNT(speedControls)},
    {DLG_PRODINFO, "Product Information", 30, 14, 130, 109, prodInfoControls, COUNT(prodInfoControls)},
    {DLG_SETVALUES, "Set Values", 40, 40, 196, 100, setValuesControls, COUNT(setValuesControls)},
    {DLG_SAVE_PICTURE, "Save Picture", 40, 60, 210, 98, savePictureControls, COUNT(savePictureControls)},
    ControlPanelTemplate(),
};

const wsHelpSubItem translateHelp[] = {
    {IDC_TR_PLUS_X, 211}, {IDC_TR_MINUS_X, 212}, {IDC_TR_PLUS_Y, 213}, {IDC_TR_MINUS_Y, 214},
    {IDC_TR_PLUS_Z, 215}, {IDC_TR_MINUS_Z, 216}, {IDC_TR_SCALE, 217},
};
const wsHelpSubItem rotateHelp[] = {
    {IDC_RO_ANGLE, 221}, {IDC_RO_X, 222}, {IDC_RO_Y, 223}, {IDC_RO_Z, 224},
};
const wsHelpSubItem timeHelp[] = {
    {IDC_TI_PLUS, 231}, {IDC_TI_MINUS, 232}, {IDC_TI_SCALE, 233},
};
const wsHelpSubItem speedHelp[] = {
    {IDC_SP_BAR, 241},
};
const wsHelpSubItem savePictureHelp[] = {
    {IDC_PIC_AS_SHOWN, 511}, {IDC_PIC_OTHER, 512}, {IDC_PIC_WIDTH, 513}, {IDC_PIC_HEIGHT, 513},
    {IDC_PIC_SHOWS_PICTURE, PANEL_PICTURE_SHOWS}, {IDC_PIC_SHOWS_DIAGRAM, PANEL_PICTURE_SHOWS},
    {IDC_PIC_SHOWS_BOTH, PANEL_PICTURE_SHOWS},
};

const wsHelpSubItem setValuesHelp[] = {
    {IDC_SV_SPEED, 401},    {IDC_SV_TIME, 402},     {IDC_SV_CAMERA_X, 403}, {IDC_SV_CAMERA_Y, 403},
    {IDC_SV_CAMERA_Z, 403}, {IDC_SV_ANGLE, 404},    {IDC_SV_APPLY, 405},
};

const wsHelpSubItem recordVideoHelp[] = {
    {IDC_RV_BY_TIME, 531}, {IDC_RV_TIME, 531}, {IDC_RV_BY_PICTURES, 532}, {IDC_RV_PICTURES, 532},
    {IDC_RV_RATE, 533},    {IDC_RV_AS_SHOWN, 534}, {IDC_RV_OTHER, 535}, {IDC_RV_WIDTH, 536},
    {IDC_RV_HEIGHT, 536},  {IDC_RV_MP4, 537},      {IDC_RV_WEBM, 538},
    {IDC_RV_SHOWS_PICTURE, PANEL_VIDEO_SHOWS}, {IDC_RV_SHOWS_DIAGRAM, PANEL_VIDEO_SHOWS},
    {IDC_RV_SHOWS_BOTH, PANEL_VIDEO_SHOWS},
};
const wsHelpSubItem recordProgressHelp[] = {
    {IDC_RP_CANCEL, 539},
};

const wsHelpSubItem lessonHelp[] = {
    {IDC_LE_BACK, PANEL_LESSON_BACK}, {IDC_LE_SHOW, PANEL_LESSON_SHOW}, {IDC_LE_NEXT, PANEL_LESSON_NEXT},
};

std::size_t controlPanelHelpCount = 0;
const wsHelpSubtable helpSubtables[] = {
    {HELP_SUB_RECORD_VIDEO, recordVideoHelp, COUNT(recordVideoHelp)},
    {HELP_SUB_RECORD_PROGRESS, recordProgressHelp, COUNT(recordProgressHelp)},
    {HELP_SUB_MAIN, mainHelp.data(), mainHelp.size()},
    {HELP_SUB_LESSON, lessonHelp, COUNT(lessonHelp)},
    {HELP_SUB_TRANSLATE, translateHelp, COUNT(translateHelp)},
    {HELP_SUB_ROTATE, rotateHelp, COUNT(rotateHelp)},
    {HELP_SUB_TIME, timeHelp, COUNT(timeHelp)},
    {HELP_SUB_SPEED, speedHelp, COUNT(speedHelp)},
    {HELP_SUB_SETVALUES, setValuesHelp, COUNT(setValuesHelp)},
    {HELP_SUB_SAVE_PICTURE, savePictureHelp, COUNT(savePictureHelp)},
    {HELP_SUB_DIAGRAM, nullptr, 0}, // the window has no parts of its own to explain
    {HELP_SUB_CONTROL_PANEL, ControlPanelHelp(&controlPanelHelpCount), controlPanelHelpCount},
};

// The icon's images, smallest first, drawn when the program is built.
#include "quarvel-icon.inc"
const wsIconImage icon[] = {QUARVEL_ICON_IMAGES};

const wsHelpTableEntry helpTable[] = {
    {DLG_RECORD_VIDEO, HELP_SUB_RECORD_VIDEO, 530},
    {DLG_RECORD_PROGRESS, HELP_SUB_RECORD_PROGRESS, 539},
    {ID_QUARVEL, HELP_SUB_MAIN, PANEL_GENERAL},
    {DLG_TRANSLATE, HELP_SUB_TRANSLATE, 210},
    {DLG_ROTATE, HELP_SUB_ROTATE, 220},
    {DLG_TIME, HELP_SUB_TIME, 230},
    {DLG_SPEED, HELP_SUB_SPEED, 240},
    {DLG_SETVALUES, HELP_SUB_SETVALUES, 449},
    {DLG_SAVE_PICTURE, HELP_SUB_SAVE_PICTURE, 510},
    {DLG_LESSON, HELP_SUB_LESSON, PANEL_LESSONS},
    {IDW_DIAGRAM, HELP_SUB_DIAGRAM, PANEL_DIAGRAM},
    {DLG_CONTROL_PANEL, HELP_SUB_CONTROL_PANEL, PANEL_CONTROL_PANEL},
};

} // namespace

const wsResources quarvelResources = {
    ID_QUARVEL,
    menu.data(), menu.size(),
    accels.data(), accels.size(),
    nullptr, // the icon is built in: `icon` below
    dialogs, COUNT(dialogs),
    HELP_TABLE,
    helpTable, COUNT(helpTable),
    helpSubtables, COUNT(helpSubtables),
    "Quarvel - SR",
    "quarvel-sr",          // quarvel-sr.desktop
    "../share/quarvel-sr", // beside bin/, in the build as after installing
    icon, COUNT(icon),
};
