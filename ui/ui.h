/* ui: the program's own small interface to the desktop.
 *
 * One main window (a menu bar built from rows of items, a picture drawn with
 * OpenGL, panes docked beside it), dialogs made of rows of typed controls,
 * side windows that show a picture, and the desktop's services (message
 * boxes, the file dialog, the clipboard, timers, the help viewer, settings
 * kept between runs). Everything happens on one thread: the program sets
 * itself up, calls ui::run(), and from then on is called back: a menu
 * command, a picture to paint, a pointer moved, a control changed, a timer's
 * tick, a piece of work it queued with ui::later().
 *
 * There are no handles, message numbers or packed parameters: items and
 * controls are named by the program's own ids, events are callbacks with
 * typed arguments, and the things the program holds (Dialog, SideWindow,
 * Offscreen) are objects whose life the layer documents.
 *
 * Two back ends implement this header; the executable chooses by linking one:
 *   ui/qt    Qt 6 Widgets: the program as people use it.
 *   ui/null  a recording back end for the tests (ui/null/ui_test.h): no
 *            window system, the picture drawn by Mesa into a framebuffer of
 *            its own, a manual clock, the user's hand played by the test.
 * Only ui/qt includes Qt; this header includes no window system.
 *
 * Order of use:
 *   if (!ui::start(app)) fail("Unable to open the display.");
 *   ui::openMainWindow(window);            the GL context is current after it
 *   ... set up the scene (textures, GL state) ...
 *   ui::run();                             returns once ui::quit() was called
 *   ... free GL objects (the context is still current) ...
 *   ui::finish();
 *
 * Coordinates: pictures and pointer positions are in device pixels, from the
 * picture's lower-left corner with y up (as OpenGL counts them). Dialog
 * templates are in dialog units, from the dialog's lower-left corner, y up;
 * the back end lays them out (a unit is about a quarter of an average
 * character's width across and an eighth of a line's height up).
 * Texts are UTF-8 and always shown as plain text; a '~' in a label marks
 * its mnemonic, a '\t' separates a menu label from a shortcut hint.
 */
#ifndef QUARVEL_UI_H
#define QUARVEL_UI_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

/* ---- Keys and the pointer --------------------------------------------- */

/* A key that is not a character. Character keys arrive as Key::Character
   with their character. */
enum class Key {
    Character,
    Backspace, Tab, Enter, Escape, Space, PageUp, PageDown, End, Home,
    Left, Up, Right, Down, Insert, Delete, F1, F10, F11,
};
enum Modifier : unsigned { Shift = 1u, Ctrl = 2u, Alt = 4u };

struct KeyPress {
    Key key = Key::Character;
    char32_t character = 0; /* with Key::Character: the character as typed (Shift applied) */
    unsigned modifiers = 0; /* Modifier bits held */
    bool repeat = false;    /* the key is held down and repeating */
};

/* A menu item's shortcut: the key with the modifiers; a character
   shortcut's character is compared without case. */
struct Shortcut {
    Key key = Key::Character;
    char character = 0;     /* with Key::Character; 0 with no shortcut at all */
    unsigned modifiers = 0;
    bool none() const { return key == Key::Character && character == 0; }
};

enum Button : unsigned { LeftButton = 1u, RightButton = 2u, MiddleButton = 4u };

struct Pointer {
    enum Kind { Press, Release, Move, Wheel } kind = Move;
    int x = 0, y = 0;       /* device pixels from the lower-left corner, y up; outside
                               the picture while a drag goes on */
    unsigned button = 0;    /* Press, Release: the Button pressed or released */
    unsigned buttons = 0;   /* the Buttons held once this press or release is done */
    unsigned modifiers = 0; /* Modifier bits held */
    int wheel = 0;          /* Wheel: eighths of a degree, 120 a notch, positive away from the user */
};

/* ---- The main window ---------------------------------------------------- */

enum class ItemKind {
    Submenu,   /* a menu in the bar (parent 0) or inside another */
    Command,   /* chosen: onCommand(id) */
    Check,     /* shows a check mark the program sets; chosen: onCommand(id) */
    Radio,     /* one of a group (items of one parent with the same group number):
                  shows the group's mark the program sets; chosen: onCommand(id) */
    Separator,
};
/* One item of the menu bar, in order of appearance. */
struct MenuItem {
    unsigned id = 0;        /* the program's id (0 for a separator) */
    unsigned parent = 0;    /* the submenu it lies in, 0 for the bar */
    ItemKind kind = ItemKind::Command;
    std::string label;
    Shortcut shortcut;      /* works wherever the main window's keys go: the
                               window, its panes, its dialogs and side windows */
    int group = 0;          /* Radio: its group within the parent */
    unsigned helpPanel = 0; /* F1 while the item is highlighted; 0: the window's panel */
};

