// The Set Values dialog: fields that show the view's values, and OK, Apply
// and Cancel. What each field takes and why is told in setvalues.h.
#include "setvalues.h"

#include "Quarvel-SR.h"
#include "program.h"

#include <string>

namespace {

// The camera stands at -pos: the scene is translated by pos.
double currentValue(int field)
{
    switch (field) {
    case TYPED_SPEED: return view.speed;
    case TYPED_TIME: return view.localTime;
    case TYPED_CAMERA_X: return -pos[0];
    case TYPED_CAMERA_Y: return -pos[1];
    case TYPED_CAMERA_Z: return -pos[2];
    case TYPED_ACCELERATION: return view.acceleration;
    case TYPED_ACCELERATE_AT: return view.accelerateAt;
    case TYPED_ACCELERATE_FOR: return view.accelerateFor;
    case TYPED_RIM_SPEED: return view.rimSpeed;
    default: return angle;
    }
}

// The motion's own settings, which are checked against the motion together.
bool isMotionSetting(int field) { return field >= TYPED_ACCELERATION && field <= TYPED_RIM_SPEED; }

void storeValue(viewSettings &v, int field, double value)
{
    switch (field) {
    case TYPED_ACCELERATION: v.acceleration = value; break;
    case TYPED_ACCELERATE_AT: v.accelerateAt = value; break;
    case TYPED_ACCELERATE_FOR: v.accelerateFor = value; break;
    case TYPED_RIM_SPEED: v.rimSpeed = value; break;
    case TYPED_TIME: v.localTime = value; break;
    case TYPED_CAMERA_X: v.pos[0] = -value; break;
    case TYPED_CAMERA_Y: v.pos[1] = -value; break;
    case TYPED_CAMERA_Z: v.pos[2] = -value; break;
    case TYPED_ANGLE: v.angle = value; break;
    default: break; // the speed goes through SetSpeed
    }
}

// The fields show the values as they are now: all of them, or only those
// the user has not typed into.
void showValues(ControlDialog &c, bool typedOnesToo)
{
    c.shown.resize(TYPED_FIELDS);
    for (int f = 0; f < TYPED_FIELDS; ++f) {
        const unsigned field = typedFields[f].control;
        const std::string now = c.dialog->text(field);
        if (!typedOnesToo && now != c.shown[f]) continue;
        const std::string text = showTypedValue(currentValue(f));
        if (now != text) c.dialog->setText(field, text);
        c.shown[f] = text;
    }
}

ControlDialog *valuesOf(const ui::Dialog &d)
{
    for (ControlDialog &c : app.windows.controls)
        if (c.dialog == &d && c.kind == DLG_SETVALUES) return &c;
    return nullptr;
}

// Applies every typed field, or none when one of them is wrong (its message
// is shown). Returns whether the typed values were taken.
bool applyTyped(ui::Dialog &d)
{
    ControlDialog *c = valuesOf(d);
    if (!c) return false;
    c->shown.resize(TYPED_FIELDS);
    double values[TYPED_FIELDS] = {};
    bool typed[TYPED_FIELDS] = {};
    bool any = false;
    for (int f = 0; f < TYPED_FIELDS; ++f) {
        const std::string text = d.text(typedFields[f].control);
        typed[f] = text != c->shown[f];
        if (!typed[f]) continue;
        std::string message;
        if (!readTypedValue(f, text.c_str(), &values[f], &message)) {
            // The box runs a modal loop; `c` is not touched after it.
            Complain(message, ui::Box::Warning);
            return false;
        }
        any = true;
    }
    if (!any) return true;
    for (int f = 0; f < TYPED_FIELDS; ++f)
        if (typed[f] && f != TYPED_SPEED && !isMotionSetting(f)) storeValue(view, f, values[f]);
    // The motion's settings together, where the motion can be drawn with
    // them; else they stay as they were, and the box says why.
    viewSettings wanted = view;
    bool motionTyped = false;
    for (int f = 0; f < TYPED_FIELDS; ++f) {
        if (!typed[f] || !isMotionSetting(f)) continue;
        storeValue(wanted, f, values[f]);
        motionTyped = true;
    }
    const std::string refused = motionTyped ? viewMotionWhyNot(&wanted) : "";
    if (motionTyped && refused.empty()) view = wanted;
    // Taken: every field shows the record again, the typed ones too. The
    // speed last, checked against the motion with the rest in place. The
    // boxes run modal loops: `c` is not touched after them.
    c->showAll = true;
    if (typed[TYPED_SPEED])
        SetSpeed(values[TYPED_SPEED]);
    else
        ViewChanged();
    if (!refused.empty()) Complain(refused, ui::Box::Warning);
    return true;
}

} // namespace

ui::DialogEvents SetValuesEvents()
{
    ui::DialogEvents e;
    e.clicked = [](ui::Dialog &d, unsigned id) {
        switch (id) {
        case IDC_SV_OK:
            if (applyTyped(d)) d.close(1);
            return;
        case IDC_SV_APPLY: applyTyped(d); return;
        case IDC_SV_CANCEL: d.close(0); return;
        default: return;
        }
    };
    return e;
}

void SetValuesFollowView()
{
    for (ControlDialog &c : app.windows.controls) {
        if (c.kind != DLG_SETVALUES) continue;
        showValues(c, c.showAll);
        c.showAll = false;
    }
}
