// The colour legend's content: which colours the moving frame shows where,
// at the current speed, under the colour model in use, and its words; no
// drawing (legend.cpp lays it out over the picture, the browser as text).
#include "overlay.h"
#include "legend_parts.h"

#include "model.h"
#include "mubo.h"
#include "tarv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace legendParts {

const double lightSpeed = 299792458.0; // m/s

std::string printed(const char *fmt, double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, x);
    return buf;
}

} // namespace legendParts

using legendParts::bandColour;
using legendParts::printed;

namespace {

constexpr double daylightKelvin = 6500.0;

// A colour whose hue is the band's blue end: at factor f/blue it takes the
// band's colour of frequency f (the hue scale is linear in frequency).
const GLfloat bandTop[4] = {0.5f, 0.0f, 1.0f, 1.0f};

} // namespace

void legendParts::bandColour(const viewSettings &view, double f, float out[4])
{
    GLfloat red, blue;
    tarvGetBand(&red, &blue);
    tarvSetEffects(TARV_DOPPLER);
    tarvShiftRGBA(bandTop, f / blue, out);
    tarvSetEffects(view.effects);
}

namespace {

int colourModelOf(const viewSettings &view)
{
    if (!(view.effects & TARV_DOPPLER)) return LEGEND_NO_SHIFT;
    return (view.effects & TARV_SPECTRAL) ? LEGEND_SPECTRAL : LEGEND_HUE_SHIFT;
}

// The diffuse colours of what moves, the most widely used first.
std::vector<std::array<float, 4>> movingColours(const viewSettings &view, int &more)
{
    std::vector<std::array<float, 4>> colours;
    std::array<float, 4> c{};
    float specular[4];
    more = 0;
    if (view.restFrame == VIEW_OBJECT_AT_REST) {
        muboGetWorldMaterial(specular, c.data());
        colours.push_back(c);
        return colours;
    }
    if (overlayShowsModel(view) && modelMaterialCount() > 0) {
        // Materials of one colour count as one; a file may split a material into several blocks.
        std::vector<std::pair<long, std::array<float, 4>>> found;
        for (int i = 0; i < modelMaterialCount(); ++i) {
            const long n = modelGetMaterial(i, c.data(), specular);
            auto same = std::find_if(found.begin(), found.end(), [&](const auto &f) { return f.second == c; });
            if (same != found.end())
                same->first += n;
            else
                found.push_back({n, c});
        }
        std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &f : found)
            if (colours.size() < std::size_t(legendMaterialsShown)) colours.push_back(f.second);
        more = int(found.size() - colours.size());
        return colours;
    }
    muboGetObjectMaterial(specular, c.data());
    colours.push_back(c);
    return colours;
}

legendSwatch swatchOf(const viewSettings &view, const std::array<float, 4> &rest, const legendPlace &place)
{
    legendSwatch s{};
    tarvShiftRGBA(rest.data(), place.factor, s.rgba);
    if (colourModelOf(view) == LEGEND_HUE_SHIFT) {
        // A colour with a hue that the shift alone turns white left the band.
        float hueOnly[4];
        tarvSetEffects(TARV_DOPPLER);
        tarvShiftRGBA(rest.data(), place.factor, hueOnly);
        tarvSetEffects(view.effects);
        const bool grey = rest[0] == rest[1] && rest[1] == rest[2];
        s.outsideBand = !grey && hueOnly[0] == 1.0f && hueOnly[1] == 1.0f && hueOnly[2] == 1.0f;
    }
    if (colourModelOf(view) == LEGEND_SPECTRAL) {
        // Where the light exceeds display white the screen dims it as a whole.
        GLint over = 0;
        tarvSpectralBrightness(rest.data(), place.factor, &over);
        s.clipped = (view.effects & TARV_SEARCHLIGHT) && over != 0;
    } else {
        const float top = std::max({s.rgba[0], s.rgba[1], s.rgba[2]});
        s.clipped = (view.effects & TARV_SEARCHLIGHT) && !s.outsideBand && place.brightness > 1.0 && top >= 0.9995f;
    }
    return s;
}

} // namespace

std::string legendTemperature(double factor) { return printed("%.0f K", factor * daylightKelvin); }