/* What the main window's picture tells the program. Every callback may be
   empty. The GL context is current during each of them. */
struct PictureEvents {
    std::function<void()> paint;               /* draw the whole picture now; it is shown when this returns */
    std::function<void()> painted;             /* after a picture is shown */
    std::function<void(int width, int height)> resized; /* device pixels; also after a move to a screen
                                                           of another density (see pixelRatio) */
    std::function<bool(const Pointer &)> pointer; /* false: not taken */
    std::function<bool(const KeyPress &)> key; /* keys of the main window that no shortcut took */
    std::function<void(const std::string &path)> dropped; /* one local file dropped on the picture */
};

struct MainWindow {
    std::string title;
    std::vector<MenuItem> menu;
    std::function<void(unsigned id)> onCommand; /* a menu item or its shortcut chosen */
    std::function<void()> onClose;              /* the window's close button; ui::quit() ends the program */
    PictureEvents picture;
    unsigned helpWindow = 0; /* id of the main window in the help tables */
    int width = 0, height = 0; /* wanted size of the picture in logical pixels; 0: the back end's */
    double screenShare = 0;    /* with width and height: the picture as large as fits in this share of the
                                  screen's width and of its height, width:height kept; 0: as given */
    std::string placeSetting;  /* the setting (see setting()) that keeps the window's place and size
                                  between runs, in the back end's own form: read when the window opens,
                                  written at finish() (not while full screen); "": none */
};

/* What the program is, for the desktop. */
struct Application {
    std::string name;         /* as people read it: window titles, message boxes */
    std::string desktopEntry; /* base name of the desktop entry the desktop matches windows to */
    std::string organisation; /* where settings are kept */
    std::string dataFolder;   /* searched by findDataFile, relative to the executable's folder */
    std::vector<std::vector<unsigned char>> iconPngs; /* the icon, one PNG file's bytes per size */
};

/* False when no display can be opened. argc/argv: the back end takes its
   own options (Qt's) out of them. */
bool start(int &argc, char **argv, const Application &app);
/* Builds and shows the main window; false when it or its OpenGL context
   cannot be made. The context is current from here on. */
bool openMainWindow(const MainWindow &window);
/* Handles events until quit(); then returns. */
void run();
/* Ends run() once the event being handled is done. */
void quit();
/* Closes every window; after run() returned. */
void finish();

/* Work to do after the event being handled, in order, on this thread. */
void later(std::function<void()> work);

void setTitle(const std::string &title);
/* A short notice after the title ("TITLE — NOTICE") for `ms`, then the
   title again: how a quiet action (a copy) says that it worked. */
void showTitleNotice(const std::string &notice, unsigned ms);
/* The menu items' marks and greying; an unknown id reads unmarked and
   enabled. Setting what is shown already changes nothing. */
void setMarked(unsigned id, bool on);
bool marked(unsigned id);
void setGreyed(unsigned id, bool greyed);
bool greyed(unsigned id);
/* Another label for a menu item (its shortcut hint stays). */
void setLabel(unsigned id, const std::string &label);
/* The items of the submenu `submenu` from now on, in order, in place of
   those it had (a list that changes: files opened last). Commands and
   separators only, without shortcuts; each item's parent is taken to be
   `submenu`; chosen: onCommand(id). An unknown submenu changes nothing. */
void setSubmenuItems(unsigned submenu, const std::vector<MenuItem> &items);

/* The whole menu bar as one context menu at the pointer, its menus as
   submenus (shown also while full screen hides the bar); returns at once,
   a choice comes as onCommand. */
void popUpMenu();

/* One more picture: each request gives one call of `paint`, in order with
   the work queued by later() (requests are never merged). */
void requestPicture();
/* The picture's size in device pixels and device pixels per logical pixel. */
int pictureWidth();
int pictureHeight();
double pixelRatio();
/* The picture last drawn, as drawn into the back buffer before it was
   shown: RGBA bytes, rows from the top (width * height * 4). Only in
   `paint` or `painted`, or from the program's own code while the context
   is current. */
