// The readout: the numbers behind the picture, in its top-left corner.
#include "overlay.h"

#include "camera.h"
#include "effects.h"
#include "tarv.h"
#include "text.h"

#include <GL/gl.h>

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

std::vector<std::string> readoutLines(const viewSettings &v)
{
    std::vector<std::string> lines;
    const bool objectMoves = v.restFrame != VIEW_OBJECT_AT_REST;
    const char *mover = objectMoves ? "Object" : "World";
    lines.push_back(format("%s moving at v = %s c along z", mover, signedNumber("%+.3f", v.speed).c_str()));
    const double gamma = 1.0 / std::sqrt(1.0 - v.speed * v.speed);
    lines.push_back(format("\xCE\xB3 = %.4f    local time ct = %s", gamma, signedNumber("%.2f", v.localTime).c_str()));
    lines.push_back(format("Frame at rest: %s", objectMoves ? "World" : "Object"));
    // tarv translates the scene by pos: the camera stands at -pos.
    lines.push_back(format("Camera at (%s, %s, %s)", signedNumber("%.2f", -v.pos[0]).c_str(),
                           signedNumber("%.2f", -v.pos[1]).c_str(), signedNumber("%.2f", -v.pos[2]).c_str()));
    double d[3];
    cameraAxes(v.angle, v.rotAxis, d, nullptr, nullptr);
    lines.push_back(format("Looking towards (%s, %s, %s)", signedNumber("%.3f", d[0]).c_str(),
                           signedNumber("%.3f", d[1]).c_str(), signedNumber("%.3f", d[2]).c_str()));
    // Only a picture that is not the whole path says which steps it leaves
    // out and which refinements it adds.
    const std::string off = effectList(TARV_DEFAULT_EFFECTS & ~v.effects);
    const std::string added = effectList(v.effects & ~TARV_DEFAULT_EFFECTS);
    if (!off.empty()) lines.push_back("Effects off: " + off);
    if (!added.empty()) lines.push_back("Extra effects on: " + added);
    return lines;
}

void drawReadout(const viewSettings &view)
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // Legible in a small window, in proportion in a large picture.
    const float size = std::fmax(13.0f, float(vp[3]) / 36.0f);
    const float pad = size * 0.4f, line = size * 1.25f;
    const std::vector<std::string> lines = readoutLines(view);
    float width = 0.0f;
    for (const std::string &l : lines) width = std::fmax(width, textWidth(size, l.c_str()));
    const float shade[4] = {0.0f, 0.0f, 0.0f, 0.55f}, ink[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    textBegin();
    textRect(pad, pad, width + 2.0f * pad, float(lines.size()) * line + 2.0f * pad - (line - size), shade);
    float y = 2.0f * pad;
    for (const std::string &l : lines) {
        textDraw(2.0f * pad, y, size, ink, l.c_str());
        y += line;
    }
    textEnd();
}
