// A probed pixel: each frame drawn alone to find which one is in front
// there and how deep, the depth turned back into the seen position, and the
// frame's material colours drawn unlit to read what tarv sends at that point.
#include "probe.h"

#include "motion.h"

#include "mubo.h"
#include "tarv.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

// The two frames as muboDrawGeometry draws them: the frame at rest at speed
// 0, the other at the view's speed.
struct Frame {
    muboDrawProc draw;
    double beta;
    bool isObject;
};

// The frame where the picture puts it (viewFramePlacement), under `effects`.
void drawFrame(const viewSettings &view, const Frame &f, double ct, unsigned effects)
{
    tarvSetLocalTime(ct);
    tarvSetSpeed(f.beta);
    tarvSetEffects(effects);
    viewPlacement placed;
    viewFramePlacement(&view, f.beta, &placed);
    tarvLoadIdentity();
    tarvTranslated(placed.translation[0], placed.translation[1], placed.translation[2]);
    f.draw();
}

float depthAt(int x, int y)
{
    float depth = 1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// The frame's material colour at the pixel: lighting on, but with no lamp
// and a white ambient light, so a fragment is its ambient material colour,
// which the scene sets equal to the diffuse one.
void colourAt(const viewSettings &view, const Frame &f, double ct, unsigned effects, int x, int y, float *rgb)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrame(view, f, ct, effects);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_FLOAT, rgb);
}

void setUnlitMaterialPass()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    for (int i = 0; i < 8; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace

extern "C" {

void pictureProbeAt(const viewSettings *view, double ct, int width, int height, int x, int y, pictureProbe *out)
{
    *out = pictureProbe{};
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const int glY = height - 1 - y;
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    const muboDrawProc object = pictureInMotion(*view, muboDrawObject);
    const Frame frames[2] = {
        {objectRests ? muboDrawWorld : object, view->speed, !objectRests},
        {objectRests ? object : muboDrawWorld, 0.0, objectRests},
    };
    const double keptTime = tarvGetLocalTime(), keptSpeed = tarvGetSpeed();
    const GLbitfield keptEffects = tarvGetEffects();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    setUnlitMaterialPass();

    // The frame nearest the eye at the pixel; the moving frame wins a tie.
    int hit = -1;
    float nearest = 1.0f;
    for (int i = 0; i < 2; ++i) {
        glClear(GL_DEPTH_BUFFER_BIT);
        drawFrame(*view, frames[i], ct, view->effects);
        const float d = depthAt(x, glY);
        if (d < nearest) {
            nearest = d;
            hit = i;
        }
    }
    if (hit >= 0) {
        const Frame &f = frames[hit];
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double seen[3];
        gluUnProject(x + 0.5, glY + 0.5, nearest, model, projection, viewport, &seen[0], &seen[1], &seen[2]);
        viewSettings at = *view;
        at.localTime = ct;
        out->what = !f.isObject ? PROBE_GROUND : objectRests ? PROBE_REST : PROBE_MOVING;
        pictureEventOfPartSeen(&at, out->what, seen, &out->event);
        // The position steps alone give the colour as set at the same place.
        colourAt(*view, f, ct, view->effects & (TARV_CONTRACTION | TARV_LIGHT_DELAY), x, glY, out->restColour);
        colourAt(*view, f, ct, view->effects, x, glY, out->seenColour);
    }
    glPopAttrib();
    tarvSetEffects(keptEffects);
    tarvSetSpeed(keptSpeed);
    tarvSetLocalTime(keptTime);
}

void pictureProbeFollow(const viewSettings *view, pictureProbe *out)
{
    *out = pictureProbe{};
    if (view->probe == PROBE_NOTHING) return;
    // Whether the object or the ground moves follows the frame chosen now.
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    out->what = view->probe == PROBE_GROUND ? PROBE_GROUND : objectRests ? PROBE_REST : PROBE_MOVING;
    pictureEventOfPart(view, out->what, view->probePoint, &out->event);
    const GLfloat set[4] = {view->probeColour[0], view->probeColour[1], view->probeColour[2], 1.0f};
    GLfloat seen[4];
    tarvShiftRGBA(set, out->event.D, seen);
    for (int i = 0; i < 3; ++i) {
        out->restColour[i] = set[i];
        out->seenColour[i] = seen[i];
    }
}

int pictureProbeJson(const pictureProbe *p, char *out, int size)
{
    if (p->what == PROBE_NOTHING) return std::snprintf(out, size_t(size), "{\"hit\": false}");
    static const char *const names[] = {"", "moving", "rest", "ground"};
    const clockEvent &e = p->event;
    return std::snprintf(
        out, size_t(size),
        "{\"hit\": true, \"object\": \"%s\", \"rest\": [%.9g, %.9g, %.9g], \"now\": [%.9g, %.9g, %.9g], "
        "\"seen\": [%.9g, %.9g, %.9g], \"emission_ct\": %.9g, \"light_time\": %.9g, \"theta_deg\": %.9g, "
        "\"D\": %.9g, \"proper_time\": %.9g, \"velocity\": [%.9g, %.9g, %.9g], "
        "\"rest_colour\": [%.4f, %.4f, %.4f], "
        "\"seen_colour\": [%.4f, %.4f, %.4f]}",
        names[p->what], e.rest[0], e.rest[1], e.rest[2], e.now[0], e.now[1], e.now[2], e.seen[0], e.seen[1],
        e.seen[2], e.emissionCt, e.lightTime, e.thetaDeg, e.D, e.properTime, e.velocity[0], e.velocity[1],
        e.velocity[2], p->restColour[0], p->restColour[1],
        p->restColour[2], p->seenColour[0], p->seenColour[1], p->seenColour[2]);
}

} // extern "C"