bool readPicture(unsigned char *rgba);
/* Makes the picture's GL context current (outside the callbacks). */
void makeCurrent();

/* Full screen for the main window: the whole screen without the menu bar
   (the shortcuts still work); off, back where and as it was. */
void setFullScreen(bool on);
bool fullScreen();
/* While `id` is not 0, Escape in a dialog or a pane of the program is the
   command `id` (onCommand) and closes nothing; the picture's Escape still
   comes to its key callback. 0: Escape closes dialogs and panes again. */
void setEscapeCommand(unsigned id);
/* Hides the dialogs, panes and side windows that are shown, or shows again
   those this call hid; returns how many. */
int showOwnedWindows(bool show);
/* The pointer over the picture goes after `idleMs` without a move and comes
   back at its next move; 0 shows it for good. */
void hidePointerWhenIdle(unsigned idleMs);
bool pointerHidden();

/* ---- Dialogs: rows of typed controls ------------------------------------ */

enum class ControlKind {
    DefaultButton, /* push button pressed by Enter too: onClicked */
    Button,        /* push button: onClicked */
    Check,         /* check box; toggles itself: onClicked (value 0/1 already new) */
    Radio,         /* radio button, one of the radios in a row (a new group at `group`);
                      checks itself: onClicked (value 1) */
    Text,          /* one line of static text */
    TextCentred,   /* static text centred both ways */
    Paragraph,     /* static text of several lines, wrapped at words */
    Icon,          /* the program's icon */
    HSlider,       /* `data` positions, 0 at the left: onChanged */
    VSlider,       /* `data` positions, 0 at the bottom: onChanged */
    Dial,          /* circular dial, whole circle, range by setRange: onChanged */
    Number,        /* whole number with up and down arrows, 0..`data` until setRange: onChanged */
    Field,         /* one line of text, at most `data` characters (0: 32): onChanged */
};
struct Control {
    ControlKind kind;
    unsigned id;
    const char *text;  /* nullptr: none */
    int x, y, cx, cy;  /* dialog units */
    unsigned data;     /* see the kinds; for a button: up to two Keys that press it while its
                          dialog is active, as (unsigned(key1) | unsigned(key2) << 8), 0: none */
    bool group;        /* starts a new group of radio buttons */
};
struct DialogTemplate {
    unsigned id;        /* the dialog's id in the help tables */
    const char *title;
    int x, y, cx, cy;   /* dialog units; x, y from the main window's lower-left corner */
    const Control *controls;
    std::size_t count;  /* in tab order */
};

class Dialog;
struct DialogEvents {
    std::function<void(Dialog &)> opened;                 /* the controls exist; before it shows */
    std::function<void(Dialog &, unsigned id)> clicked;   /* a button, check box or radio */
    std::function<void(Dialog &, unsigned id)> changed;   /* a slider, dial, number or field, by the user */
    std::function<void(Dialog &)> closed;                 /* it is going: the object dies after this */
};

/* Where a modeless dialog lives. */
enum class Place { Floating, DockRight, DockBottom };

/* An open dialog. The layer owns it: it lives until it is closed (by close(),
   its close button or Escape, or its owner going), and `closed` is the last
   thing it hears. Values set by the program notify nobody. */
class Dialog {
public:
    virtual ~Dialog() = default;
    virtual unsigned id() const = 0;
    /* Slider position, dial value, number, check (0/1) or radio (0/1). */
    virtual int value(unsigned control) const = 0;
    virtual void setValue(unsigned control, int value) = 0;
    virtual void setRange(unsigned control, int low, int high) = 0; /* dial, number */
    /* A field's text, or any control's label. */
    virtual std::string text(unsigned control) const = 0;
    virtual void setText(unsigned control, const std::string &text) = 0;
    virtual void setEnabled(unsigned control, bool enabled) = 0;
    virtual bool enabled(unsigned control) const = 0;
    virtual void setTitle(const std::string &title) = 0;
    /* The size of its texts: a line's height in device pixels, the controls
       and the dialog growing or shrinking with it; 0: the desktop's own. */
    virtual void setTextSize(int pixels) = 0;
    virtual bool shown() const = 0;
    virtual void raise() = 0;
    /* Closes it: a modal dialog's runDialog returns `result`. Closing in a
       callback is fine; the object goes after the callback. */
    virtual void close(int result = 0) = 0;
};

/* A modeless dialog, shown at once; null when the template has no controls.
   Every call makes a new one. A floating dialog stays above the main window;
   a new one that would cover another of the same template exactly is moved
   by a title bar's height. A docked one is a pane of the main window. */
