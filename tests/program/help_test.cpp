// Help in the real program: the Help menu's commands, and the panels that
// F1 finds through the program's help tables in the main window and in
// each dialog.
#include "scenario.h"

#include "Quarvel-SR.h"

#include <string>

using namespace scenario;

SCENARIO(HelpMenu, ShowsIndexGeneralPanelAndUsingHelp)
{
    EXPECT_FALSE(ui::test::helpShown()) << "help shown before any request";
    EXPECT_FALSE(ui::test::helpIndexShown()) << "the index shown before any request";
    EXPECT_EQ(ui::test::helpLibrary(), "Quarvel-SR.hlp");
    struct Request {
        const char *name;
        unsigned command;
        unsigned panel; // the panel shown last (0: help on using help)
        bool index;     // the index shown so far
    };
    const Request requests[] = {
        {"Using help", IDM_HELP_USING, 0, false},
        {"General help", IDM_HELP_GENERAL, 100, false},
        {"Help index", IDM_HELP_INDEX, 100, true},
        {"General help again", IDM_HELP_GENERAL, 100, true},
    };
    for (const Request &r : requests) {
        SCOPED_TRACE(r.name);
        const unsigned before = paints();
        EXPECT_TRUE(choose(r.command));
        EXPECT_TRUE(ui::test::helpShown());
        EXPECT_EQ(ui::test::lastHelpPanel(), r.panel);
        EXPECT_EQ(ui::test::helpIndexShown(), r.index);
        EXPECT_EQ(paints(), before) << "a help command redrew the scene";
    }
}

SCENARIO(ContextHelp, PanelsFollowTheHelpTables)
{
    EXPECT_EQ(ui::test::mainWindow().helpWindow, unsigned(ID_QUARVEL));
    struct Lookup {
        const char *name;
        unsigned window, item;
        unsigned panel; // 0: no entry
    };
    const Lookup lookups[] = {
        // Main window: menu items with an entry, and those without one,
        // which fall back to the window's extended help.
        {"main, no item", ID_QUARVEL, 0, 100},
        {"main, Control submenu", ID_QUARVEL, IDM_CONTROL, 200},
        {"main, Translate", ID_QUARVEL, IDM_TRANSLATE, 210},
        {"main, Speed", ID_QUARVEL, IDM_SPEED, 240},
        {"main, Frame submenu", ID_QUARVEL, IDM_FRAME, 310},
        {"main, Object submenu", ID_QUARVEL, IDM_OBJECT, 320},
        {"main, Freeze", ID_QUARVEL, IDM_FREEZE, 340},
        {"main, Loop", ID_QUARVEL, IDM_LOOP, 350},
        {"main, Texture", ID_QUARVEL, IDM_TEXTURE, 420},
        {"main, Detail submenu", ID_QUARVEL, IDM_DETAIL, 430},
        {"main, World", ID_QUARVEL, IDM_FRAME_WORLD, 100},
        {"main, Sphere", ID_QUARVEL, IDM_SPHERE, 100},
        {"main, Very High", ID_QUARVEL, IDM_VERY_HIGH, 100},
        {"main, Help submenu", ID_QUARVEL, IDM_HELP, 100},
        {"main, Product information", ID_QUARVEL, IDM_PRODUCT_INFO, 100},
        // Dialogs: their controls, an OK button, and no control at all.
        {"Translation, + X", DLG_TRANSLATE, IDC_TR_PLUS_X, 211},
        {"Translation, - Z", DLG_TRANSLATE, IDC_TR_MINUS_Z, 216},
        {"Translation, x10 Scale", DLG_TRANSLATE, IDC_TR_SCALE, 217},
        {"Translation, OK", DLG_TRANSLATE, IDC_TR_OK, 210},
        {"Translation, nothing", DLG_TRANSLATE, 0, 210},
        {"Rotation, dial", DLG_ROTATE, IDC_RO_ANGLE, 221},
        {"Rotation, Z slider", DLG_ROTATE, IDC_RO_Z, 224},
        {"Rotation, nothing", DLG_ROTATE, 0, 220},
        {"Time, x10 Scale", DLG_TIME, IDC_TI_SCALE, 233},
        {"Time, -", DLG_TIME, IDC_TI_MINUS, 232},
        {"Time, nothing", DLG_TIME, 0, 230},
        {"Speed, slider", DLG_SPEED, IDC_SP_BAR, 241},
        {"Speed, OK", DLG_SPEED, IDC_SP_OK, 240},
        // Record Video: the menu item, its dialog's controls, the progress.
        {"main, Record Video", ID_QUARVEL, IDM_RECORD_VIDEO, 530},
        {"Record Video, nothing", DLG_RECORD_VIDEO, 0, 530},
        {"Record Video, OK", DLG_RECORD_VIDEO, IDC_RV_OK, 530},
        {"Record Video, local time", DLG_RECORD_VIDEO, IDC_RV_TIME, 531},
        {"Record Video, pictures", DLG_RECORD_VIDEO, IDC_RV_BY_PICTURES, 532},
        {"Record Video, rate", DLG_RECORD_VIDEO, IDC_RV_RATE, 533},
        {"Record Video, as shown", DLG_RECORD_VIDEO, IDC_RV_AS_SHOWN, 534},
        {"Record Video, other size", DLG_RECORD_VIDEO, IDC_RV_OTHER, 535},
        {"Record Video, height", DLG_RECORD_VIDEO, IDC_RV_HEIGHT, 536},
        {"Record Video, MP4", DLG_RECORD_VIDEO, IDC_RV_MP4, 537},
        {"Record Video, WebM", DLG_RECORD_VIDEO, IDC_RV_WEBM, 538},
        {"Recording Video, Cancel", DLG_RECORD_PROGRESS, IDC_RP_CANCEL, 539},
        // Product Information has no entry at all.
        {"Product Information, nothing", DLG_PRODINFO, 0, 0},
        {"Product Information, OK", DLG_PRODINFO, IDC_PI_OK, 0},
    };
    for (const Lookup &l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(ui::test::contextHelpPanel(l.window, l.item), l.panel);
    }
}

