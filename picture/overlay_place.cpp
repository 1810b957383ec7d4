// Where the readout, the legend and the probe's panel stand and how large
// they are: sized for the screen's density and the window, in the forms
// that keep them within their share of the picture, shrunk together until
// they fit.
#include "overlay.h"

#include "probe_panel.h"
#include "text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

double pixelRatio = 1.0;

// Words smaller than this (logical pixels) make the overlays take their
// shorter forms, which gives the rest more room.
constexpr float smallestComfortable = 10.0f;

// A sheet in a corner of the picture.
struct Cornered {
    const OverlaySheet *sheet;
    bool right, bottom;
};

// The largest scale (at most 1) at which the sheets fit the picture in their
// corners with margins m and no two overlap: two on one side stand one above
// the other, two along one edge side by side, two in opposite corners either
// way. Empty sheets claim nothing. The top `reserved` pixels of the right
// side are kept free: what stands there on the right has only the rest.
float fitCorners(const std::vector<Cornered> &sheets, float m, float w, float h, float reserved)
{
    const auto tall = [&](const Cornered &c) { return c.right ? std::max(1.0f, h - reserved) : h; };
    float k = 1.0f;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const OverlaySheet &a = *sheets[i].sheet;
        if (a.width <= 0.0f) continue;
        k = std::min({k, w / (a.width + 2.0f * m), tall(sheets[i]) / (a.height + 2.0f * m)});
        for (std::size_t j = i + 1; j < sheets.size(); ++j) {
            const OverlaySheet &b = *sheets[j].sheet;
            if (b.width <= 0.0f) continue;
            const float column = std::min(tall(sheets[i]), tall(sheets[j]));
            const float above = column / (a.height + b.height + 3.0f * m), beside = w / (a.width + b.width + 3.0f * m);
            if (sheets[i].right == sheets[j].right)
                k = std::min(k, above);
            else if (sheets[i].bottom == sheets[j].bottom)
                k = std::min(k, beside);
            else
                k = std::min(k, std::max(above, beside));
        }
    }
    return k;
}

float areaOf(const OverlaySheet &s) { return s.width * s.height; }

// In logical pixels: legible in a small window, in proportion in a large
// picture; then in device pixels.
float wordSize(const viewSettings &view, int width, int height, double ratio)
{
    const float r = float(ratio > 0.0 ? ratio : 1.0);
    const float scale = float(overlayScaleShown(view));
    const float logical = std::max(12.0f, std::min(float(height) / r / 44.0f, float(width) / r / 58.0f));
    return logical * scale * r;
}

} // namespace

double overlayScaleShown(const viewSettings &view)
{
    const double set = view.overlayScale > 0.0 ? view.overlayScale : 1.0;
    // Read from the back of a room: twice the size, or the larger one set.
    return view.presenting ? std::max(2.0, set) : set;
}

float overlayWordSize(const viewSettings &view, int width, int height)
{
    return wordSize(view, width, height, pixelRatio);
}

extern "C" void pictureSetPixelRatio(double ratio) { pixelRatio = ratio > 0.0 ? ratio : 1.0; }

double overlayPixelRatio() { return pixelRatio; }

