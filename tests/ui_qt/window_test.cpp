// The main window as the desktop sees it: its title and notices, full screen
// and back, the windows it owns out of the way and back, the idle pointer
// hidden, one file dropped at a time; side windows with their picture and
// pointer; the help viewer and F1.
#include "fixture.h"

#include "qt_help.h"
#include "qt_internal.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <X11/Xlib.h>

#include <fstream>

using namespace fx;
using namespace demo;

namespace {

// Where the X server has a window, in root coordinates.
QRect xGeometry(QWidget *w)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return {};
    XWindowAttributes a{};
    Window child;
    int x = 0, y = 0;
    XGetWindowAttributes(dpy, Window(w->winId()), &a);
    XTranslateCoordinates(dpy, Window(w->winId()), a.root, 0, 0, &x, &y, &child);
    XCloseDisplay(dpy);
    return QRect(x, y, a.width, a.height);
}

int shownPanel()
{
    const ui::qt::HelpViewer *h = ui::qt::state().help.get();
    return h && h->window && h->window->isVisible() ? h->shownPage : -100;
}

QString shownHelpText()
{
    const ui::qt::HelpViewer *h = ui::qt::state().help.get();
    if (!h || !h->window) return {};
    auto *pages = h->window->findChild<QStackedWidget *>();
    if (auto *b = qobject_cast<QTextBrowser *>(pages->currentWidget())) return b->toPlainText();
    return QStringLiteral("(index)");
}

} // namespace

TEST_F(UiQt, TheTitleAndItsNotices)
{
    EXPECT_EQ(mainWidget()->windowTitle(), "Demo Window");
    ui::setTitle("Demo \xE2\x80\x94 lattice <b>");
    EXPECT_EQ(mainWidget()->windowTitle(), "Demo \u2014 lattice <b>");
    ui::showTitleNotice("Copied", 30);
    EXPECT_EQ(mainWidget()->windowTitle(), "Demo \u2014 lattice <b> \u2014 Copied");
    // A title set meanwhile waits for the notice to end.
    ui::setTitle("Newer");
    EXPECT_EQ(mainWidget()->windowTitle(), "Demo \u2014 lattice <b> \u2014 Copied");
    EXPECT_TRUE(waitFor([] { return mainWidget()->windowTitle() == "Newer"; }));
}

// A window with a place setting: two thirds of the screen at the start,
// its aspect kept; moved and resized, it opens there the next time.
TEST_F(UiQt, TheWindowTakesAShareOfTheScreenAndOpensWhereItWasLeft)
{
    ui::finish();
    static int argc = 1;
    static char name[] = "ui_qt_test";
    static char *argv[] = {name, nullptr};
    ui::setSetting("test/place", "");
    ui::MainWindow window = demo::mainWindow();
    window.width = 400;
    window.height = 300;
    window.screenShare = 2.0 / 3;
    window.placeSetting = "test/place";
    ASSERT_TRUE(ui::start(argc, argv, demo::application()));
    ASSERT_TRUE(ui::openMainWindow(window));
    const QRect avail = mainWidget()->screen()->availableGeometry();
    const QSize picture = container()->size();
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3, 0.01);
    EXPECT_TRUE(std::abs(picture.width() - avail.width() * 2 / 3) <= 1 || std::abs(picture.height() - avail.height() * 2 / 3) <= 1)
        << picture.width() << " x " << picture.height() << " on " << avail.width() << " x " << avail.height();
    EXPECT_LE(picture.width(), avail.width() * 2 / 3 + 1);
    EXPECT_LE(picture.height(), avail.height() * 2 / 3 + 1);
    mainWidget()->setGeometry(50, 60, 520, 380);
    ASSERT_TRUE(waitFor([] { return xGeometry(mainWidget()) == QRect(50, 60, 520, 380); }));
    ui::finish();
    EXPECT_FALSE(ui::setting("test/place").empty()) << "finish() kept no place";

    ASSERT_TRUE(ui::start(argc, argv, demo::application()));
    ASSERT_TRUE(ui::openMainWindow(window));
    EXPECT_TRUE(waitFor([] { return xGeometry(mainWidget()) == QRect(50, 60, 520, 380); }))
        << "opened at " << xGeometry(mainWidget()).x() << "," << xGeometry(mainWidget()).y() << " "
        << xGeometry(mainWidget()).width() << " x " << xGeometry(mainWidget()).height();
    ui::setSetting("test/place", "");
}

