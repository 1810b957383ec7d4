// The menu and accelerator commands. The menu's check marks are the only
// record of each option's state: a command reads its mark, acts, and sets
// or clears marks. What each command does is the table below.
#include "program.h"

#include "Quarvel-SR.h"
#include "setvalues.h"
#include "tarv.h"
#include "navigate.h"
#include "record.h"

#include <iterator>

namespace {

enum class Kind {
    Toggle,      // mark clear: `set` then mark; mark set: `clear` then unmark
    Choice,      // one of a group: nothing if marked, else `set` and move the mark
    Dialog,      // a new modeless control dialog, one more per selection
    Modal,       // the product information, until dismissed
    Help,        // a request to the help instance
    Action,      // `set` alone: a picture, the camera or the time reset, quitting
};

struct Group {
    const unsigned *ids; // in id order
    unsigned count;
};

const unsigned frameIds[] = {IDM_FRAME_WORLD, IDM_FRAME_OBJECT};
const unsigned objectIds[] = {IDM_LATTICE, IDM_SPHERE, IDM_MODEL};
const unsigned detailIds[] = {IDM_VERY_HIGH, IDM_HIGH, IDM_MEDIUM, IDM_LOW, IDM_VERY_LOW};
const Group frameGroup = {frameIds, unsigned(std::size(frameIds))};
const Group objectGroup = {objectIds, unsigned(std::size(objectIds))};
const Group detailGroup = {detailIds, unsigned(std::size(detailIds))};

// The frame at rest is drawn at speed zero and the other at the speed; the
// negation keeps the relative motion in the same sense after the swap.
void restWorld(int)
{
    view.restFrame = VIEW_WORLD_AT_REST;
    view.speed = -view.speed;
}
void restObject(int)
{
    view.restFrame = VIEW_OBJECT_AT_REST;
    view.speed = -view.speed;
}
void showObject(int object) { view.object = object; }
void setDetail(int detail) { view.detail = detail; }
void setDoppler(int flag) { view.narrowDoppler = flag; }
void setFog(int on) { view.fog = on; }
void setTexture(int on) { view.texture = on; }
void stopTimer(int) { wsStopTimer(hab, hwndClient, 1); }
void startTimer(int) { wsStartTimer(hab, hwndClient, 1, 100); }
void setLoop(int on) { view.loop = on; }
// One of tarv's effect switches, by its bit.
void addEffect(int bit) { view.effects |= unsigned(bit); }
void removeEffect(int bit) { view.effects &= ~unsigned(bit); }
void setRestShape(int on) { view.restShape = on; }
void setReadout(int on) { view.readout = on; }
void setLegend(int on) { view.legend = on; }
void helpIndex(int) { wsSendMsg(hwndHelp, HM_HELP_INDEX, 0, 0); }
void helpPanel(int panel) { wsSendMsg(hwndHelp, HM_DISPLAY_HELP, MPARAM(panel), HM_RESOURCEID); }
void savePicture(int) { SavePicture(); }
void copyPicture(int) { CopyPicture(); }
void recordVideo(int) { RecordVideo(); }
// As the close button: the client hears WM_CLOSE, which ends the loop.
void quit(int) { wsPostMsg(hwndClient, WM_CLOSE, 0, 0); }
void resetView(int)
{
    viewResetCamera(&view);
    RotateDlgShowView();
}
void resetTime(int) { view.localTime = 0.0; }
void openModel(int) { OpenModel(); }
void openScene(int) { OpenScene(); }
void saveScene(int) { SaveScene(); }
void copyRenderCommand(int) { CopyRenderCommand(); }
void openLessons(int) { OpenLessons(); }
void setRealSize(int on) { view.modelRealSize = on; }
// The model library's word on a new detail or size for the model open.
bool takesDetail(int detail) { return ModelTakesDetail(detail); }
bool takesRealSize(int on) { return ModelTakesRealSize(on != 0); }

struct Command {
    unsigned id;
    Kind kind;
    void (*set)(int);   // toggle's setting action, or the choice
    void (*clear)(int); // toggle's clearing action
    int setArg, clearArg;
    const Group *group; // choices only
    PFNWP dlgProc;      // dialogs only; setArg is the template id
    bool paint;         // post a paint request afterwards: the picture shows the setting
    // Toggles and choices that may be refused: asked first with the
    // argument of the action to come; false leaves setting and mark alone.
    bool (*takes)(int) = nullptr;
};

const Command commands[] = {
    {IDM_TRANSLATE, Kind::Dialog, nullptr, nullptr, DLG_TRANSLATE, 0, nullptr, TranslateDlgProc, false},
    {IDM_ROTATE, Kind::Dialog, nullptr, nullptr, DLG_ROTATE, 0, nullptr, RotateDlgProc, false},
    {IDM_TIME, Kind::Dialog, nullptr, nullptr, DLG_TIME, 0, nullptr, TimeDlgProc, false},
    {IDM_SPEED, Kind::Dialog, nullptr, nullptr, DLG_SPEED, 0, nullptr, SpeedDlgProc, false},
    {IDM_FRAME_WORLD, Kind::Choice, restWorld, nullptr, 0, 0, &frameGroup, nullptr, true},
    {IDM_FRAME_OBJECT, Kind::Choice, restObject, nullptr, 0, 0, &frameGroup, nullptr, true},
    {IDM_LATTICE, Kind::Choice, showObject, nullptr, VIEW_LATTICE, 0, &objectGroup, nullptr, true},
    {IDM_SPHERE, Kind::Choice, showObject, nullptr, VIEW_SPHERE, 0, &objectGroup, nullptr, true},
    {IDM_DOPPLER, Kind::Toggle, setDoppler, setDoppler, 1, 0, nullptr, nullptr, true},
    {IDM_FREEZE, Kind::Toggle, stopTimer, startTimer, 0, 0, nullptr, nullptr, false},
    {IDM_LOOP, Kind::Toggle, setLoop, setLoop, 1, 0, nullptr, nullptr, false},
    {IDM_FOG, Kind::Toggle, setFog, setFog, 1, 0, nullptr, nullptr, true},
    {IDM_TEXTURE, Kind::Toggle, setTexture, setTexture, 1, 0, nullptr, nullptr, true},
    {IDM_VERY_HIGH, Kind::Choice, setDetail, nullptr, 100, 0, &detailGroup, nullptr, true, takesDetail},
    {IDM_HIGH, Kind::Choice, setDetail, nullptr, 75, 0, &detailGroup, nullptr, true, takesDetail},
    {IDM_MEDIUM, Kind::Choice, setDetail, nullptr, 50, 0, &detailGroup, nullptr, true, takesDetail},
    {IDM_LOW, Kind::Choice, setDetail, nullptr, 25, 0, &detailGroup, nullptr, true, takesDetail},
    {IDM_VERY_LOW, Kind::Choice, setDetail, nullptr, 10, 0, &detailGroup, nullptr, true, takesDetail},
    {IDM_HELP_INDEX, Kind::Help, helpIndex, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_HELP_GENERAL, Kind::Help, helpPanel, nullptr, PANEL_GENERAL, 0, nullptr, nullptr, false},
    {IDM_HELP_USING, Kind::Help, helpPanel, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_PRODUCT_INFO, Kind::Modal, nullptr, nullptr, DLG_PRODINFO, 0, nullptr, ProdInfoDlgProc, false},
    {IDM_SET_VALUES, Kind::Dialog, nullptr, nullptr, DLG_SETVALUES, 0, nullptr, SetValuesDlgProc, false},
    {IDM_CONTRACTION, Kind::Toggle, addEffect, removeEffect, TARV_CONTRACTION, TARV_CONTRACTION, nullptr, nullptr, true},
    {IDM_LIGHT_DELAY, Kind::Toggle, addEffect, removeEffect, TARV_LIGHT_DELAY, TARV_LIGHT_DELAY, nullptr, nullptr, true},
    {IDM_DOPPLER_COLOURS, Kind::Toggle, addEffect, removeEffect, TARV_DOPPLER, TARV_DOPPLER, nullptr, nullptr, true},
    {IDM_EXACT_DOPPLER, Kind::Toggle, addEffect, removeEffect, TARV_EXACT_DOPPLER, TARV_EXACT_DOPPLER, nullptr, nullptr,
     true},
    {IDM_SEARCHLIGHT, Kind::Toggle, addEffect, removeEffect, TARV_SEARCHLIGHT, TARV_SEARCHLIGHT, nullptr, nullptr, true},
    {IDM_REST_SHAPE, Kind::Toggle, setRestShape, setRestShape, 1, 0, nullptr, nullptr, true},
    {IDM_READOUT, Kind::Toggle, setReadout, setReadout, 1, 0, nullptr, nullptr, true},
    {IDM_LEGEND, Kind::Toggle, setLegend, setLegend, 1, 0, nullptr, nullptr, true},
    {IDM_SAVE_PICTURE, Kind::Action, savePicture, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_COPY_PICTURE, Kind::Action, copyPicture, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_RECORD_VIDEO, Kind::Action, recordVideo, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_QUIT, Kind::Action, quit, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_RESET_VIEW, Kind::Action, resetView, nullptr, 0, 0, nullptr, nullptr, true},
    {IDM_RESET_TIME, Kind::Action, resetTime, nullptr, 0, 0, nullptr, nullptr, true},
    {IDM_OPEN_MODEL, Kind::Action, openModel, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_OPEN_SCENE, Kind::Action, openScene, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_SAVE_SCENE, Kind::Action, saveScene, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_COPY_RENDER_COMMAND, Kind::Action, copyRenderCommand, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_LESSONS, Kind::Action, openLessons, nullptr, 0, 0, nullptr, nullptr, false},
    {IDM_MODEL, Kind::Choice, showObject, nullptr, VIEW_MODEL, 0, &objectGroup, nullptr, true},
    {IDM_REAL_SIZE, Kind::Toggle, setRealSize, setRealSize, 1, 0, nullptr, nullptr, true, takesRealSize},
};

bool isMarked(unsigned id)
{
    return wsSendMsg(hwndMenu, MM_QUERYITEMATTR, wsMP2(id, 1), MIA_CHECKED) != 0;
}

// A greyed item does nothing, however its command arrives.
bool isGreyed(unsigned id)
{
    return wsSendMsg(hwndMenu, MM_QUERYITEMATTR, wsMP2(id, 1), MIA_DISABLED) != 0;
}

void mark(unsigned id, bool on)
{
    wsSendMsg(hwndMenu, MM_SETITEMATTR, wsMP2(id, 1), wsMP2(MIA_CHECKED, on ? unsigned(MIA_CHECKED) : 0u));
}

// Returns false when the command did nothing at all (a marked choice).
bool perform(const Command &c)
{
    if (isGreyed(c.id)) return false;
    switch (c.kind) {
    case Kind::Toggle:
        if (c.takes && !c.takes(isMarked(c.id) ? c.clearArg : c.setArg)) return false;
        if (!isMarked(c.id)) {
            c.set(c.setArg);
            mark(c.id, true);
        } else {
            c.clear(c.clearArg);
            mark(c.id, false);
        }
        return true;
    case Kind::Choice:
        if (isMarked(c.id)) return false;
        if (c.takes && !c.takes(c.setArg)) return false;
        c.set(c.setArg);
        for (unsigned i = 0; i < c.group->count; ++i) mark(c.group->ids[i], c.group->ids[i] == c.id);
        return true;
    case Kind::Dialog:
        // A dismissed control dialog goes at once, and its working values
        // with it, instead of staying hidden until the main window goes:
        // a long session opens many of them.
        if (HWND dlg = wsLoadDlg(HWND_DESKTOP, hwndClient, c.dlgProc, 0, unsigned(c.setArg), nullptr))
            wsDestroyDlgOnDismiss(dlg);
        return true;
    case Kind::Modal:
        wsDlgBox(HWND_DESKTOP, hwndClient, c.dlgProc, 0, unsigned(c.setArg), nullptr);
        return true;
    case Kind::Help:
    case Kind::Action:
        c.set(c.setArg);
        return true;
    }
    return false;
}

} // namespace

void RunCommand(unsigned id)
{
    for (const Command &c : commands) {
        if (c.id != id) continue;
        if (!perform(c)) return;
        // The scene takes the new settings at once, whether or not a
        // picture follows (the time loop and the frame roles act in the
        // next picture either way).
        pictureApply(&view);
        if (c.paint) RequestPaint();
        return;
    }
}