namespace {

// The placement and the sheets laid out at the size they are drawn at.
struct Arranged {
    overlayPlacement p{};
    OverlaySheet readout, legend, probe;
};

// The forms the overlays take in turn while the fuller ones do not fit the
// budget at a comfortable size.
struct OverlayForms {
    bool compactReadout;
    int legendForm;
    bool compactProbe;
};
constexpr OverlayForms overlayForms[] = {
    {false, LEGEND_FORM_FULL, false},
    {true, LEGEND_FORM_FULL, false},
    {true, LEGEND_FORM_NO_THETA, false},
    {true, LEGEND_FORM_ONE_ROW, true},
};

// Where the probe's panel and the legend may stand (the readout stands top left).
struct Corners {
    bool probeBottom, legendRight;
};
constexpr Corners cornerChoices[] = {{false, false}, {false, true}, {true, false}};

// The probe panel's words against the others'.
constexpr float probeWords = 0.9f;

Arranged arrange(const viewSettings &view, int width, int height, double ratio, float reservedTop)
{
    Arranged a;
    overlayPlacement &p = a.p;
    const float W = float(width), H = float(height), r = float(ratio > 0.0 ? ratio : 1.0);
    const float budget = overlayBudgetShare * W * H;
    p.budgetLeft = budget;
    const bool probe = view.probe && !probeLines(view).empty();
    if (!view.readout && !view.legend && !probe) return a;
    const float size = wordSize(view, width, height, ratio), margin = size * 0.5f;
    const float reserved = std::clamp(reservedTop, 0.0f, H);
    const float logical = size / r;

    auto sheets = [&](const OverlayForms &f, float s, OverlaySheet &rs, OverlaySheet &ls, OverlaySheet &ps) {
        rs = view.readout ? readoutSheet(view, s, f.compactReadout) : OverlaySheet{};
        ls = view.legend ? legendSheet(view, s, f.legendForm) : OverlaySheet{};
        ps = probe ? probeSheet(view, s * probeWords, f.compactProbe) : OverlaySheet{};
    };
    OverlayForms forms = overlayForms[0];
    float k = 1.0f;
    Corners corners = cornerChoices[0];
    for (const OverlayForms &f : overlayForms) {
        OverlaySheet rs, ls, ps;
        sheets(f, size, rs, ls, ps);
        // The readout keeps its corner; the probe's panel and the legend take
        // the corners that let all be largest, the first such in this order.
        forms = f;
        k = -1.0f;
        for (const Corners &c : cornerChoices) {
            const float fit = fitCorners({{&rs, false, false}, {&ps, true, c.probeBottom}, {&ls, c.legendRight, true}},
                                         margin, W, H, reserved);
            if (fit > k) k = fit, corners = c;
        }
        const float area = (areaOf(rs) + areaOf(ls) + areaOf(ps)) * k * k;
        if (area <= budget && k * logical >= smallestComfortable) break;
        // The shortest forms shrink to the budget when they must.
        if (&f == &overlayForms[std::size(overlayForms) - 1] && area > budget) k *= std::sqrt(budget / area);
    }
    // Whole pixels for the corners, so the backing's edges are sharp.
    const float m = std::round(margin * k);
    // Laid out again at the size they are drawn at: the few lengths that
    // do not scale (a tick's width) make that extent the true one.
    sheets(forms, size * k, a.readout, a.legend, a.probe);
    if (view.readout) p.readout = {m, m, a.readout.width, a.readout.height, size * k};
    if (view.legend) {
        const float lw = a.legend.width, lh = a.legend.height;
        p.legend = {corners.legendRight ? std::floor(W - m - lw) : m, std::floor(H - m - lh), lw, lh, size * k};
    }
    if (probe) {
        const float pw = a.probe.width, ph = a.probe.height;
        p.probe = {std::floor(W - m - pw), corners.probeBottom ? std::floor(H - m - ph) : std::ceil(reserved) + m, pw, ph,
                   size * k * probeWords};
    }
    p.legendForm = forms.legendForm;
    p.compactReadout = forms.compactReadout;
    p.compactProbe = forms.compactProbe;
    p.budgetLeft = std::max(0.0f, budget - (areaOf(a.readout) + areaOf(a.legend) + areaOf(a.probe)));
    return a;
}

} // namespace

// The readout's lines as a sheet (readout.cpp writes them, free of drawing).
OverlaySheet readoutSheet(const viewSettings &view, float size, bool compact)
{
    OverlaySheet sheet;
    const float pad = size * 0.45f, line = size * 1.25f;
    float y = pad;
    for (const std::string &l : compact ? readoutCompactLines(view) : readoutLines(view)) {
        sheet.words(pad, y, size, overlayInk, l);
        y += line;
    }
    sheet.close(pad);
    return sheet;
}

overlayPlacement placeOverlays(const viewSettings &view, int width, int height, double ratio, float reservedTop)
{
    return arrange(view, width, height, ratio, reservedTop).p;
}

void drawOverlays(const viewSettings &view, float reservedTop)
{
    if (!view.readout && !view.legend && !view.probe) return;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const Arranged a = arrange(view, vp[2], vp[3], pixelRatio, reservedTop);
    textBegin();
    if (a.p.legend.w > 0.0f) a.legend.draw(a.p.legend.x, a.p.legend.y);
    if (a.p.readout.w > 0.0f) a.readout.draw(a.p.readout.x, a.p.readout.y);
    if (a.p.probe.w > 0.0f) a.probe.draw(a.p.probe.x, a.p.probe.y);
    textEnd();
}

float compareDividerWidth() { return compareDividerWidthAt(pixelRatio); }

overlayBox compareLabelBox(const viewSettings &half, int width, int height, const char *label, bool dividerRight)
{
    const float size = std::max(float(height) / 24.0f, 14.0f), pad = size * 0.35f;
    const float w = textWidth(size, label) + 2 * pad, h = size + 2 * pad;
    // At the half's top right (the legend keeps the bottom), a pad clear of
    // the divider beside it.
    const float inset = pad + (dividerRight ? compareDividerWidth() / 2.0f : 0.0f);
    overlayBox box{std::floor(float(width) - w - inset), 0.0f, w, h, size};
    const overlayBox r = placeOverlays(half, width, height, pixelRatio).readout;
    if (r.w > 0.0f && box.x < r.x + r.w + pad) box.y = std::floor(r.y + r.h + pad);
    return box;
}

void drawCompareLabel(const overlayBox &box, const char *label)
{
    const float pad = box.textSize * 0.35f;
    const float backing[4] = {0.0f, 0.0f, 0.0f, 0.85f}, ink[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    textBegin();
    textRect(box.x, box.y, box.w, box.h, backing);
    textDraw(box.x + pad, box.y + pad, box.textSize, ink, label);
    textEnd();
}
