// The readout: the numbers behind the picture, in its top-left corner.
#include "overlay.h"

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

// The direction the camera looks, in scene coordinates. The view rotation
// R turns the scene into the eye's frame, where the eye looks along -z; in
// the scene that is R^T (0, 0, -1): the rotation by -angle applied to -z.
void lookDirection(const viewSettings &v, double d[3])
{
    const double len = std::sqrt(v.rotAxis[0] * v.rotAxis[0] + v.rotAxis[1] * v.rotAxis[1] +
                                 v.rotAxis[2] * v.rotAxis[2]);
    d[0] = 0.0, d[1] = 0.0, d[2] = -1.0;
    if (len == 0.0) return;
    const double k[3] = {v.rotAxis[0] / len, v.rotAxis[1] / len, v.rotAxis[2] / len};
    const double a = -v.angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double u[3] = {0.0, 0.0, -1.0};
    const double kxu[3] = {k[1] * u[2] - k[2] * u[1], k[2] * u[0] - k[0] * u[2], k[0] * u[1] - k[1] * u[0]};
    const double kdu = k[0] * u[0] + k[1] * u[1] + k[2] * u[2];
    for (int i = 0; i < 3; ++i) d[i] = u[i] * c + kxu[i] * s + k[i] * kdu * (1.0 - c);
}

// The effect switches by the names the program's menu gives them, in the
// menu's order.
struct EffectName {
    unsigned bit;
    const char *name;
};
const EffectName effectNames[] = {
    {TARV_CONTRACTION, "length contraction"},     {TARV_LIGHT_DELAY, "light travel time"},
    {TARV_DOPPLER, "colour shift"},               {TARV_EXACT_DOPPLER, "exact Doppler factor"},
    {TARV_SPECTRAL, "spectral colours"},          {TARV_SEARCHLIGHT, "searchlight brightness"},
};

// The names of the switches in `bits`, joined by commas.
std::string effectList(unsigned bits)
{
    std::string list;
    for (const EffectName &e : effectNames) {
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
    lookDirection(v, d);
    lines.push_back(format("Looking towards (%s, %s, %s)", signedNumber("%.3f", d[0]).c_str(),
                           signedNumber("%.3f", d[1]).c_str(), signedNumber("%.3f", d[2]).c_str()));
    // Only a picture that differs from the start says which steps it leaves
    // out and which refinements it adds.
    const unsigned off = VIEW_START_EFFECTS & ~v.effects;
    const unsigned added = v.effects & ~VIEW_START_EFFECTS & (TARV_EXACT_DOPPLER | TARV_SEARCHLIGHT | TARV_SPECTRAL);
    if (off) lines.push_back("Effects off: " + effectList(off));
    if (added) lines.push_back("Extra effects on: " + effectList(added));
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
