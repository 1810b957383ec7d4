// The control dialogs and the product information. Each open instance of a
// dialog keeps its own working values, so a second Time Control neither
// resets the first one's step nor reads the other one's controls.
#include "program.h"

#include "Quarvel-SR.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <map>

namespace {

// Working values of one open dialog, keyed by its window.
struct StepValues {
    double scale = 1.0; // step of the move or time buttons: 1.0 or 10.0
};
struct RotateValues {
    HWND hwndX = nullptr, hwndY = nullptr, hwndZ = nullptr, hwndAngle = nullptr;
};
struct SpeedValues {
    HWND hwndBar = nullptr;
};

std::map<HWND, StepValues> translateValues, timeValues;
std::map<HWND, RotateValues> rotateValues;
std::map<HWND, SpeedValues> speedValues;

unsigned controlId(MPARAM mp1) { return wsLow(mp1); }
unsigned notifyCode(MPARAM mp1) { return wsHigh(mp1); }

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
void showView(HWND dlg, const RotateValues &v)
{
    wsDialSetValue(v.hwndAngle, dialToAngle(std::int16_t(angle)));
    wsSliderSetArm(v.hwndX, axisArm(rotAxis[0]));
    wsSliderSetArm(v.hwndY, axisArm(rotAxis[1]));
    wsSliderSetArm(v.hwndZ, axisArm(rotAxis[2]));
    wsSetWindowText(wsWindowFromID(dlg, IDC_RO_ANGLE_VALUE), (WrittenNumber("%.0f", angle) + "\xC2\xB0").c_str());
}

// The speed slider's arm for a speed: its size in steps of 0.02 c (the
// slider has no sign; the record's speed keeps it). 50.1, not 50: arm p read
// back as p / 50.0 comes back as p again (with 50, 0.58 * 50 = 28.999...
// and position 29 would return as 28).
int speedArm(double speed) { return int(std::fabs(speed) * 50.1); }

// The slider and the number of one Speed Control show the current speed.
void showSpeed(HWND dlg, const SpeedValues &v)
{
    wsSliderSetArm(v.hwndBar, speedArm(view.speed));
    wsSetWindowText(wsWindowFromID(dlg, IDC_SP_VALUE), (WrittenNumber("%+.3f", view.speed) + " c").c_str());
}

// The number of one Time Control shows the local time.
void showTime(HWND dlg)
{
    wsSetWindowText(wsWindowFromID(dlg, IDC_TI_VALUE), ("ct = " + WrittenNumber("%.2f", view.localTime)).c_str());
}

// "x10 Scale" flips the step between 1 and 10; the box's own state is never read.
void flipScale(StepValues &v) { v.scale = v.scale == 1.0 ? 10.0 : 1.0; }

// The dialogs whose only command is "OK": it dismisses; any other id goes to
// the default procedure.
MRESULT okCommand(HWND hwnd, unsigned okButton, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    if (controlId(mp1) != okButton) return wsDefDlgProc(hwnd, msg, mp1, mp2);
    wsDismissDlg(hwnd, 1);
    return 0;
}

} // namespace

namespace {

// Translation and Time Control: buttons that step a value by the dialog's
// scale, an "x10 Scale" box, OK; every command repaints, OK and unknown ids
// included. `step` applies a button and returns false for ids it doesn't own.
MRESULT stepDlgProc(std::map<HWND, StepValues> &values, unsigned scaleBox, unsigned okButton,
                    bool (*step)(unsigned id, double scale), HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        values[hwnd].scale = 1.0;
        if (&values == &timeValues) showTime(hwnd);
        return 0;
    case WM_CONTROL:
        if (controlId(mp1) == scaleBox && notifyCode(mp1) == BN_CLICKED) flipScale(values[hwnd]);
        return 0;
    case WM_COMMAND: {
        const unsigned id = controlId(mp1);
        if (id != okButton && step(id, values[hwnd].scale)) {
            ViewChanged();
            return 0;
        }
        // OK and any other id redraw too, as they always have.
        const MRESULT result = id == okButton ? (wsDismissDlg(hwnd, 1), MRESULT(0)) : wsDefDlgProc(hwnd, msg, mp1, mp2);
        RequestPaint();
        return result;
    }
    case WM_DESTROY:
        values.erase(hwnd);
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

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

} // namespace

MRESULT TranslateDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    return stepDlgProc(translateValues, IDC_TR_SCALE, IDC_TR_OK, moveScene, hwnd, msg, mp1, mp2);
}