// The documents folder as the desktop's user folders name it, while it
// exists; else home.
TEST_F(UiQt, TheDocumentsFolderIsTheDesktopsWhileItExists)
{
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QFile dirs(config + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write(("XDG_DOCUMENTS_DIR=\"" + documents.path() + "\"\n").toUtf8());
    dirs.close();
    EXPECT_EQ(ui::documentsFolder(), QDir::cleanPath(documents.path()).toStdString());
    documents.remove();
    EXPECT_EQ(ui::documentsFolder(), QDir::cleanPath(QDir::homePath()).toStdString());
    dirs.remove();
}

TEST_F(UiQt, FullScreenCoversTheScreenAndLeavingPutsTheWindowBack)
{
    QMainWindow *mw = mainWidget();
    mw->setGeometry(60, 70, 500, 360);
    ASSERT_TRUE(waitFor([&] { return xGeometry(mw) == QRect(60, 70, 500, 360); }));
    const QRect screen = mw->screen()->geometry();
    ui::setFullScreen(true);
    EXPECT_TRUE(ui::fullScreen());
    EXPECT_TRUE(waitFor([&] { return xGeometry(mw) == screen; })) << "the X window is not the screen";
    EXPECT_FALSE(mw->menuWidget()->isVisible()) << "the menu bar takes room from the picture";
    EXPECT_TRUE(waitFor([&] { return ui::pictureHeight() >= screen.height() * ui::pixelRatio() - 1; }))
        << "the picture does not fill the screen: " << ui::pictureWidth() << " x " << ui::pictureHeight();
    ui::setFullScreen(true); // asking again is harmless
    ui::setFullScreen(false);
    EXPECT_FALSE(ui::fullScreen());
    EXPECT_TRUE(waitFor([&] { return xGeometry(mw) == QRect(60, 70, 500, 360); }))
        << "back at " << xGeometry(mw).x() << "," << xGeometry(mw).y() << " " << xGeometry(mw).width() << " x "
        << xGeometry(mw).height();
    EXPECT_TRUE(mw->menuWidget()->isVisible());
    // Maximised before, maximised after.
    mw->showMaximized();
    ASSERT_TRUE(waitFor([&] { return bool(mw->windowState() & Qt::WindowMaximized); }));
    ui::setFullScreen(true);
    EXPECT_TRUE(waitFor([&] { return xGeometry(mw) == screen; }));
    ui::setFullScreen(false);
    EXPECT_TRUE(bool(mw->windowState() & Qt::WindowMaximized));
    EXPECT_FALSE(bool(mw->windowState() & Qt::WindowFullScreen));
}

TEST_F(UiQt, TheOwnedWindowsGoOutOfTheWayAndComeBack)
{
    ui::Dialog *a = ui::openDialog(sample, loggingEvents());
    ui::Dialog *b = ui::openDialog(narrow, loggingEvents());
    ui::Dialog *p = ui::openDialog(pane, loggingEvents(), ui::Place::DockBottom);
    ui::Dialog *gone = ui::openDialog(narrow, loggingEvents());
    gone->close();
    ui::SideWindow *side = ui::openSideWindow(SIDE_WINDOW, "Side", 300, 200, {});
    ui::SideWindow *hiddenSide = ui::openSideWindow(SIDE_WINDOW, "Hidden Side", 300, 200, {});
    side->show(true);
    ASSERT_TRUE(waitFor([&] { return a->shown() && b->shown() && p->shown() && side->shown(); }));
    EXPECT_FALSE(hiddenSide->shown());
    EXPECT_EQ(ui::showOwnedWindows(false), 4);
    EXPECT_FALSE(a->shown() || b->shown() || p->shown() || side->shown());
    EXPECT_TRUE(waitFor([] { return QApplication::activeWindow() == mainWidget(); })) << "the keyboard stays";
    EXPECT_EQ(ui::showOwnedWindows(false), 0);
    EXPECT_EQ(ui::showOwnedWindows(true), 4);
    EXPECT_TRUE(a->shown() && b->shown() && p->shown() && side->shown());
    EXPECT_FALSE(hiddenSide->shown()) << "only those it hid";
    EXPECT_EQ(ui::showOwnedWindows(true), 0);
    // One the program shows and hides again meanwhile stays as it left it.
    EXPECT_EQ(ui::showOwnedWindows(false), 4);
    side->show(true);
    side->show(false);
    EXPECT_EQ(ui::showOwnedWindows(true), 3);
    EXPECT_FALSE(side->shown());
}

TEST_F(UiQt, TheIdlePointerIsHiddenUntilItMoves)
{
    EXPECT_FALSE(ui::pointerHidden());
    ui::hidePointerWhenIdle(1);
    ASSERT_TRUE(waitFor([] { return ui::pointerHidden(); }));
    EXPECT_EQ(surface()->cursor().shape(), Qt::BlankCursor);
    QTest::mouseMove(surface(), QPoint(20, 20));
    EXPECT_FALSE(ui::pointerHidden());
    EXPECT_NE(surface()->cursor().shape(), Qt::BlankCursor);
    ASSERT_TRUE(waitFor([] { return ui::pointerHidden(); })) << "and goes again";
    ui::hidePointerWhenIdle(0);
    EXPECT_FALSE(ui::pointerHidden());
    EXPECT_NE(surface()->cursor().shape(), Qt::BlankCursor);
}

TEST_F(UiQt, OneLocalFileIsDroppedAtATime)
{
    std::ofstream("one.scene") << "{}";
    std::ofstream("two.scene") << "{}";
    const QString here = QDir::currentPath();
    struct Case {
        const char *name;
        QList<QUrl> urls;
        bool taken;
    };
    const Case cases[] = {
        {"one local file", {QUrl::fromLocalFile(here + "/one.scene")}, true},
        {"two files", {QUrl::fromLocalFile(here + "/one.scene"), QUrl::fromLocalFile(here + "/two.scene")}, false},
        {"a folder", {QUrl::fromLocalFile(here)}, false},
        {"a link to the network", {QUrl("https://example.org/one.scene")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHeard();
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(container(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(container(), &drop);
        EXPECT_EQ(demo::countOf("dropped"), 0) << "heard once the drop is over";
        settle();
        const std::vector<std::string> want =
            c.taken ? std::vector<std::string>{"dropped " + (here + "/one.scene").toStdString()} : std::vector<std::string>{};
        std::vector<std::string> got;
        for (const std::string &h : heard())
            if (h.rfind("dropped", 0) == 0) got.push_back(h);
        EXPECT_EQ(got, want);
    }
}

TEST_F(UiQt, ASideWindowShowsItsPictureAndTellsOfThePointer)
{
    std::vector<std::string> told;
    ui::SideEvents events;
    events.resized = [&told](int w, int h) { told.push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); };
    events.pointer = [&told](const ui::Pointer &p) {
        told.push_back("pointer " + std::to_string(int(p.kind)) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    };
    events.closed = [&told] { told.push_back("closed"); };
    ui::SideWindow *side = ui::openSideWindow(SIDE_WINDOW, "Spacetime <i>Diagram</i>", 320, 240, events);
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(side->shown()) << "made hidden";
    side->show(true);
    QWidget *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Spacetime <i>Diagram</i>") w = top;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([side] { return side->shown(); }));
    EXPECT_GE(w->x(), mainWidget()->frameGeometry().left()) << "beside the main window";
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told.front(), "resized 320x240");
    // A picture of its own, at the top-left corner.
    const int pw = 50, ph = 30;
    std::vector<unsigned char> rgba(std::size_t(pw) * ph * 4);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            unsigned char *p = &rgba[(std::size_t(y) * pw + x) * 4];
            p[0] = static_cast<unsigned char>(x * 5);
            p[1] = static_cast<unsigned char>(y * 8);
            p[2] = 99;
            p[3] = 255;
        }
    side->setPicture(pw, ph, rgba.data());
    const QImage shown = w->grab().toImage();
    for (QPoint at : {QPoint(0, 0), QPoint(49, 0), QPoint(10, 29), QPoint(33, 17)})
        EXPECT_EQ(shown.pixelColor(at), QColor(at.x() * 5, at.y() * 8, 99)) << at.x() << "," << at.y();
    EXPECT_EQ(shown.pixelColor(60, 40), QColor(Qt::white)) << "the rest is blank";
    told.clear();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    EXPECT_EQ(told, std::vector<std::string>{"pointer 0 at 5,232"});
    // Its close button hides it; it lives on.
    told.clear();
    w->close();
    EXPECT_FALSE(side->shown());
    EXPECT_EQ(told, std::vector<std::string>{"closed"});
    side->show(true);
    EXPECT_TRUE(side->shown());
}

TEST_F(UiQt, TheHelpViewerShowsPanelsAndTheIndex)
{
    ui::showHelp(PANEL_GRID);
    ASSERT_TRUE(waitFor([] { return shownPanel() == PANEL_GRID; }));
    EXPECT_TRUE(shownHelpText().contains("Grid command"));
    ui::showHelp(0);
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::UsingHelpPage);
    ui::showHelpIndex();
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::IndexPage);
    auto *index = ui::qt::state().help->window->findChild<QListView *>();
    ASSERT_NE(index, nullptr);
    EXPECT_GT(index->model()->rowCount(), 9) << "a row per term and headings";
    ui::showHelp(4242);
    EXPECT_TRUE(shownHelpText().contains("no panel 4242"));
}

TEST_F(UiQt, AnUnreadableHelpLibrarySaysSoInTheViewerAndOnce)
{
    testing::internal::CaptureStderr();
    ui::setHelp("Help", "missing.hlp", helpTables());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read help library \"missing.hlp\""), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    ui::showHelp(PANEL_GRID);
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::UnreadablePage);
    EXPECT_TRUE(shownHelpText().contains("missing.hlp"));
}

