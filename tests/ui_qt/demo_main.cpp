// A look at the Qt back end by eye: the demo program's main window with its
// menu, a dialog of every kind of control, a pane, a side window and the
// help viewer. With a file name, it saves a picture of the screen there once
// everything shows, and ends.
#include "demo.h"

#include "ui.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (!ui::start(argc, argv, demo::application())) {
        std::fputs("ui_qt_demo: no display\n", stderr);
        return 1;
    }
    if (!demo::writeHelpLibrary() || !ui::openMainWindow(demo::mainWindow())) return 1;
    ui::setHelp("Help for Demo", demo::helpLibraryName, demo::helpTables());
    ui::openDialog(demo::sample, demo::loggingEvents());
    ui::openDialog(demo::pane, demo::loggingEvents(), ui::Place::DockRight);
    ui::SideWindow *side = ui::openSideWindow(demo::SIDE_WINDOW, "Side Window", 320, 200, {});
    std::vector<unsigned char> stripes(320 * 200 * 4);
    for (std::size_t p = 0; p < stripes.size() / 4; ++p) {
        const bool light = (p % 320) / 40 % 2;
        stripes[4 * p] = light ? 230 : 40;
        stripes[4 * p + 1] = light ? 200 : 60;
        stripes[4 * p + 2] = 90;
        stripes[4 * p + 3] = 255;
    }
    side->setPicture(320, 200, stripes.data());
    side->show(true);
    ui::showHelp(demo::PANEL_GENERAL);
    ui::requestPicture();
    if (argc > 1) {
        const QString out = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(500, [out] {
            if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) std::fputs("ui_qt_demo: not saved\n", stderr);
            ui::quit();
        });
    }
    ui::run();
    ui::finish();
    return 0;
}
