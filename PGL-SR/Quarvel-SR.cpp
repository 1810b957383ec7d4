// QUARVEL-SR: start-up, the picture's events and the follow pass.
// Every change of the picture goes through one picture request; `paint`
// below is the only place that draws, with picturePaint from the program's
// settings in `app.view`.
#include "program.h"

#include "LoadBitmap.h"
#include "Quarvel-SR.h"
#include "actions.h"
#include "diagram_window.h"
#include "model.h"
#include "panel.h"
#include "presenter.h"
#include "resources.h"
#include "setvalues.h"

#include <cstdlib>
#include <string>

App app;
viewSettings &view = app.view;
double (&pos)[3] = app.view.pos;
double (&rotAxis)[3] = app.view.rotAxis;
double &angle = app.view.angle;

namespace {

const char *const programTitle = "Quarvel - SR";
// The animation's timer: one tick of the clock's rate every 100 ms.
constexpr unsigned clockTimer = 1;
constexpr unsigned clockTickMs = 100;
// A burst of changes (a drag, the wheel, a slider) is one Undo entry once
// it pauses this long.
constexpr unsigned burstTimer = 3;
constexpr unsigned burstPauseMs = 700;

[[noreturn]] void startFailed(const char *msg)
{
    ui::messageBox(msg);
    // A start-up that failed must not report success to whoever started us.
    std::exit(1);
}

// One tick is the clock's rate in local time, however long a picture takes.
void tick()
{
    view.localTime = view.localTime + view.timeRate;
    ViewChanged(ViewChange::Clock);
}

// The record that Undo or Redo gives, with what the model library and the
// context refuse of it (the action table's `takes`) kept as it is now.
void takeRestored(viewSettings v)
{
    for (const Action &a : actions()) {
        if (!a.takes) continue;
        int viewSettings::*f = a.kind == ActionKind::Choice ? a.field : a.flag;
        if (!f || v.*f == view.*f || (a.kind == ActionKind::Choice && v.*f != a.value)) continue;
        if (!a.takes(a.kind == ActionKind::Choice ? a.value : (v.*f ? 1 : 0))) v.*f = view.*f;
    }
    view = v;
    ViewChanged(ViewChange::History);
}

void undoFollowsHistory()
{
    ui::setGreyed(IDM_UNDO, !app.changes.history.canUndo());
    ui::setGreyed(IDM_REDO, !app.changes.history.canRedo());
}

// The animation timer runs while the record's clock is not frozen.
void clockFollowsView()
{
    const bool run = !view.frozen;
    if (run == app.shown.clockRunning) return;
    app.shown.clockRunning = run;
    if (run)
        ui::startTimer(clockTimer, clockTickMs, tick);
    else
        ui::stopTimer(clockTimer);
}

void titleFollowsView()
{
    const std::string title = TitleOfApp(app);
    if (title == app.shown.title) return;
    app.shown.title = title;
    ui::setTitle(title);
}

void paint()
{
    // Whatever asked for it, this picture shows every change so far.
    OnScreen &s = app.screen;
    s.pending = false;
    s.shown = view;
    picturePaint(&view);
    s.asked = view;
    // The time loop may have wound the clock back: no change of the user's.
    app.changes.settled = view;
}

void resized(int width, int height)
{
    app.screen.width = width;
    app.screen.height = height;
    pictureResize(width, height);
    // A move to a screen of another density comes as a size change too.
    pictureSetPixelRatio(ui::pixelRatio());
}

bool key(const ui::KeyPress &k)
{
    return ModelReadKey(k) || PresenterKey(k) || LessonKey(k) || ViewKey(k);
}

ui::MainWindow mainWindow()
{
    ui::MainWindow w;
    w.title = programTitle;
    w.menu = actionMenu();
    w.onCommand = RunCommand;
    w.onClose = [] { ui::quit(); };
    w.helpWindow = ID_QUARVEL;
    // At the first start a 4:3 picture in two thirds of the screen; later
    // where and as large as it was left.
    w.width = 640;
    w.height = 480;
    w.screenShare = 2.0 / 3.0;
    w.placeSetting = "window/place";
    w.picture.paint = paint;
    // The follow pass after every picture (the time loop may have wound
    // the clock back).
    w.picture.painted = [] { show(app); };
    w.picture.resized = resized;
    w.picture.pointer = ViewPointer;
    w.picture.key = key;
    // A file dropped on the picture is opened as a model.
    w.picture.dropped = [](const std::string &path) { OpenModelFile(path.c_str()); };
    return w;
}

} // namespace

