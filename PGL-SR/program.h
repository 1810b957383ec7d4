// The program's one state and the entry points its parts share: the
// start-up and the picture (Quarvel-SR.cpp), the commands (commands.cpp),
// the dialogs (dialogs.cpp, pictures.cpp, record/, setvalues/, panel/,
// lessons.cpp), the model and scene files (models.cpp, scenes.cpp).
//
// The state is one record, `app`: the view record that scenes save, and
// beside it what belongs to the window and the room (the picture on screen,
// presenting, the pointer's drag, the dialogs open, the model being read,
// the lesson's place, the choices the dialogs keep for next time). Every
// command, dialog, tick and input edits the record and calls ViewChanged;
// ViewChanged and every picture end in show(app), the one follow pass that
// makes every follower (menu marks and greying, open dialogs, the panel,
// the clock's timer, the title, presenter mode, the diagram) show the
// record. Nothing else sets a follower, and no follower is read back.
#pragma once

#include "diagram.h"
#include "history.h"
#include "lesson.h"
#include "offscreen.h"
#include "picture.h"
#include "ui.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Scene;      // scene/scene_file.h
struct Recording;  // record/RecordVideo.cpp: a clip being drawn

// The picture as the window shows it.
struct OnScreen {
    int width = 0, height = 0; // the picture's size in device pixels (from each resize)
    viewSettings shown{};      // the settings of the picture on screen (taken at each paint)
    viewSettings asked{};      // the record as the picture drawn or asked for last shows it
    bool pending = false;      // a picture asked for by ViewChanged is not drawn yet
};

// What the followers show now, so that a follow pass changes only what differs.
struct Shown {
    bool clockRunning = false; // the animation timer runs
    std::string title;         // the main window's title
    bool presented = false;    // the window is in presenter mode
    bool dialogsHidden = false; // the dialogs and side windows are out of the way
};

// The room: presenting and the pointer's drag over the picture.
struct Room {
    bool dialogsHidden = false; // while presenting, the dialogs are out of the way (F10 toggles)
    int lastX = 0, lastY = 0;   // where the pointer was at the drag's last event
};

// A control dialog open now, with its own working values.
struct ControlDialog {
    ui::Dialog *dialog = nullptr;
    unsigned kind = 0;           // its template: DLG_TRANSLATE, DLG_ROTATE, DLG_TIME, DLG_SPEED, DLG_SETVALUES
    double scale = 1.0;          // Translate, Time: the buttons' step, 1 or 10
    std::vector<std::string> shown; // Set Values: the text each field showed last (any other was typed)
    bool showAll = true;         // Set Values: the next pass shows every field, typed ones too
};

// The spacetime diagram's window.
struct DiagramState {
    ui::SideWindow *window = nullptr; // made at the first Graphics > Spacetime Diagram
    int width = 720, height = 520;    // device pixels to draw at
    diagramDrawing drawing{};         // the drawing on show, for the ct under the pointer
    viewSettings drawnFor{};          // the settings it was drawn for
    bool drawn = false;               // `drawing` shows `drawnFor` at the window's size
    bool dragging = false;            // the left button sets the time: the axes hold still
};

// The windows the program holds open.
struct Windows {
    std::vector<ControlDialog> controls;  // Translate, Rotate, Time, Speed, Set Values: as many as opened
    ui::Dialog *panel = nullptr;          // the control panel, one at most
    ui::Dialog *lesson = nullptr;         // the lesson panel, one at most
    ui::Place lessonPlace = ui::Place::Floating; // where it is: a pane below the picture while presenting
    int lessonTextSize = 0;               // its words' line in device pixels, 0: the desktop's
    bool lessonMoving = false;            // it is to open again in its other place
    DiagramState diagram;
    std::map<ui::Dialog *, std::shared_ptr<Recording>> recordings; // by progress dialog
    unsigned recordingsStarted = 0;       // numbers the recordings' timers
};

// The model files: the one open and the one being read.
struct ModelRead {
    int opened = 0;          // models opened so far: the record's model number
    std::string file;        // the file of the model open ("" none)
    std::string lastFolder;  // of the model opened last: the next file dialog starts there
    std::string path;        // the file being read, "" when no read goes on
    unsigned ticks = 0;      // of its timer since that read began
    bool noted = false;      // the read took long enough for the title to say so
    std::function<void(int result)> then; // what follows the read under way
};

// The lessons and the place in them.
struct LessonPlace {
    std::vector<Lesson> lessons;
    std::size_t lesson = 0, step = 0;
    bool shown = false;      // the step's scene is set and its explanation given
};

