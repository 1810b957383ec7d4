// The moving frame's clocks over the picture: each one's event found from
// its rest position as tarv places the vertex, projected as OpenGL projects
// the picture, and labelled with the time its own clock shows there.
#include "clock_faces.h"

#include "overlay.h"
#include "probe.h"

#include "text.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

std::vector<clockFace> clockFaces(const viewSettings &view)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<clockFace> faces;
    // The clocks are the moving frame's: the grass's while the object rests.
    const int part = view.restFrame == VIEW_OBJECT_AT_REST ? PROBE_GROUND : PROBE_MOVING;
    for (const std::vector<double> &p : clockRestPoints(view)) {
        // Where the picture puts the frame, and the point's own clock.
        const double own[3] = {p[0], p[1], p[2]};
        clockFace f;
        pictureEventOfPart(&view, part, own, &f.event);
        double wx, wy, wz;
        if (!gluProject(f.event.seen[0], f.event.seen[1], f.event.seen[2], model, projection, viewport, &wx, &wy,
                        &wz))
            continue;
        // Behind the eye, or beyond the far plane.
        if (!(wz > 0.0 && wz < 1.0)) continue;
        f.x = wx - viewport[0];
        f.y = (viewport[1] + viewport[3]) - wy;
        f.depth = wz;
        faces.push_back(f);
    }
    std::sort(faces.begin(), faces.end(), [](const clockFace &a, const clockFace &b) { return a.depth > b.depth; });
    return faces;
}

void drawClocks(const viewSettings &view, float reservedTop)
{
    const std::vector<clockFace> faces = clockFaces(view);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The size of every word over the picture: the screen's density and
    // the overlays' scale count.
    const float size = overlayWordSize(view, viewport[2], viewport[3]);
    const float pad = size * 0.3f;
    const float backing[4] = {0.05f, 0.05f, 0.08f, 0.85f};
    const float rim[4] = {0.95f, 0.85f, 0.3f, 1.0f};
    const float ink[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The labels share the overlays' budget and keep clear of their panels,
    // of each other and of the picture's edges: the nearest clocks first.
    const overlayPlacement placed = placeOverlays(view, viewport[2], viewport[3], overlayPixelRatio(), reservedTop);
    struct Label {
        const clockFace *face;
        float x, y, w, h;
        std::string text;
    };
    std::vector<Label> labels;
    std::vector<overlayBox> taken;
    for (const overlayBox &b : {placed.readout, placed.legend, placed.probe})
        if (b.w > 0.0f) taken.push_back(b);
    float left = placed.budgetLeft;
    for (auto f = faces.rbegin(); f != faces.rend(); ++f) {
        // The reading with a true minus sign, as the readout writes numbers.
        char text[32];
        clockReadingText(f->event.properTime, text, sizeof text);
        const float w = textWidth(size, text) + 2 * pad, h = size + 2 * pad;
        const float x = float(f->x) - w / 2, y = float(f->y) - h - size * 0.4f;
        // With its rim, one pixel round.
        const overlayBox box{x - 1, y - 1, w + 2, h + 2, size};
        const bool inside = box.x >= 0.0f && box.y >= 0.0f && box.x + box.w <= float(viewport[2]) &&
                            box.y + box.h <= float(viewport[3]);
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const overlayBox &o) {
            return box.x < o.x + o.w && o.x < box.x + box.w && box.y < o.y + o.h && o.y < box.y + box.h;
        });
        if (!inside || !clear || box.w * box.h > left) continue;
        left -= box.w * box.h;
        taken.push_back(box);
        labels.push_back({&*f, x, y, w, h, text});
    }
    textBegin();
    // A marker on every point itself, the dials just above them, farthest first.
    for (const clockFace &f : faces) textRect(float(f.x) - 2, float(f.y) - 2, 4, 4, rim);
    for (auto l = labels.rbegin(); l != labels.rend(); ++l) {
        textRect(l->x - 1, l->y - 1, l->w + 2, l->h + 2, rim);
        textRect(l->x, l->y, l->w, l->h, backing);
        textDraw(l->x + pad, l->y + pad, size, ink, l->text.c_str());
    }
    textEnd();
}