TEST_F(UiQt, F1ShowsThePanelOfWhatHasTheKeyboard)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ui::Dialog *p = ui::openDialog(pane, loggingEvents(), ui::Place::DockRight);
    ui::Dialog *unhelped = ui::openDialog(narrow, loggingEvents());
    ui::SideWindow *side = ui::openSideWindow(SIDE_WINDOW, "Side", 300, 200, {});
    struct Case {
        const char *name;
        std::function<QWidget *()> focus; // after this, F1 goes to the widget returned
        int panel;
    };
    const Case cases[] = {
        {"the main window", [] { return static_cast<QWidget *>(mainWidget()); }, PANEL_GENERAL},
        {"the dialog's dial", [d] { return controlOf(d, C_DIAL); }, PANEL_DIAL},
        {"the dialog's vertical slider", [d] { return controlOf(d, C_VSLIDER); }, PANEL_VSLIDER},
        {"a control without a panel", [d] { return controlOf(d, C_STEP); }, PANEL_SAMPLE},
        {"the pane's button", [p] { return controlOf(p, C_PANE_OK); }, PANEL_FILE},
        {"a dialog the tables do not name", [unhelped] { return controlOf(unhelped, C_NARROW_OK); }, -100},
        {"the side window", [side] {
             side->show(true);
             for (QWidget *top : QApplication::topLevelWidgets())
                 if (top->windowTitle() == "Side") return top;
             return static_cast<QWidget *>(nullptr);
         }, PANEL_SIDE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::showHelp(0);
        ui::qt::state().help->window->hide(); // F1 brings it up
        QWidget *w = c.focus();
        ASSERT_NE(w, nullptr);
        // The key as the window with the keyboard gives it: to the focused widget.
        activate(w->window());
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
        EXPECT_EQ(shownPanel(), c.panel);
    }
}