// What the file dialogs and picture dialogs offer next time.
struct Choices {
    // Save Picture: the size and the content; Copy Picture copies the content chosen last.
    bool pictureAsShown = true;
    int pictureWidth = 1920, pictureHeight = 1080;
    offscreen::Shows pictureShows = offscreen::Shows::Picture;
    std::string pictureFile = "Quarvel-SR.png";
    // Record Video: at the start one loop of the scene's time at the
    // animation's own rate, as shown, in MP4.
    bool videoByTime = true;
    int videoTime = 100, videoPictures = 100, videoRate = 10;
    bool videoAsShown = true;
    int videoWidth = 1280, videoHeight = 720;
    bool videoMp4 = true;
    offscreen::Shows videoShows = offscreen::Shows::Picture;
    std::string videoFile = "Quarvel-SR.mp4";
    // Scene files: the folder opened or saved last, and the one saved to last.
    std::string sceneFolder;
    std::string sceneSaveFolder;
};

// Undo and Redo: the user's changes of the record, and the record as the
// last change or tick left it (what the next change started from).
struct UserChanges {
    ViewHistory history;
    viewSettings settled{};
};

struct App {
    viewSettings view{};  // everything the next picture shows: the record scenes save
    UserChanges changes;
    OnScreen screen;
    Shown shown;
    Room room;
    Windows windows;
    ModelRead read;
    LessonPlace lessons;
    Choices choices;
};

// The program's state; QuarvelMain starts it afresh.
extern App app;
// The view values by their own names: fields of `app.view`.
extern viewSettings &view;
extern double (&pos)[3];     // scene translation, through the library's model matrix
extern double (&rotAxis)[3]; // axis of the view rotation; only its direction matters
extern double &angle;        // view rotation in degrees, on OpenGL's modelview matrix

// The body of main(): start-up, the event loop, orderly shutdown (returns 0).
// A start-up failure shows its box and exits the process with status 1.
int QuarvelMain(int argc, char **argv);
// What went wrong, in a box over the main window titled with the program's
// name (the warning box for input the user can correct); plain text.
void Complain(const std::string &text, ui::Box kind = ui::Box::Error);
// The help viewer and which panel F1 shows where (help.cpp).
void HelpInit();

// Carries out the menu or shortcut command `id`; unknown ids do nothing.
void RunCommand(unsigned id);
// Asks for one more picture.
void RequestPaint();
// After any change of the record (every command, dialog and input edits
// only the record, then calls this): the scene takes the settings, the
// follow pass shows the record, and one picture follows when the record
// shows something else than the picture drawn or asked for last (one for a
// burst of changes, not one each). `change` says what changed it for Undo:
// a step of the user's, a step of a burst (a drag, the wheel, a held key, a
// slider: one entry till it ends or pauses), the clock (no entry), or Undo
// and Redo themselves.
enum class ViewChange { Step, Burst, Clock, History };
void ViewChanged(ViewChange change = ViewChange::Step);
// Edit > Undo and Redo (Quarvel-SR.cpp): the record before the last change,
// or after the last one undone; nothing when there is none.
void UndoView();
void RedoView();
// A burst of changes going on ends here (a drag let go, a new key).
void EndBurst();
// The one follow pass: every follower shows the record as it is now. After
// every change and after every picture (the time loop may have wound the
// clock back).
void show(App &app);
// The followers, each part of show(app).
void MenuFollowsView();          // commands.cpp: marks and greyed items
void ControlDialogsFollowView(); // dialogs.cpp: every open Speed, Rotation and Time Control
void SetValuesFollowView();      // setvalues/: the fields the user has not edited (all after open and Apply)
void RecordingsFollow();         // record/: each progress dialog's count
void ControlPanelFollowsView();  // panel/
void PresenterFollowsView();     // presenter/
void DiagramFollowView();        // diagramwindow/
void LessonPanelFollows();       // lessons.cpp: where the lessons are, the step's text
// Before presenter mode's follower: presenting over, the lesson's caption
// pane becomes a dialog again before the window is put back (which the
// pane would hold at its size).
void LessonPaneLeavesPresenting();
// The title as the record and the read under way have it: "Quarvel - SR",
// the model's name before it while the model is shown, and after it what
// goes on ("reading x.obj (Esc cancels)").
std::string TitleOfApp(const App &app);

// The mouse and the keys in the picture (navigation.cpp): changes of the
// view; false for an event it does not take.
bool ViewPointer(const ui::Pointer &p);
bool ViewKey(const ui::KeyPress &k);
// The picture's keys and the mouse's hand, for the key sheet: the name of
// each and what it does, in the order ViewKey takes them.
struct PictureKey {
    std::string name, does;
};
std::vector<PictureKey> PictureKeys();
// Help > Keys, and ? in the picture (keys.cpp): every menu shortcut from the
// action table and every key of the picture, in a dialog; one at a time.
void OpenKeySheet();
// The sheet's rows: each key's name and what it does, the menus' first.
std::vector<PictureKey> KeySheet();
// Ctrl and a click at (x, y) of the picture, from its top left in pixels:
// the point there becomes the record's probe (a click on nothing clears it).
void ProbeAt(int x, int yFromTop);

