// Typed numbers: what each field of Set Values accepts, and the one message
// for each way a text can be wrong. How a number is written is numbers/'s
// rule, the one of quarvel-render's options and of scene files.
#include "setvalues.h"

#include "Quarvel-SR.h"
#include "numbers.h"

#include <cmath>
#include <cstdio>
#include <string_view>

const typedFieldInfo typedFields[TYPED_FIELDS] = {
    {IDC_SV_SPEED, "speed", "a fraction of the speed of light from \xE2\x88\x92" "0.98 to 0.98", numbers::kTypedSpeed.low,
     numbers::kTypedSpeed.high},
    {IDC_SV_TIME, "local time", "a time in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_X, "camera x", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_Y, "camera y", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_Z, "camera z", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_ANGLE, "view angle", "an angle in degrees from \xE2\x88\x92" "360 to 360", -360.0, 360.0},
    {IDC_SV_ACCELERATION, "acceleration", "a proper acceleration per scene unit from \xE2\x88\x92" "1 to 1",
     numbers::kTypedAcceleration.low, numbers::kTypedAcceleration.high},
    {IDC_SV_ACCELERATE_AT, "start time", "a time in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_ACCELERATE_FOR, "proper time", "a proper time in scene units from 0 to 1000",
     numbers::kTypedAccelerateFor.low, numbers::kTypedAccelerateFor.high},
    {IDC_SV_RIM_SPEED, "rim speed", "a fraction of the speed of light from \xE2\x88\x92" "0.98 to 0.98",
     numbers::kTypedRimSpeed.low, numbers::kTypedRimSpeed.high},
};

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

bool readTypedValue(int field, const char *text, double *value, std::string *message)
{
    const typedFieldInfo &f = typedFields[field];
    const std::string_view typed = trimmed(text ? text : "");
    double v = 0.0;
    const numbers::Reading r = numbers::readDecimal(typed, v);
    const std::string quoted = "\xE2\x80\x9C" + std::string(typed) + "\xE2\x80\x9D";
    std::string problem;
    if (r == numbers::Reading::Empty)
        problem = std::string("The ") + f.name + " is empty";
    else if (r == numbers::Reading::NotANumber)
        problem = std::string("The ") + f.name + " " + quoted + " is not a number";
    else if (r == numbers::Reading::TooLarge || !(v >= f.low && v <= f.high))
        problem = std::string("The ") + f.name + " " + quoted + " is out of range";
    if (!problem.empty()) {
        if (message) *message = problem + ": type " + f.what + ".";
        return false;
    }
    *value = v;
    return true;
}

std::string showTypedValue(double value) { return numbers::writeFixed(value, 4, {.trim = true}); }