legendContent legendFor(const viewSettings &view)
{
    tarvSetDoppler(view.narrowDoppler ? 1 : 0);
    tarvSetEffects(view.effects);
    legendContent c;
    c.colourModel = colourModelOf(view);
    c.searchlight = (view.effects & TARV_SEARCHLIGHT) != 0;
    const double b = std::fabs(view.speed);
    const bool exact = (view.effects & TARV_EXACT_DOPPLER) != 0;
    // The classical factor is the exact one times gamma.
    const bool classical = (view.effects & TARV_CLASSICAL_DOPPLER) != 0;
    const speedFactors f = viewSpeedFactors(b);
    const double g = classical ? f.gamma : 1.0;
    c.places = {
        {"at rest", "at rest", 1.0, 1.0},
        {"approaching", "ahead", g * f.ahead, 0.0},
        {"at right angles", "across", classical ? 1.0 : exact ? 1.0 / f.gamma : f.gamma, 0.0},
        {"receding", "behind", g * f.behind, 0.0},
    };
    const std::vector<std::array<float, 4>> colours = movingColours(view, c.moreMaterials);
    for (legendPlace &p : c.places) {
        if (c.colourModel == LEGEND_SPECTRAL) {
            // The light as it arrives against the rest light, as computed,
            // before the screen's white limits what is drawn.
            p.brightness = tarvSpectralBrightness(colours.front().data(), p.factor, nullptr);
        } else {
            p.brightness = p.factor * p.factor * p.factor;
        }
        if (!c.searchlight) p.brightness = 1.0;
    }
    for (const auto &rest : colours) {
        std::vector<legendSwatch> row;
        for (const legendPlace &p : c.places) row.push_back(swatchOf(view, rest, p));
        c.rows.push_back(row);
    }
    switch (c.colourModel) {
    case LEGEND_SPECTRAL: c.title = "Colours: spectral, lit by daylight (6500 K at rest)"; break;
    case LEGEND_HUE_SHIFT:
        c.title = view.narrowDoppler ? "Colours: hue shift in the visible band" : "Colours: hue shift in the wide band";
        break;
    default:
        c.title = c.searchlight ? "Colour shift off: hues as at rest, brightness \xC3\x97 D\xC2\xB3 (searchlight)"
                                : "Colour shift off: every colour as at rest";
        break;
    }
    const std::string speed = printed("%.3f c", b);
    if (view.restFrame == VIEW_OBJECT_AT_REST)
        c.whose = "The world moves at " + speed + ": the grass's colours";
    else if (overlayShowsModel(view))
        c.whose = "The model's colours at " + speed + ":";
    else
        c.whose = "The object's colours at " + speed + ":";
    const bool factorMatters = c.colourModel != LEGEND_NO_SHIFT || c.searchlight;
    const char *which = classical ? "Classical factor " : exact ? "Exact factor " : "Stated factor ";
    c.formula = factorMatters ? std::string(which) + legendFormula(view) : "";
    return c;
}

std::vector<legendEntry> legendEntries(const viewSettings &view)
{
    const legendContent c = legendFor(view);
    std::vector<legendEntry> entries;
    for (std::size_t i = 1; i < c.places.size(); ++i) {
        legendEntry e{c.places[i].where, c.places[i].factor, {0, 0, 0, 0}};
        std::copy(c.rows[0][i].rgba, c.rows[0][i].rgba + 4, e.rgba);
        entries.push_back(e);
    }
    return entries;
}

const char *legendFormula(const viewSettings &view)
{
    if (!(view.effects & (TARV_DOPPLER | TARV_SEARCHLIGHT))) return "Colour shift off: every colour as at rest";
    if (view.effects & TARV_CLASSICAL_DOPPLER) return "D = 1 / (1 \xE2\x88\x92 \xCE\xB2 cos \xCE\xB8)";
    return (view.effects & TARV_EXACT_DOPPLER) ? "D = 1 / (\xCE\xB3 (1 \xE2\x88\x92 \xCE\xB2 cos \xCE\xB8))"
                                               : "D = \xCE\xB3 (1 + \xCE\xB2 cos \xCE\xB8)";
}

const char *const legendThetaLine = "\xCE\xB8: between the motion and the line of sight from the object to the eye";

std::string legendFactorText(double factor) { return printed("%.3f", factor); }

std::string legendBrightnessText(double brightness, bool clipped)
{
    return printed(brightness < 0.1 ? "\xC3\x97%.3f" : "\xC3\x97%.2f", brightness) + (clipped ? " clipped" : "");
}

std::string legendMoreText(int more) { return printed("and %.0f more", double(more)); }