// The File menu's pictures (pictures.cpp): the picture on screen, or one of
// its scene at another size, to a PNG file or to the clipboard.
void SavePicture();
void CopyPicture();

// A model file as the object (models.cpp). OpenModel asks for a file with
// the file dialog; OpenModelFile opens `path` (chosen there or dropped on
// the window): on success the record's model is the new one and it is the
// object ("Model" enabled and marked, its name in the title), and one
// picture follows; on failure a message box names the file and the reason
// and nothing changes.
// The file is read without blocking the window: a file read within a
// quarter of a second is shown at once; a longer read goes on while the
// window lives (the clock runs, pictures are drawn), the title says so after
// a second, and Escape cancels it (nothing changes).
void OpenModel();
void OpenModelFile(const char *path);
// The same read for a scene that names a model: `then` follows it with 1
// (the model is open and noted in the record), 0 (modelLastError() says
// why) or -1 (cancelled, by Escape or by another read); nothing else is
// changed or said.
void ReadModelThen(const char *path, std::function<void(int result)> then);
// Escape while a model is read: true when it took the key.
bool ModelReadKey(const ui::KeyPress &k);
// A detail or a placement for the model open (any time, shown or not): true
// when the model library takes it, or no model is open; otherwise the
// library's reason is shown and the caller keeps the setting it had.
bool ModelTakesDetail(int detail);
bool ModelTakesRealSize(bool on);
// A drawing of the Drawing submenu (drawing.cpp): true where the context
// can draw so; otherwise a message box says in one line why not, and the
// caller keeps the drawing it had.
bool DrawingTakes(int drawing);
// A motion of the Motion submenu (motion.cpp): true where the object can
// make it with the record's settings; otherwise a message box says why not,
// and the caller keeps the motion it had.
bool MotionTakes(int motion);
// Every speed the user sets (motion.cpp): the record takes it where the
// motion can be drawn at it (viewSetSpeed), else the fastest whole
// hundredth that can be, and a warning box says why; then ViewChanged.
void SetSpeed(double speed, ViewChange change = ViewChange::Step);
// What the Speed Control and the Control Panel show beside the speed:
// "γ = 1.667   D ahead 3.00, behind 0.33" (viewSpeedFactors).
std::string SpeedFactorsText(double speed);

// The open model's file, "" while none is open (models.cpp). NoteModelOpened
// puts the model just opened from `path` into the record (a new number, its
// name) and starts the next Open Model... in its folder.
const char *CurrentModelFile();
void NoteModelOpened(const char *path);

// Scene files (scenes.cpp). OpenScene asks for a .qsr file with the file
// dialog; OpenSceneFile opens `path` (chosen there, given on the command
// line, a lesson's step): on success the whole view is the scene's, the
// menu's marks and the open control dialogs show it and one picture
// follows; a bad file, or a model that cannot be read, gets one message box
// and changes nothing. Unknown fields get one warning box. A scene's model
// is read as File > Open Model reads one (the window stays live, Escape
// cancels, and the view changes only when it is read). ShowScene does the
// same with a scene already read from `path` (a lesson's step), and calls
// `shown` once the view is the scene's. SaveScene writes
// the view to a file chosen with the file dialog; CopyRenderCommand puts the
// quarvel-render command line of the picture on screen on the clipboard.
void OpenScene();
// File > Open Recent (recent.cpp): the files opened last, newest first,
// kept between runs. NoteRecentFile puts a file just opened first;
// RecentFilesFollow makes the submenu show the list (greyed when empty);
// OpenRecentFile opens the list's `index`th file as a scene (.qsr) or a
// model.
std::vector<std::string> RecentFiles();
void NoteRecentFile(const std::string &path);
void RecentFilesFollow();
void OpenRecentFile(std::size_t index);
bool OpenSceneFile(const char *path);
bool ShowScene(const Scene &scene, const std::string &path, std::function<void()> shown = nullptr);
void SaveScene();
void CopyRenderCommand();

// Help > Lessons (lessons.cpp): the lesson panel, opened once; its steps go
// Back, Show (the step's scene, and the explanation), Next.
// The place is kept between runs and opening again goes on from it.
void OpenLessons();
// Help > Lesson Contents (and the panel's Contents): the lessons and their
// steps in a list; choosing a step goes there (the panel opened first).
void OpenLessonContents();
// While presenting with the lesson panel open, the panel's keys over the
// picture step the lesson: true when it took the key.
bool LessonKey(const ui::KeyPress &k);

// The control dialogs (dialogs.cpp): a new modeless one each time.
void OpenControlDialog(unsigned dialog);
// The first start's welcome card over the picture (welcome.cpp): a lesson,
// the lattice passing at 0.5 c, or the help's first look. Closed in any way
// it never comes again (the setting `welcomeSetting`).
extern const char *const welcomeSetting;
void ShowWelcome();
// The program ends: a card still open was not dismissed and comes again.
void WelcomeAtEnd();
// Help > Product information, modal.
void ShowProductInfo();
