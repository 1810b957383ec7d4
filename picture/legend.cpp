// The colour legend: which colour means which frequency, and where the
// object's own colour lands at the current speed.
#include "overlay.h"

#include "mubo.h"
#include "tarv.h"
#include "text.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double lightSpeed = 299792458.0; // m/s

// A colour whose hue is the band's blue end: at factor f/blue it takes the
// band's colour of frequency f (the hue scale is linear in frequency).
const GLfloat bandTop[4] = {0.5f, 0.0f, 1.0f, 1.0f};

double gammaOf(double beta) { return 1.0 / std::sqrt(1.0 - beta * beta); }

// The band's colour at frequency f (10^13 Hz), the hue shift alone.
void bandColour(double f, float out[4])
{
    GLfloat red, blue;
    tarvGetBand(&red, &blue);
    const GLbitfield effects = tarvGetEffects();
    tarvSetEffects(TARV_DOPPLER);
    tarvShiftRGBA(bandTop, f / blue, out);
    tarvSetEffects(effects);
}

} // namespace

std::vector<legendEntry> legendEntries(const viewSettings &view)
{
    const double b = std::fabs(view.speed);
    const bool exact = (view.effects & TARV_EXACT_DOPPLER) != 0;
    const struct {
        const char *where;
        double factor;
    } places[] = {
        {"approaching", std::sqrt((1.0 + b) / (1.0 - b))},
        {"at right angles", exact ? 1.0 / gammaOf(b) : gammaOf(b)},
        {"receding", std::sqrt((1.0 - b) / (1.0 + b))},
    };
    float own[4];
    muboGetObjectColour(own);
    std::vector<legendEntry> entries;
    for (const auto &p : places) {
        legendEntry e{p.where, p.factor, {0, 0, 0, 0}};
        tarvShiftRGBA(own, p.factor, e.rgba);
        entries.push_back(e);
    }
    return entries;
}

const char *legendFormula(const viewSettings &view)
{
    if (!(view.effects & TARV_DOPPLER)) return "Doppler colours off: every colour as at rest";
    return (view.effects & TARV_EXACT_DOPPLER) ? "D = 1 / (\xCE\xB3 (1 \xE2\x88\x92 \xCE\xB2 cos \xCE\xB8))"
                                               : "D = \xCE\xB3 (1 + \xCE\xB2 cos \xCE\xB8)";
}

void drawLegend(const viewSettings &view)
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const float size = std::fmax(12.0f, float(vp[3]) / 42.0f);
    const float pad = size * 0.4f, line = size * 1.3f;
    const float barW = size * 16.0f, barH = size * 1.1f;
    const float barX = size * 1.4f; // room for the first tick's label
    const char *thetaLine = "\xCE\xB8: between the motion and the line of sight from the object to the eye";
    const float boxW = std::fmax(barX + barW + size + barH + pad + textWidth(size * 0.85f, "shifted outside"),
                                 std::fmax(textWidth(size * 0.8f, thetaLine), textWidth(size, legendFormula(view)))) +
                       2.0f * pad;
    const float boxH = 9.4f * line + 2.0f * pad;
    const float x0 = pad, y0 = float(vp[3]) - boxH - pad;
    const float shade[4] = {0.0f, 0.0f, 0.0f, 0.6f}, ink[4] = {1, 1, 1, 1}, white[4] = {1, 1, 1, 1};
    GLfloat red, blue;
    tarvGetBand(&red, &blue);
    const bool visible = view.narrowDoppler != 0;

    textBegin();
    textRect(x0, y0, boxW, boxH, shade);
    float x = x0 + pad, y = y0 + pad;
    textDraw(x, y, size, ink, visible ? "Colours: the visible band" : "Colours: the wide false-colour band");
    y += line;
    x += barX;
    // The bar, red end on the left, in steps fine enough to look smooth.
    const int steps = 64;
    for (int i = 0; i < steps; ++i) {
        float c0[4], c1[4];
        bandColour(red + (blue - red) * double(i) / steps, c0);
        bandColour(red + (blue - red) * double(i + 1) / steps, c1);
        textGradient(x + barW * float(i) / steps, y, barW / steps + 0.5f, barH, c0, c1);
    }
    // White: any frequency the band does not hold.
    textRect(x + barW + size, y, barH, barH, white);
    textDraw(x + barW + size + barH + pad, y, size * 0.85f, ink, "shifted outside");
    textDraw(x + barW + size + barH + pad, y + line * 0.8f, size * 0.85f, ink, "the band");
    // Wavelength ticks under the bar.
    const double visibleTicks[] = {700, 600, 500, 400};
    const double wideTicks[] = {1000, 600, 400, 300};
    const double *ticks = visible ? visibleTicks : wideTicks;
    const int tickCount = 4;
    const float tickY = y + barH;
    for (int i = 0; i < tickCount; ++i) {
        const double f = lightSpeed / (ticks[i] * 1e-9) / 1e13;
        const float tx = x + barW * float((f - red) / (blue - red));
        textRect(tx - 0.5f, tickY, 1.5f, size * 0.3f, ink);
        char label[32];
        std::snprintf(label, sizeof label, "%.0f nm", ticks[i]);
        const float w = textWidth(size * 0.8f, label);
        textDraw(tx - w / 2.0f, tickY + size * 0.35f, size * 0.8f, ink, label);
    }
    y = tickY + size * 0.35f + line;
    x -= barX;
    // Where the object's own colour lands at this speed.
    char head[96];
    std::snprintf(head, sizeof head, "The object's colour at %.3f c:", std::fabs(view.speed));
    textDraw(x, y, size, ink, head);
    y += line;
    float own[4];
    muboGetObjectColour(own);
    textRect(x, y, barH, barH, own);
    textDraw(x + barH + pad, y, size, ink, "at rest");
    y += line;
    for (const legendEntry &e : legendEntries(view)) {
        textRect(x, y, barH, barH, e.rgba);
        char text[96];
        std::snprintf(text, sizeof text, "%s: D = %.3f", e.where, e.factor);
        textDraw(x + barH + pad, y, size, ink, text);
        y += line;
    }
    textDraw(x, y, size, ink, legendFormula(view));
    y += line;
    textDraw(x, y, size * 0.8f, ink, thetaLine);
    textEnd();
}