TEST_F(UiQt, F1WithAMenuOpenShowsTheHighlightedItemsPanel)
{
    struct Case {
        unsigned menu;        // the submenu open
        unsigned highlighted; // its item highlighted, 0: none
        int panel;
    };
    const Case cases[] = {
        {M_VIEW, M_GRID, PANEL_GRID},   // from the table
        {M_FILE, M_MARK, PANEL_MARK},   // the item's own panel
        {M_FILE, M_OPEN, PANEL_GENERAL}, // neither: the window's
        {M_ZOOM, M_OUT, PANEL_GENERAL},
        {M_VIEW, 0, PANEL_VIEW},        // the menu itself
    };
    ASSERT_TRUE(activate(mainWidget()));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " / " << c.highlighted);
        ui::showHelp(0);
        ASSERT_TRUE(activate(mainWidget()));
        QMenu *menu = actionOf(c.menu)->menu();
        menu->popup(mainWidget()->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(waitFor([menu] { return QApplication::activePopupWidget() == menu; }));
        if (c.highlighted) menu->setActiveAction(actionOf(c.highlighted));
        QTest::keyClick(menu, Qt::Key_F1);
        EXPECT_EQ(shownPanel(), c.panel);
        EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; })) << "the menu made way for help";
    }
}

TEST_F(UiQt, TheHelpViewersButtonsIndexAndLinksLeadToPanels)
{
    QWidget *viewer = ui::qt::state().help->window;
    auto button = [viewer](const char *text) -> QAction * {
        for (QAction *a : viewer->findChild<QToolBar *>()->actions())
            if (a->text() == text) return a;
        return nullptr;
    };
    ui::showHelp(PANEL_GENERAL);
    // A link to another panel is followed.
    auto *browser = viewer->findChild<QTextBrowser *>();
    emit browser->anchorClicked(QUrl("panel:1010"));
    EXPECT_EQ(shownPanel(), PANEL_FILE);
    button("Back")->trigger();
    EXPECT_EQ(shownPanel(), PANEL_GENERAL);
    button("Using help")->trigger();
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::UsingHelpPage);
    button("Index")->trigger();
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::IndexPage);
    // A click on an entry shows its panel.
    auto *index = viewer->findChild<QListView *>();
    int gridRow = -1;
    for (int r = 0; r < index->model()->rowCount(); ++r)
        if (index->model()->index(r, 0).data().toString().startsWith("grid")) gridRow = r;
    ASSERT_GE(gridRow, 0);
    const QModelIndex at = index->model()->index(gridRow, 0);
    index->scrollTo(at);
    QTest::mouseClick(index->viewport(), Qt::LeftButton, {}, index->visualRect(at).center());
    EXPECT_EQ(shownPanel(), PANEL_GRID);
    button("Back")->trigger();
    EXPECT_EQ(shownPanel(), ui::qt::HelpViewer::IndexPage);
}

TEST_F(UiQt, TheCloseButtonOfTheMainWindowAsksTheProgram)
{
    mainWidget()->close();
    settle();
    EXPECT_EQ(demo::countOf("close"), 1);
    EXPECT_TRUE(mainWidget()->isVisible()) << "the program decides";
    // The demo quits: run() returns at once.
    ui::run();
}

TEST_F(UiQt, ADragBeyondThePictureGivesPositionsOutsideIt)
{
    const int h = ui::pictureHeight();
    const double ratio = ui::pixelRatio();
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(surface(), QPoint(-20, surface()->height() + 30));
    settle();
    const std::string outside = "pointer move 0 held 1 at " + std::to_string(int(-20 * ratio)) + "," +
                                std::to_string(h - 1 - int((surface()->height() + 30) * ratio)) + " wheel 0 mods 0";
    EXPECT_EQ(demo::countOf(outside), 1) << outside << "\n" << testing::PrintToString(heard());
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, surface()->height() + 30));
}