void Complain(const std::string &text, ui::Box kind) { ui::messageBox(text, kind); }

void RequestPaint() { ui::requestPicture(); }

std::string TitleOfApp(const App &a)
{
    std::string title = programTitle;
    const viewSettings &v = a.view;
    if (v.object == VIEW_MODEL && v.model && v.modelName) title = std::string(v.modelName) + " - " + title;
    if (a.read.noted) title += " - reading " + a.read.path.substr(a.read.path.rfind('/') + 1) + " (Esc cancels)";
    return title;
}

// The followers read the program's one state, `app`, which is the one
// passed; each does nothing where it shows the record already.
void show(App &)
{
    LessonPaneLeavesPresenting();
    PresenterFollowsView();
    MenuFollowsView();
    ControlDialogsFollowView();
    SetValuesFollowView();
    RecordingsFollow();
    ControlPanelFollowsView();
    LessonPanelFollows();
    clockFollowsView();
    titleFollowsView();
    DiagramFollowView();
    undoFollowsHistory();
}

void EndBurst()
{
    ui::stopTimer(burstTimer);
    app.changes.history.endBurst();
    undoFollowsHistory();
}

void UndoView()
{
    if (auto v = app.changes.history.undo(view)) takeRestored(*v);
}

void RedoView()
{
    if (auto v = app.changes.history.redo(view)) takeRestored(*v);
}

void ViewChanged(ViewChange change)
{
    UserChanges &c = app.changes;
    if (change == ViewChange::Step || change == ViewChange::Burst) {
        if (change == ViewChange::Step) ui::stopTimer(burstTimer);
        c.history.changed(c.settled, view, change == ViewChange::Burst);
        if (change == ViewChange::Burst) ui::startTimer(burstTimer, burstPauseMs, EndBurst);
    }
    c.settled = view;
    // The scene takes the settings at once, whether or not a picture
    // follows (the time loop acts in the next picture either way).
    pictureApply(&view);
    show(app);
    OnScreen &s = app.screen;
    if (s.pending || viewShowsSame(&view, &s.asked)) return;
    s.pending = true;
    s.asked = view;
    RequestPaint();
}

int QuarvelMain(int argc, char **argv)
{
    // A second start-up in the same process starts from the same settings.
    app = App{};
    viewSettingsInit(&app.view);
    app.screen.shown = app.screen.asked = app.changes.settled = app.view;
    app.shown.title = programTitle;
    if (!ui::start(argc, argv, QuarvelApplication())) startFailed("Unable to open the display.");
    if (!ui::openMainWindow(mainWindow())) startFailed("Unable to create an OpenGL context.");
    app.screen.width = ui::pictureWidth();
    app.screen.height = ui::pictureHeight();

    HelpInit();
    RecentFilesFollow();

    // The textures belong to the renderer from here on; a file that can't
    // be read leaves its slot empty and the scene untextured there.
    void *objectImage = LoadBitmap(ui::findDataFile("object.tex").c_str());
    void *groundImage = LoadBitmap(ui::findDataFile("grass.tex").c_str());
    pictureInit(objectImage, groundImage, app.screen.width, app.screen.height);
    pictureSetPixelRatio(ui::pixelRatio());
    // The marks, the greyed items and the clock as the start settings have
    // them, and the first picture, now that the scene is set up.
    ViewChanged();
    app.screen.pending = true;
    RequestPaint();

    // QUARVEL-SR FILE.qsr starts from the scene; a bad one is told and the
    // start settings stay.
    if (argc >= 2 && argv[1][0] != '-') OpenSceneFile(argv[1]);
    // The first start without a file: a card of ways to begin, over the
    // start view.
    else if (ui::setting(welcomeSetting).empty()) ShowWelcome();

    ui::run();
    WelcomeAtEnd();

    pictureFree();
    modelClose();
    ui::finish();
    return 0;
}
