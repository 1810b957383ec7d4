// The view record's start values and its comparison: no OpenGL, so that
// every edition of the picture shares them.
#include "picture.h"

#include "overlay.h"

#include "effects.h"
#include "tarv.h"

#include <algorithm>
#include <cmath>

extern "C" {

speedFactors viewSpeedFactors(double beta)
{
    const double b = std::fabs(beta);
    speedFactors f;
    f.gamma = 1.0 / std::sqrt(1.0 - b * b);
    f.ahead = std::sqrt((1.0 + b) / (1.0 - b));
    f.behind = 1.0 / f.ahead;
    return f;
}

void viewSettingsInit(viewSettings *view)
{
    *view = viewSettings{};
    view->pos[1] = -12.5;
    view->rotAxis[1] = 9.0;
    view->restFrame = VIEW_WORLD_AT_REST;
    view->object = VIEW_LATTICE;
    view->detail = 50;
    view->narrowDoppler = 1;
    view->effects = effectsAtStart();
    view->readout = 1;
    view->frozen = 1;
    view->drawing = VIEW_DRAW_ARRAYS;
    view->timeRate = 1.0;
    view->overlayScale = 1.0;
    view->motion = VIEW_MOTION_UNIFORM;
    view->acceleration = 0.04;
    view->accelerateAt = 0.0;
    view->accelerateFor = 20.0;
    view->rimSpeed = 0.5;
}

// The drawing counts too: every drawing makes the same pixels, but a new
// one is to be seen at work at once.
int viewShowsSame(const viewSettings *a, const viewSettings *b)
{
    for (int i = 0; i < 3; ++i)
        if (a->pos[i] != b->pos[i] || a->rotAxis[i] != b->rotAxis[i]) return 0;
    return a->angle == b->angle && a->restFrame == b->restFrame && a->object == b->object && a->model == b->model &&
           a->detail == b->detail && a->modelRealSize == b->modelRealSize && a->fog == b->fog &&
           a->texture == b->texture && a->narrowDoppler == b->narrowDoppler && a->speed == b->speed &&
           a->localTime == b->localTime && a->effects == b->effects && a->readout == b->readout &&
           a->legend == b->legend && a->restShape == b->restShape && a->clocks == b->clocks &&
           a->compare == b->compare && a->probe == b->probe && a->probePoint[0] == b->probePoint[0] &&
           a->probePoint[1] == b->probePoint[1] && a->probePoint[2] == b->probePoint[2] && a->overlayScale == b->overlayScale &&
           a->presenting == b->presenting && a->drawing == b->drawing && a->motion == b->motion && a->acceleration == b->acceleration &&
           a->accelerateAt == b->accelerateAt && a->accelerateFor == b->accelerateFor && a->rimSpeed == b->rimSpeed &&
           a->timeOrigin == b->timeOrigin;
}
// A field added to the record must be added above too (if the picture shows it).
static_assert(sizeof(viewSettings) == (sizeof(void *) == 8 ? 264 : 256), "viewShowsSame compares every field the picture shows");


void viewFramePlacement(const viewSettings *view, double beta, viewPlacement *out)
{
    for (int i = 0; i < 3; ++i) out->translation[i] = view->pos[i];
    out->clockOffset = 0.0;
    // At the camera: tarv's own origin, the eye's place at ct = 0.
    if (view->timeOrigin == VIEW_TIME_ORIGIN_CAMERA) {
        out->originZ = 0.0;
        return;
    }
    out->originZ = view->pos[2];
    if (!(view->effects & TARV_CONTRACTION) || beta == 0.0) return;
    // The eye's event (ct = 0 at -pos) in the moving frame's own
    // coordinates is z' = -gamma pos[2], t' = gamma beta pos[2]; tarv's
    // coordinates of the frame start there.
    const double gamma = 1.0 / std::sqrt(1.0 - beta * beta);
    out->translation[2] = gamma * view->pos[2];
    out->clockOffset = gamma * beta * view->pos[2];
    out->originZ = out->translation[2];
}

void viewCompared(const viewSettings *view, viewSettings *out)
{
    *out = *view;
    out->compare = VIEW_COMPARE_OFF;
    switch (view->compare) {
    case VIEW_COMPARE_MEASURED: out->effects &= ~TARV_LIGHT_DELAY; break;
    // A Newtonian eye: light at c in the frame at rest, so the light's
    // travel time counts, but no contraction and no time dilation, so the
    // classical Doppler factor.
    case VIEW_COMPARE_NEWTONIAN:
        out->effects = (out->effects & ~TARV_CONTRACTION) | TARV_LIGHT_DELAY | TARV_CLASSICAL_DOPPLER;
        break;
    case VIEW_COMPARE_REST: out->effects = 0; break;
    default: break;
    }
}

} // extern "C"

float compareDividerWidthAt(double ratio) { return std::max(4.0f, std::round(4.0f * float(ratio))); }

void compareDividerBars(int x, double ratio, compareDividerBar bars[2])
{
    const float w = compareDividerWidthAt(ratio), edge = std::max(1.0f, std::round(w / 4.0f));
    bars[0] = {float(x) - w / 2.0f, w, {0.0f, 0.0f, 0.0f, 1.0f}};
    bars[1] = {float(x) - w / 2.0f + edge, w - 2.0f * edge, {0.78f, 0.78f, 0.82f, 1.0f}};
}

extern "C" {

const char *viewCompareLabel(int compare)
{
    switch (compare) {
    case VIEW_COMPARE_MEASURED: return "Measured";
    case VIEW_COMPARE_NEWTONIAN: return "Newtonian";
    case VIEW_COMPARE_REST: return "Rest shape";
    default: return "As set";
    }
}

} // extern "C"
