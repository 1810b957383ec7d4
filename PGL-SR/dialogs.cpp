// The control dialogs and the product information. Each open instance of a
// dialog keeps its own working values, so a second Time Control neither
// resets the first one's step nor reads the other one's controls.
#include "program.h"

#include "Quarvel-SR.h"

#include <cmath>
#include <cstdint>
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
    double sign = 1.0; // direction of the motion, taken afresh at every move
    double mag = 0.0;  // magnitude of the speed
    HWND hwndBar = nullptr;
};

std::map<HWND, StepValues> translateValues, timeValues;
std::map<HWND, RotateValues> rotateValues;
std::map<HWND, SpeedValues> speedValues;

unsigned controlId(MPARAM mp1) { return wsLow(mp1); }
unsigned notifyCode(MPARAM mp1) { return wsHigh(mp1); }

const MPARAM armInIncrements = wsMP2(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);

void setArm(HWND slider, int position)
{
    wsSendMsg(slider, SLM_SETSLIDERINFO, armInIncrements, MPARAM(unsigned(position) & 0xFFFFu));
}
unsigned queryArm(HWND slider)
{
    return wsLow(wsSendMsg(slider, SLM_QUERYSLIDERINFO, armInIncrements, 0));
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

// The dial and the sliders of one Rotation Control show the current view.
void showView(const RotateValues &v)
{
    const std::int16_t sAng = std::int16_t(angle);
    wsSendMsg(v.hwndAngle, CSM_SETVALUE, MPARAM(unsigned(dialToAngle(sAng)) & 0xFFFFu), 0);
    setArm(v.hwndX, axisArm(rotAxis[0]));
    setArm(v.hwndY, axisArm(rotAxis[1]));
    setArm(v.hwndZ, axisArm(rotAxis[2]));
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
        return 0;
    case WM_CONTROL:
        if (controlId(mp1) == scaleBox && notifyCode(mp1) == BN_CLICKED) flipScale(values[hwnd]);
        return 0;
    case WM_COMMAND: {
        MRESULT result = 0;
        const unsigned id = controlId(mp1);
        if (id == okButton)
            wsDismissDlg(hwnd, 1);
        else if (!step(id, values[hwnd].scale))
            result = wsDefDlgProc(hwnd, msg, mp1, mp2);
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

// Moving the scene by -scale is moving the camera by +scale.
bool moveScene(unsigned id, double scale)
{
    switch (id) {
    case IDC_TR_PLUS_X: pos[0] = pos[0] - scale; return true;
    case IDC_TR_MINUS_X: pos[0] = pos[0] + scale; return true;
    case IDC_TR_PLUS_Y: pos[1] = pos[1] - scale; return true;
    case IDC_TR_MINUS_Y: pos[1] = pos[1] + scale; return true;
    case IDC_TR_PLUS_Z: pos[2] = pos[2] + scale; return true;
    case IDC_TR_MINUS_Z: pos[2] = pos[2] - scale; return true;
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
        wsSendMsg(v.hwndAngle, CSM_SETRANGE, 0, 360);
        showView(v);
        return 0;
    }
    case WM_CONTROL: {
        RotateValues &v = rotateValues[hwnd];
        const unsigned id = controlId(mp1), code = notifyCode(mp1);
        if (id == IDC_RO_ANGLE && code == CSN_CHANGED) {
            std::int16_t sAng = 0;
            wsSendMsg(v.hwndAngle, CSM_QUERYVALUE, MPARAM(&sAng), 0);
            angle = dialToAngle(sAng);
            RequestPaint();
        } else if (code == SLN_CHANGE && (id == IDC_RO_X || id == IDC_RO_Y || id == IDC_RO_Z)) {
            const int axis = int(id - IDC_RO_X);
            const HWND slider[3] = {v.hwndX, v.hwndY, v.hwndZ};
            rotAxis[axis] = double(queryArm(slider[axis]));
            RequestPaint();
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

void RotateDlgShowView()
{
    for (const auto &[hwnd, v] : rotateValues) showView(v);
}

MRESULT SpeedDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        SpeedValues &v = speedValues[hwnd];
        v.hwndBar = wsWindowFromID(hwnd, IDC_SP_BAR);
        v.sign = view.speed < 0.0 ? -1.0 : 1.0;
        v.mag = v.sign * view.speed;
        // 50.1, not 50: arm p read back as p / 50.0 comes back as p again
        // (with 50, 0.58 * 50 = 28.999... and position 29 would return as 28).
        setArm(v.hwndBar, int(v.mag * 50.1));
        return 0;
    }
    case WM_CONTROL:
        if (controlId(mp1) == IDC_SP_BAR && notifyCode(mp1) == SLN_CHANGE) {
            SpeedValues &v = speedValues[hwnd];
            // The frame at rest may have been switched while the dialog was
            // open, negating the speed: the slider keeps the direction the
            // motion has now. (A swap at speed 0 leaves -0.0, whose sign
            // still says which way the swap turned the motion.)
            v.sign = std::signbit(view.speed) ? -1.0 : 1.0;
            v.mag = double(queryArm(v.hwndBar)) / 50.0;
            view.speed = v.sign * v.mag;
            RequestPaint();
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
    // As each would show the values if it were opened now (WM_INITDLG).
    for (auto &[hwnd, v] : speedValues) {
        v.sign = view.speed < 0.0 ? -1.0 : 1.0;
        v.mag = v.sign * view.speed;
        setArm(v.hwndBar, int(v.mag * 50.1));
    }
    for (auto &[hwnd, v] : rotateValues) {
        const std::int16_t sAng = std::int16_t(angle);
        wsSendMsg(v.hwndAngle, CSM_SETVALUE, MPARAM(unsigned(dialToAngle(sAng)) & 0xFFFFu), 0);
        setArm(v.hwndX, int(rotAxis[0]));
        setArm(v.hwndY, int(rotAxis[1]));
        setArm(v.hwndZ, int(rotAxis[2]));
    }
}
