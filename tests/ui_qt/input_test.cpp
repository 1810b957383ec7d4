// Real input from the X server (sent with xdotool): shortcuts from real
// keys wherever the keyboard is, F1 with a menu opened by its mnemonic, the
// pointer clicked into the picture, and the keyboard given back to the main
// window when the active dialog closes. They need the keyboard focus and the
// pointer, so they run alone.
#include "fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "qt_help.h"
#include "qt_internal.h"

#include <cstdlib>
#include <string>

using namespace fx;
using namespace demo;

namespace {

void xdotool(const std::string &args)
{
    const std::string cmd = "xdotool " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

bool heardExactly(const std::string &what) { return demo::countOf(what) == 1; }

int shownPanel()
{
    const ui::qt::HelpViewer *h = ui::qt::state().help.get();
    return h && h->window && h->window->isVisible() ? h->shownPage : -100;
}

} // namespace

TEST_F(UiQt, ShortcutsComeAsCommandsFromRealKeys)
{
    struct Case {
        const char *keys;
        unsigned command;
        const char *focus; // where the X focus is
    };
    const Case cases[] = {
        {"ctrl+m", M_MARK, "main window"},
        {"ctrl+g", M_GRID, "main window"},
        {"ctrl+m", M_MARK, "picture, clicked"},
        {"ctrl+shift+m", M_EXIT, "picture, focused by X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " with focus on the " << c.focus);
        ASSERT_TRUE(activate(mainWidget()));
        QWindow *w = surface();
        const QPoint centre = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
        if (std::string(c.focus) == "picture, clicked")
            xdotool("mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
        if (std::string(c.focus) == "picture, focused by X") xdotool("windowfocus --sync " + std::to_string(w->winId()));
        clearHeard();
        xdotool("key --clearmodifiers " + std::string(c.keys));
        EXPECT_TRUE(waitFor([&] { return heardExactly("command " + std::to_string(c.command)); }));
        settle();
        EXPECT_EQ(demo::countOf("command"), 1);
    }
}

TEST_F(UiQt, ARealClickInThePictureComesFromTheLowerLeftCorner)
{
    ASSERT_TRUE(activate(mainWidget()));
    QWindow *w = surface();
    const QPoint at = w->mapToGlobal(QPoint(17, 23));
    xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    const double ratio = ui::pixelRatio();
    const std::string press = "pointer press 1 held 1 at " + std::to_string(int(17 * ratio)) + "," +
                              std::to_string(ui::pictureHeight() - 1 - int(23 * ratio)) + " wheel 0 mods 0";
    EXPECT_TRUE(waitFor([&] { return heardExactly(press); })) << press;
    EXPECT_TRUE(waitFor([] { return demo::countOf("pointer release 1 held 0") == 1; }));
}

TEST_F(UiQt, F1WithAMenuOpenedFromTheKeyboardShowsTheHighlightedItemsPanel)
{
    struct Case {
        const char *open; // the mnemonic that opens a menu
        const char *keys; // after opening
        unsigned highlighted;
        int panel;
    };
    const Case cases[] = {
        {"alt+v", "", M_ZOOM, PANEL_ZOOM},             // first item: a submenu title
        {"alt+v", "Down", M_GRID, PANEL_GRID},         // a command with an entry
        {"alt+f", "Down", M_MARK, PANEL_MARK},         // the item's own panel
        {"alt+f", "", M_OPEN, PANEL_GENERAL},          // no entry: the window's
        {"alt+v", "Right Down", M_OUT, PANEL_GENERAL}, // inside the nested submenu
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " " << c.keys);
        ui::showHelp(0);
        ui::qt::state().help->window->hide();
        ASSERT_TRUE(activate(mainWidget()));
        xdotool(std::string("key --clearmodifiers ") + c.open);
        ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
        if (*c.keys) xdotool(std::string("key ") + c.keys);
        auto highlighted = [&]() -> unsigned {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            const QAction *a = m ? m->activeAction() : nullptr;
            return a ? a->property("uiItem").toUInt() : 0;
        };
        ASSERT_TRUE(waitFor([&] { return highlighted() == c.highlighted; })) << "highlighted " << highlighted();
        xdotool("key F1");
        EXPECT_TRUE(waitFor([&] { return shownPanel() == c.panel; })) << shownPanel();
        EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; })) << "the menu made way for help";
    }
}

TEST_F(UiQt, ClosingTheActiveDialogGivesTheKeyboardBackToTheMainWindow)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    QWidget *w = windowOf(d);
    ASSERT_TRUE(waitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); })) << "a new dialog is active";
    xdotool("key Return"); // its default button: OK closes it
    ASSERT_TRUE(waitFor([] { return heardExactly("closed 500"); }));
    EXPECT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == mainWidget()->windowHandle(); }));
    clearHeard();
    xdotool("key --clearmodifiers ctrl+g");
    EXPECT_TRUE(waitFor([] { return heardExactly("command 24"); })) << "the shortcuts work again";
}

TEST_F(UiQt, RealF1InADialogShowsTheFocusedControlsPanel)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    struct Case {
        unsigned focus;
        int panel;
    };
    for (Case c : {Case{C_VSLIDER, PANEL_VSLIDER}, Case{C_DIAL, PANEL_DIAL}, Case{C_STEP, PANEL_SAMPLE}}) {
        SCOPED_TRACE(c.focus);
        ui::showHelp(0);
        ui::qt::state().help->window->hide();
        ASSERT_TRUE(activate(windowOf(d)));
        controlOf(d, c.focus)->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == controlOf(d, c.focus); }));
        xdotool("key F1");
        EXPECT_TRUE(waitFor([&] { return shownPanel() == c.panel; })) << shownPanel();
    }
}