MRESULT TimeDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    return stepDlgProc(timeValues, IDC_TI_SCALE, IDC_TI_OK, stepTime, hwnd, msg, mp1, mp2);
}

MRESULT RotateDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        RotateValues &v = rotateValues[hwnd];
        v.hwndAngle = wsWindowFromID(hwnd, IDC_RO_ANGLE);
        v.hwndX = wsWindowFromID(hwnd, IDC_RO_X);
        v.hwndY = wsWindowFromID(hwnd, IDC_RO_Y);
        v.hwndZ = wsWindowFromID(hwnd, IDC_RO_Z);
        wsDialSetRange(v.hwndAngle, 0, 360);
        showView(hwnd, v);
        return 0;
    }
    case WM_CONTROL: {
        RotateValues &v = rotateValues[hwnd];
        const unsigned id = controlId(mp1), code = notifyCode(mp1);
        if (id == IDC_RO_ANGLE && code == CSN_CHANGED) {
            angle = dialToAngle(wsDialValue(v.hwndAngle));
            ViewChanged();
        } else if (code == SLN_CHANGE && (id == IDC_RO_X || id == IDC_RO_Y || id == IDC_RO_Z)) {
            const int axis = int(id - IDC_RO_X);
            const HWND slider[3] = {v.hwndX, v.hwndY, v.hwndZ};
            rotAxis[axis] = double(wsSliderArm(slider[axis]));
            ViewChanged();
        }
        return 0;
    }
    case WM_COMMAND:
        return okCommand(hwnd, IDC_RO_OK, msg, mp1, mp2);
    case WM_DESTROY:
        rotateValues.erase(hwnd);
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT SpeedDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        SpeedValues &v = speedValues[hwnd];
        v.hwndBar = wsWindowFromID(hwnd, IDC_SP_BAR);
        showSpeed(hwnd, v);
        return 0;
    }
    case WM_CONTROL:
        if (controlId(mp1) == IDC_SP_BAR && notifyCode(mp1) == SLN_CHANGE) {
            SpeedValues &v = speedValues[hwnd];
            // The frame at rest may have been switched while the dialog was
            // open, negating the speed: the slider keeps the direction the
            // motion has now. (A swap at speed 0 leaves -0.0, whose sign
            // still says which way the swap turned the motion.)
            const double sign = std::signbit(view.speed) ? -1.0 : 1.0;
            view.speed = sign * double(wsSliderArm(v.hwndBar)) / 50.0;
            ViewChanged();
        }
        return 0;
    case WM_COMMAND:
        return okCommand(hwnd, IDC_SP_OK, msg, mp1, mp2);
    case WM_DESTROY:
        speedValues.erase(hwnd);
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT ProdInfoDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND) return okCommand(hwnd, IDC_PI_OK, msg, mp1, mp2);
    return wsDefDlgProc(hwnd, msg, mp1, mp2);
}

void ControlDialogsFollowView()
{
    for (const auto &[hwnd, v] : speedValues) showSpeed(hwnd, v);
    for (const auto &[hwnd, v] : rotateValues) showView(hwnd, v);
    for (const auto &[hwnd, v] : timeValues) showTime(hwnd);
}

// A number as a person writes it: no "-0" ("%+.3f" of -0.0001 says "-0.000").
std::string WrittenNumber(const char *format, double x)
{
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    std::string s = text;
    if (s.find_first_of("123456789") == std::string::npos && !s.empty() && s[0] == '-') s[0] = '+';
    return s;
}
