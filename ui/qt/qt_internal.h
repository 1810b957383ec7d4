// Shared inside ui/qt only: the one record of the Qt back end's state and
// the calls its files make on each other. Nothing outside ui/qt includes it
// (the back end's own tests may, to look at the widgets).
#pragma once

#include "ui.h"

#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QActionGroup;
class QEventLoop;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QOpenGLContext;
class QWheelEvent;
class QWindow;

namespace ui::qt {

class QtDialog;
class QtSideWindow;
class HelpViewer;

// One row of the menu as built: the program's row, its action and its marks.
struct BuiltItem {
    MenuItem row;
    QAction *action = nullptr;  // the submenu's menuAction for a submenu
    QMenu *submenu = nullptr;   // for a submenu
    QActionGroup *group = nullptr; // for a radio
    QString hint;               // the shortcut hint after '\t' in the label
    bool marked = false;        // as the program set it; Qt's own toggles are undone
    bool greyed = false;
};

// Which panel F1 shows in one window of the help tables.
struct HelpTable {
    std::unordered_map<unsigned, unsigned> items; // item or control id -> panel
    unsigned panel = 0;                           // the window's own
};

// What a top-level widget (or a pane) of the back end is, for F1 and the
// shortcuts: found from the widget by one hash look-up.
struct Owner {
    enum Kind { Main, Dialog, Side } kind = Main;
    QtDialog *dialog = nullptr;
    QtSideWindow *side = nullptr;
};

struct State {
    Application app;
    bool started = false;
    QEventLoop *loop = nullptr; // run()'s
    bool quitAsked = false;

    // The main window and its picture.
    MainWindow window;                // as the program opened it
    QPointer<QMainWindow> frame;
    QPointer<QWindow> surface;        // the native OpenGL window of the picture
    QPointer<QWidget> container;      // the surface's place in the main window
    QOpenGLContext *context = nullptr;
    int width = 0, height = 0;        // the picture in device pixels, as last told
    bool invalid = false;             // exposed or resized: a picture of the layer's own is queued
    QString title;                    // as the program set it last
    unsigned notices = 0;             // serial of the last title notice
    bool noticeUp = false;
    bool fullScreen = false;          // and where and how the window was before
    QRect normalGeometry;
    Qt::WindowStates normalState;
    QPointer<QObject> pointerHider;
    unsigned escapeCommand = 0;       // Escape in a dialog or pane is this command, 0: closes it

    // The menu.
    std::unordered_map<unsigned, BuiltItem> items;
    std::vector<QAction *> shortcutActions; // the items with a shortcut: added to every window of ours

    // Work queued by later() and requestPicture(), in order.
    std::deque<std::function<void()>> queue;
    QPointer<QObject> pump;

    // Dialogs: owned here until their widget goes; looked up by widget.
    std::unordered_map<QtDialog *, std::unique_ptr<QtDialog>> dialogs;
    std::unordered_map<const QWidget *, Owner> owners;
    std::unordered_map<unsigned, std::vector<QtDialog *>> dialogsOfTemplate;
    std::vector<std::unique_ptr<QtSideWindow>> sides;

    // Help.
    std::unique_ptr<HelpViewer> help;
    std::unordered_map<unsigned, HelpTable> helpTables;
};
State &state();
bool haveApp();

// ---- the queue (qt_app.cpp)
void enqueue(std::function<void()> work);

// ---- keys and the pointer (qt_input.cpp)
// The Qt key of a key, 0 for Key::Character.
int qtKeyOf(Key key);
QKeySequence sequenceOf(const Shortcut &s);
unsigned modifiersOf(Qt::KeyboardModifiers m);
unsigned buttonsOf(Qt::MouseButtons b);
// A key press as the program hears it; false for a modifier alone or a key
// without a name here.
bool keyPressOf(const QKeyEvent *e, KeyPress *out);
// A press, release or move in a widget or window of `dpr` and device
// height `height`, from the lower-left corner, y up; false for other buttons.
bool pointerOf(const QMouseEvent *e, double dpr, int height, Pointer *out);
bool wheelOf(const QWheelEvent *e, double dpr, int height, Pointer *out);

// ---- the main window (qt_window.cpp)
void showTitle();
// The main window's shortcuts in window `w` too (a dialog, a side window).
void shareShortcuts(QWidget *w);
void destroyMainWindow();
// The main window's place and size into its place setting, if it has one.
void keepMainWindowPlace();

// ---- the menu (qt_menu.cpp)
void buildMenu(QMainWindow *mw, const std::vector<MenuItem> &rows);
// Qt's label for a row's label: '~' marks the mnemonic, '\t' the hint.
QString menuLabel(const std::string &label, QString *hint);
// The item of an action of the menu, or null.
const BuiltItem *itemOf(const QAction *a);

// ---- the picture (qt_picture.cpp)
bool createContext();
void keepCurrent();
// One picture: paint, shown, painted.
void paintPicture();
// Tells the program the picture's size in device pixels when it changed.
void followSize();
void destroyContext();

// ---- dialogs (qt_dialog.cpp)
void closeAllDialogs();
int showOwnedDialogs(bool show);
// The dialog whose window or pane holds `w`, or null.
QtDialog *dialogOf(const QWidget *w);
// The template id of a dialog and the id of the control holding `w` (0: none).
unsigned dialogTemplateId(const QtDialog *d);
unsigned controlOfWidget(const QtDialog *d, const QWidget *w);
// The program's icon, from Application::iconPngs.
QIcon programIcon();

// ---- side windows (qt_side.cpp)
unsigned sideHelpWindow(const QtSideWindow *s);
int showOwnedSides(bool show);
void destroySides();

// ---- timers (qt_services.cpp)
void stopAllTimers();

// ---- help (qt_help.cpp)
void installHelpKey();
void destroyHelp();

} // namespace ui::qt