// F1 as the user presses it: on a highlighted menu item, in the main
// window, in an open dialog with a control focused or none.
SCENARIO(ContextHelp, F1ShowsThePanelOfWhatIsHighlightedOrFocused)
{
    ui::test::pressHelpOnItem(IDM_TRANSLATE);
    EXPECT_EQ(ui::test::lastHelpPanel(), 210u);
    ui::test::pressHelpOnItem(IDM_SPHERE);
    EXPECT_EQ(ui::test::lastHelpPanel(), 100u);
    ui::test::pressHelpOnItem(IDM_SPEED);
    ui::test::press(ui::Key::F1);
    EXPECT_EQ(ui::test::lastHelpPanel(), 100u) << "F1 in the main window";
    ui::Dialog *const rotation = openDialog(IDM_ROTATE);
    ASSERT_NE(rotation, nullptr);
    ui::test::pressHelp(*rotation, IDC_RO_Z);
    EXPECT_EQ(ui::test::lastHelpPanel(), 224u);
    ui::test::press(*rotation, ui::Key::F1);
    EXPECT_EQ(ui::test::lastHelpPanel(), 220u) << "F1 in the dialog with nothing focused";
    // Product Information has none: F1 there leaves the help as it was.
    ui::test::answerNextDialog([](ui::Dialog &d) {
        ui::test::pressHelp(d, IDC_PI_OK);
        EXPECT_EQ(ui::test::lastHelpPanel(), 220u);
        d.close();
    });
    command(IDM_PRODUCT_INFO);
}

SCENARIO(ContextHelp, GeneralHelpIsTheMainWindowsExtendedHelp)
{
    command(IDM_HELP_GENERAL);
    EXPECT_EQ(ui::test::lastHelpPanel(), ui::test::contextHelpPanel(ID_QUARVEL, 0));
    EXPECT_NE(ui::test::lastHelpPanel(), 0u);
}
