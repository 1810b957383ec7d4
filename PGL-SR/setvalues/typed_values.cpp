// Typed numbers: what each field of Set Values accepts, and the one message
// for each way a text can be wrong.
#include "setvalues.h"

#include "Quarvel-SR.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

const typedFieldInfo typedFields[TYPED_FIELDS] = {
    {IDC_SV_SPEED, "speed", "a fraction of the speed of light from \xE2\x88\x92" "0.98 to 0.98", -0.98, 0.98},
    {IDC_SV_TIME, "local time", "a time in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_X, "camera x", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_Y, "camera y", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_CAMERA_Z, "camera z", "a position in scene units from \xE2\x88\x92" "1e9 to 1e9", -1e9, 1e9},
    {IDC_SV_ANGLE, "view angle", "an angle in degrees from \xE2\x88\x92" "360 to 360", -360.0, 360.0},
};

namespace {

enum class Reading { Number, Empty, NotANumber, TooLarge };

constexpr std::string_view unicodeMinus = "\xE2\x88\x92";

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A decimal number and nothing else; the same in every locale.
Reading readNumber(std::string_view s, double &out)
{
    if (s.empty()) return Reading::Empty;
    bool negative = false;
    if (s.substr(0, unicodeMinus.size()) == unicodeMinus) {
        negative = true;
        s.remove_prefix(unicodeMinus.size());
    } else if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // One sign only, and a digit or a point next: no "inf", "nan" or "--1".
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
        return Reading::NotANumber;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (end != s.data() + s.size()) return Reading::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is as good as zero; too large is out of range.
        const std::size_t e = s.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-') return Reading::TooLarge;
        v = 0.0;
    } else if (ec != std::errc()) {
        return Reading::NotANumber;
    }
    out = negative ? -v : v;
    return Reading::Number;
}

} // namespace

bool readTypedValue(int field, const char *text, double *value, std::string *message)
{
    const typedFieldInfo &f = typedFields[field];
    const std::string_view typed = trimmed(text ? text : "");
    double v = 0.0;
    const Reading r = readNumber(typed, v);
    const std::string quoted = "\xE2\x80\x9C" + std::string(typed) + "\xE2\x80\x9D";
    std::string problem;
    if (r == Reading::Empty)
        problem = std::string("The ") + f.name + " is empty";
    else if (r == Reading::NotANumber)
        problem = std::string("The ") + f.name + " " + quoted + " is not a number";
    else if (r == Reading::TooLarge || !(v >= f.low && v <= f.high))
        problem = std::string("The ") + f.name + " " + quoted + " is out of range";
    if (!problem.empty()) {
        if (message) *message = problem + ": type " + f.what + ".";
        return false;
    }
    *value = v;
    return true;
}

std::string showTypedValue(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}