Dialog *openDialog(const DialogTemplate &dialog, DialogEvents events, Place place = Place::Floating);
/* A modal dialog: returns the result given to close() (0 for the close
   button or Escape). */
int runDialog(const DialogTemplate &dialog, DialogEvents events);

/* ---- Side windows -------------------------------------------------------- */

struct SideEvents {
    std::function<void(int width, int height)> resized; /* device pixels to draw at */
    std::function<bool(const Pointer &)> pointer;
    std::function<void()> closed; /* the close button: the window is hidden, not gone */
};
/* A top-level window beside the main window showing a picture the program
   draws. Lives until finish(); F1 in it shows the help table's panel of
   `helpWindow`; the menu's shortcuts work in it. */
class SideWindow {
public:
    virtual ~SideWindow() = default;
    virtual void show(bool on) = 0; /* shows and raises it, or hides it */
    virtual bool shown() const = 0;
    /* RGBA, rows from the top, drawn at the top-left corner. */
    virtual void setPicture(int width, int height, const unsigned char *rgba) = 0;
};
/* Created hidden. */
SideWindow *openSideWindow(unsigned helpWindow, const std::string &title, int width, int height, SideEvents events);

/* ---- Pictures off screen -------------------------------------------------- */

/* A framebuffer of its own in the picture's GL context (8 bits a channel, a
   depth buffer as the window's): while it lives, drawing goes into it; when
   it goes, drawing goes to the window again (set the viewport back). */
class Offscreen {
public:
    Offscreen(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen &) = delete;
    Offscreen &operator=(const Offscreen &) = delete;
    bool ready() const;                    /* false: the context cannot make one that large */
    bool read(unsigned char *rgba) const;  /* RGBA rows from the top */
    struct Impl;
private:
    std::unique_ptr<Impl> impl;
};

/* ---- The desktop's services ----------------------------------------------- */

enum class Box { Error, Warning, Information };
/* A box over the main window titled with the program's name; returns when
   it is closed. Without a display, the text goes to standard error. */
void messageBox(const std::string &text, Box kind = Box::Error);

struct FileQuestion {
    bool save = false;         /* a name to save under (asks before replacing); false: a file to open */
    std::string title;
    std::string type;          /* the one type offered, as "PNG picture (*.png)"; "": any file */
    std::string defaultSuffix; /* added to a name typed without one ("png"); "": none */
    std::string start;         /* folder and/or name to start from; a name alone: in the pictures
                                  folder, else home; "": the back end's */
};
/* Modal; queued work goes on meanwhile. The file chosen, or "" when
   cancelled. */
std::string chooseFile(const FileQuestion &question);

bool copyText(const std::string &text);
/* RGBA (the fourth byte unused), rows from the top. */
bool copyPicture(int width, int height, const unsigned char *rgba);

/* Timer `id`: `tick` every `ms`, at most one tick pending; starting a
   running id again restarts it. */
void startTimer(unsigned id, unsigned ms, std::function<void()> tick);
void stopTimer(unsigned id);

/* A data file by name: the current folder first, then the program's data
   folder. A path where something exists, or `name` unchanged. */
std::string findDataFile(const std::string &name);
/* The folder of the running executable. */
std::string executableFolder();
/* The user's documents folder as the desktop names it, when it exists;
   else the home folder ("" when neither is known). No '/' at the end. */
std::string documentsFolder();

/* Values kept between runs (Qt's settings, per user); "" for a key never set. */
std::string setting(const std::string &key);
void setSetting(const std::string &key, const std::string &value);

/* ---- Help -------------------------------------------------------------- */

/* Which panel F1 shows: per window (the main window's, a dialog template's,
   a side window's id) a panel per control or item, and the window's own. */
struct HelpItem {
    unsigned item;
    unsigned panel;
};
struct HelpWindow {
    unsigned window;
    std::vector<HelpItem> items;
    unsigned panel; /* for the window itself and anything without its own */
};
/* The help viewer titled `title` showing the panels of the help library
   `library` (found with findDataFile). A library that cannot be read still
   gives a viewer saying so, and one line on standard error. */
void setHelp(const std::string &title, const std::string &library, std::vector<HelpWindow> windows);
void showHelp(unsigned panel); /* 0: help on using help */
void showHelpIndex();

} // namespace ui

#endif /* QUARVEL_UI_H */
