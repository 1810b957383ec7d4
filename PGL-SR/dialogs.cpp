// The control dialogs and the product information. Each open instance of a
// dialog keeps its own working values (app.windows.controls), so a second
// Time Control neither resets the first one's step nor reads the other
// one's controls. An instance goes when it is closed, and its values with
// it: a long session opens many of them.
#include "program.h"

#include "Quarvel-SR.h"
#include "numbers.h"
#include "resources.h"
#include "setvalues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The working values of the open dialog `d`, or null once it is going.
ControlDialog *valuesOf(const ui::Dialog &d)
{
    for (ControlDialog &c : app.windows.controls)
        if (c.dialog == &d) return &c;
    return nullptr;
}

void forget(const ui::Dialog &d)
{
    auto &all = app.windows.controls;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const ControlDialog &c) { return c.dialog == &d; }),
              all.end());
}

// The dial's midpoint stands for no rotation; the same rule maps both ways.
int dialToAngle(int value) { return value > 180 ? value - 180 : value + 180; }

// An axis slider's arm for a component of the axis: truncated toward zero.
// The sliders have no negative positions; a negative component (which only
// the mouse makes) shows as 0 rather than wrapping round to the top.
int axisArm(double component)
{
    const int arm = int(component);
    return arm < 0 ? 0 : arm;
}

// The dial, the sliders and the angle's number of one Rotation Control
// show the current view.
void showRotation(ui::Dialog &d)
{
    d.setValue(IDC_RO_ANGLE, dialToAngle(std::int16_t(angle)));
    d.setValue(IDC_RO_X, axisArm(rotAxis[0]));
    d.setValue(IDC_RO_Y, axisArm(rotAxis[1]));
    d.setValue(IDC_RO_Z, axisArm(rotAxis[2]));
    d.setText(IDC_RO_ANGLE_VALUE, numbers::writeFixed(angle, 0) + "\xC2\xB0");
}

// The speed slider's arm for a speed: its size in steps of 0.02 c (the
// slider has no sign; the record's speed keeps it). 50.1, not 50: arm p read
// back as p / 50.0 comes back as p again (with 50, 0.58 * 50 = 28.999...
// and position 29 would return as 28).
int speedArm(double speed) { return int(std::fabs(speed) * 50.1); }

// The slider and the number of one Speed Control show the current speed.
void showSpeed(ui::Dialog &d)
{
    d.setValue(IDC_SP_BAR, speedArm(view.speed));
    d.setText(IDC_SP_VALUE, numbers::writeFixed(view.speed, 3, {.plus = true}) + " c");
    d.setText(IDC_SP_FACTORS, SpeedFactorsText(view.speed));
}

// The number of one Time Control shows the local time.
void showTime(ui::Dialog &d) { d.setText(IDC_TI_VALUE, "ct = " + numbers::writeFixed(view.localTime, 2)); }

// Moving the scene by -scale is moving the camera by +scale: each "+"
// button moves the camera (as the readout shows it) along its axis.
bool moveScene(unsigned id, double scale)
{
    switch (id) {
    case IDC_TR_PLUS_X: pos[0] = pos[0] - scale; return true;
    case IDC_TR_MINUS_X: pos[0] = pos[0] + scale; return true;
    case IDC_TR_PLUS_Y: pos[1] = pos[1] - scale; return true;
    case IDC_TR_MINUS_Y: pos[1] = pos[1] + scale; return true;
    case IDC_TR_PLUS_Z: pos[2] = pos[2] - scale; return true;
    case IDC_TR_MINUS_Z: pos[2] = pos[2] + scale; return true;
    default: return false;
    }
}

bool stepTime(unsigned id, double scale)
{
    switch (id) {
    case IDC_TI_PLUS: view.localTime = view.localTime + scale; return true;
    case IDC_TI_MINUS: view.localTime = view.localTime - scale; return true;
    default: return false;
    }
}

// Translation and Time Control: buttons that step a value by the dialog's
// scale, an "x10 Scale" box (its own state is never read: a click flips the
// step between 1 and 10), OK; every button repaints, OK included.
ui::DialogEvents stepEvents(unsigned scaleBox, unsigned okButton, bool (*step)(unsigned id, double scale))
{
    ui::DialogEvents e;
    e.clicked = [=](ui::Dialog &d, unsigned id) {
        ControlDialog *v = valuesOf(d);
        if (!v) return;
        if (id == scaleBox) {
            v->scale = v->scale == 1.0 ? 10.0 : 1.0;
            return;
        }
        if (id != okButton && step(id, v->scale)) {
            ViewChanged();
            return;
        }
        // OK and any other button redraw too, as they always have.
        if (id == okButton) d.close(1);
        RequestPaint();
    };
    return e;
}

ui::DialogEvents rotateEvents()
{
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) { d.setRange(IDC_RO_ANGLE, 0, 360); };
    e.changed = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_RO_ANGLE) {
            angle = dialToAngle(d.value(id));
        } else if (id == IDC_RO_X || id == IDC_RO_Y || id == IDC_RO_Z) {
            rotAxis[id - IDC_RO_X] = double(d.value(id));
        } else {
            return;
        }
        ViewChanged(ViewChange::Burst);
    };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_RO_OK) d.close(1);
    };
    return e;
}

ui::DialogEvents speedEvents()
{
    ui::DialogEvents e;
    e.changed = [](ui::Dialog &d, unsigned id) {
        if (id != IDC_SP_BAR) return;
        // The frame at rest may have been switched while the dialog was
        // open, negating the speed: the slider keeps the direction the
        // motion has now. (A swap at speed 0 leaves -0.0, whose sign
        // still says which way the swap turned the motion.)
        const double sign = std::signbit(view.speed) ? -1.0 : 1.0;
        SetSpeed(sign * double(d.value(id)) / 50.0, ViewChange::Burst);
    };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_SP_OK) d.close(1);
    };
    return e;
}

ui::DialogEvents eventsOf(unsigned dialog)
{
    switch (dialog) {
    case DLG_TRANSLATE: return stepEvents(IDC_TR_SCALE, IDC_TR_OK, moveScene);
    case DLG_TIME: return stepEvents(IDC_TI_SCALE, IDC_TI_OK, stepTime);
    case DLG_ROTATE: return rotateEvents();
    case DLG_SPEED: return speedEvents();
    case DLG_SETVALUES: return SetValuesEvents();
    default: return {};
    }
}

} // namespace

void OpenControlDialog(unsigned dialog)
{
    ui::DialogEvents events = eventsOf(dialog);
    // Each instance is noted before its own `opened`, so that the follow
    // pass there shows it the record.
    auto opened = std::move(events.opened);
    events.opened = [dialog, opened](ui::Dialog &d) {
        ControlDialog c;
        c.dialog = &d;
        c.kind = dialog;
        app.windows.controls.push_back(c);
        if (opened) opened(d);
        show(app);
    };
    auto closed = std::move(events.closed);
    events.closed = [closed](ui::Dialog &d) {
        if (closed) closed(d);
        forget(d);
    };
    ui::openDialog(DialogTemplate(dialog), std::move(events));
}

void ShowProductInfo()
{
    ui::DialogEvents e;
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_PI_OK) d.close(1);
    };
    ui::runDialog(DialogTemplate(DLG_PRODINFO), std::move(e));
}

void ControlDialogsFollowView()
{
    for (ControlDialog &c : app.windows.controls) {
        switch (c.kind) {
        case DLG_SPEED: showSpeed(*c.dialog); break;
        case DLG_ROTATE: showRotation(*c.dialog); break;
        case DLG_TIME: showTime(*c.dialog); break;
        default: break;
        }
    }
}
