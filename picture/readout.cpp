// The readout: the numbers behind the picture, in its top-left corner.
#include "overlay.h"

#include "camera.h"
#include "effects.h"
#include "model.h"
#include "picture.h"
#include "tarv.h"
#include "text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A number as a person writes it: a real minus sign, and no "-0".
std::string signedNumber(const char *fmt, double x)
{
    std::string s = format(fmt, x);
    bool zero = true;
    for (char c : s)
        if (c >= '1' && c <= '9') zero = false;
    if (zero && !s.empty() && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
    if (!s.empty() && s[0] == '-') s.replace(0, 1, "\xE2\x88\x92");
    return s;
}

// The names of the switches in `bits`, joined by commas, in the menu's order.
std::string effectList(unsigned bits)
{
    std::string list;
    for (std::size_t i = 0; i < effectSwitchCount; ++i) {
        const effectSwitch &e = effectSwitches[i];
        if (!(bits & e.bit)) continue;
        if (!list.empty()) list += ", ";
        list += e.name;
    }
    return list;
}

} // namespace

std::string readoutColours(const viewSettings &v)
{
    const bool shift = (v.effects & TARV_DOPPLER) != 0, searchlight = (v.effects & TARV_SEARCHLIGHT) != 0;
    const char *factor = (v.effects & TARV_CLASSICAL_DOPPLER) ? "classical Doppler factor"
                         : (v.effects & TARV_EXACT_DOPPLER)   ? "exact Doppler factor"
                                                              : "stated Doppler factor";
    if (!shift) return searchlight ? format("Colours: no colour shift, searchlight with the %s", factor)
                                   : std::string("Colours: no colour shift");
    if (v.effects & TARV_SPECTRAL) return format("Colours: spectral, %s", factor);
    return format("Colours: hue shift, %s band, %s", v.narrowDoppler ? "visible" : "wide", factor);
}

// The object's own motion and its numbers.
std::string readoutMotion(const viewSettings &v)
{
    switch (v.motion) {
    case VIEW_MOTION_ACCELERATE:
        return format("Motion: accelerating at a = %s from ct = %s for \xCF\x84 = %s",
                      signedNumber("%.3f", v.acceleration).c_str(), signedNumber("%.2f", v.accelerateAt).c_str(),
                      signedNumber("%.2f", v.accelerateFor).c_str());
    case VIEW_MOTION_SPIN:
        return format("Motion: spinning, rim at %s c", signedNumber("%.3f", v.rimSpeed).c_str());
    case VIEW_MOTION_ROLL: return format("Motion: rolling, rim at %s c", signedNumber("%.3f", v.speed).c_str());
    default: return "Motion: uniform";
    }
}

bool overlayShowsModel(const viewSettings &v) { return v.object == VIEW_MODEL && v.model && modelIsOpen(); }

// The model's file name as it can be shown: control bytes become '?'.
std::string shownModelName()
{
    std::string name = modelName();
    for (char &c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return name;
}

namespace {

// The readout's facts, each written once; the full and the two-line forms
// join them differently.
struct ReadoutFacts {
    std::string motion, gamma, time, frame, moving, model, camera, origin, looking, colours, off, added;
};

ReadoutFacts readoutFacts(const viewSettings &v)
{
    ReadoutFacts f;
    const bool objectMoves = v.restFrame != VIEW_OBJECT_AT_REST;
    const char *mover = objectMoves ? "Object" : "World";
    f.motion = format("%s moving at v = %s c along z", mover, signedNumber("%+.3f", v.speed).c_str());
    f.gamma = format("\xCE\xB3 = %.4f", viewSpeedFactors(v.speed).gamma);
    f.time = format("local time ct = %s", signedNumber("%.2f", v.localTime).c_str());
    f.frame = format("Frame at rest: %s", objectMoves ? "World" : "Object");
    if (v.motion != VIEW_MOTION_UNIFORM) f.moving = readoutMotion(v);
    if (overlayShowsModel(v)) f.model = "Model: " + shownModelName();
    // tarv translates the scene by pos: the camera stands at -pos.
    f.camera = format("Camera at (%s, %s, %s)", signedNumber("%.2f", -v.pos[0]).c_str(),
                      signedNumber("%.2f", -v.pos[1]).c_str(), signedNumber("%.2f", -v.pos[2]).c_str());
    // Only the choice away from the start is named.
    if (v.timeOrigin == VIEW_TIME_ORIGIN_CAMERA) f.origin = "Time origin: the camera";
    double d[3];
    cameraAxes(v.angle, v.rotAxis, d, nullptr, nullptr);
    f.looking = format("Looking towards (%s, %s, %s)", signedNumber("%.3f", d[0]).c_str(),
                       signedNumber("%.3f", d[1]).c_str(), signedNumber("%.3f", d[2]).c_str());
    f.colours = readoutColours(v);
    // Only a picture that is not the whole path says which steps it leaves
    // out and which refinements it adds.
    const std::string off = effectList(effectsAtStart() & ~v.effects);
    const std::string added = effectList(v.effects & ~effectsAtStart());
    if (!off.empty()) f.off = "Effects off: " + off;
    if (!added.empty()) f.added = "Extra effects on: " + added;
    return f;
}

} // namespace

std::vector<std::string> readoutLines(const viewSettings &v)
{
    const ReadoutFacts f = readoutFacts(v);
    std::vector<std::string> lines{f.motion, f.gamma + "    " + f.time, f.frame};
    if (!f.moving.empty()) lines.push_back(f.moving);
    if (!f.model.empty()) lines.push_back(f.model);
    lines.push_back(f.camera);
    if (!f.origin.empty()) lines.push_back(f.origin);
    lines.insert(lines.end(), {f.looking, f.colours});
    if (!f.off.empty()) lines.push_back(f.off);
    if (!f.added.empty()) lines.push_back(f.added);
    return lines;
}

std::vector<std::string> readoutCompactLines(const viewSettings &v)
{
    const ReadoutFacts f = readoutFacts(v);
    return {f.motion, f.gamma + "    " + f.time};
}
