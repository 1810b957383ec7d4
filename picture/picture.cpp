// One picture from the viewer's settings: the scene settings handed to
// mubo and tarv, then the camera and the scene.
#include "picture.h"

#include "effects.h"

#include "clock_faces.h"
#include "motion.h"
#include "probe_panel.h"
#include "overlay.h"

#include "arrays.h"
#include "model.h"
#include "mubo.h"
#include "tarv.h"
#include "text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The fog and texture switches last made here; a new context has both off.
int fogOn = 0;
int textureOn = 0;
// The switches the double-precision vertex program knows; a later effect
// of tarv's is drawn by the shader only once the program learns it.
constexpr unsigned shaderEffects =
    TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER | TARV_EXACT_DOPPLER | TARV_SEARCHLIGHT | TARV_SPECTRAL;

// The arrays or the shader, where the context can draw so.
bool useArrays(const viewSettings &view)
{
    if (view.drawing == VIEW_DRAW_SHADER)
        return arraysShaderWhyNot()[0] == 0 && (view.effects & ~shaderEffects) == 0 &&
               view.motion == VIEW_MOTION_UNIFORM;
    return view.drawing == VIEW_DRAW_ARRAYS && arraysWhyNot()[0] == 0;
}

// The frames' drawing functions of the drawing in use.
muboDrawProc worldProc(const viewSettings &view) { return useArrays(view) ? arraysDrawWorld : muboDrawWorld; }
muboDrawProc objectProc(const viewSettings &view) { return useArrays(view) ? arraysDrawObject : muboDrawObject; }

// The moving frame's drawing and where it stands for tarv (viewFramePlacement):
// muboDrawGeometry draws the frame at rest under the camera's translation
// first, then the moving frame through drawMovingFramePlaced.
muboDrawProc movingFrameDraw = nullptr;
viewPlacement movingFramePlacement{};

void drawMovingFramePlaced()
{
    tarvLoadIdentity();
    tarvTranslated(movingFramePlacement.translation[0], movingFramePlacement.translation[1],
                   movingFramePlacement.translation[2]);
    movingFrameDraw();
}

void switchCap(GLenum cap, int want, int &current)
{
    want = want != 0;
    if (want == current) return;
    if (want)
        glEnable(cap);
    else
        glDisable(cap);
    current = want;
}

// The moving frame again, with every effect off, at the time the picture
// shows (the scene's time loop may already have wound tarv's time back),
// blended faintly over the scene and hiding nothing behind it.
void drawRestShape(const viewSettings &view)
{
    const double windTo = tarvGetLocalTime();
    tarvSetLocalTime(view.localTime);
    tarvSetSpeed(view.speed);
    tarvSetEffects(0);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.35f);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glDepthMask(GL_FALSE);
    viewSettings shape = view;
    shape.effects = 0;
    viewPlacement placed;
    viewFramePlacement(&shape, view.speed, &placed);
    tarvLoadIdentity();
    tarvTranslated(placed.translation[0], placed.translation[1], placed.translation[2]);
    if (view.restFrame == VIEW_OBJECT_AT_REST)
        worldProc(view)();
    else
        objectProc(view)();
    glPopAttrib();
    tarvSetEffects(view.effects);
    tarvSetLocalTime(windTo);
}

// The model is split once per detail and placement, not per picture. A split
// the model library refuses (too many triangles) leaves the one before; the
// program and quarvel-render report that when the setting is made.
void applyModel(const viewSettings &view)
{
    const int placement = view.modelRealSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT;
    if (modelGetPlacement() != placement) modelSetPlacement(placement);
    if (modelGetDetail() != view.detail) modelSetDetail(view.detail);
    if (view.model && modelIsOpen()) {
        muboSetObject(modelDraw);
        arraysSetObject(ARRAYS_MODEL);
    }
}

} // namespace

extern "C" {

void pictureResize(int width, int height) { muboResize(width, height); }

void pictureInit(void *objectImage, void *groundImage, int width, int height)
{
    muboSetTexture(0, objectImage);
    muboSetTexture(1, groundImage);
    muboInit();
    muboResize(width, height);
    arraysInit();
    fogOn = 0;
    textureOn = 0;
    textForgetContext();
}

void pictureApply(const viewSettings *view)
{
    muboSetDetail(view->detail);
    muboSetObject(view->object == VIEW_SPHERE ? muboDrawSphere : muboDrawLattice);
    arraysSetObject(view->object == VIEW_SPHERE ? ARRAYS_SPHERE : ARRAYS_LATTICE);
    arraysUseShader(view->drawing == VIEW_DRAW_SHADER);
    if (view->object == VIEW_MODEL) applyModel(*view);
    // The frame at rest is drawn at speed 0, the other at muboSpeed.
    // The object's own motion goes with it, in either role; the moving frame
    // stands where viewFramePlacement puts it.
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    const muboDrawProc object = pictureInMotion(*view, objectProc(*view));
    muboSetRestFrame(objectRests ? object : worldProc(*view));
    movingFrameDraw = objectRests ? worldProc(*view) : object;
    viewFramePlacement(view, view->speed, &movingFramePlacement);
    muboSetMovingFrame(drawMovingFramePlaced);
    muboSpeed = view->speed;
    muboLoop = view->loop;
    tarvSetDoppler(view->narrowDoppler ? 1 : 0);
    tarvSetEffects(view->effects);
    tarvSetLocalTime(view->localTime);
    switchCap(GL_FOG, view->fog, fogOn);
    switchCap(GL_TEXTURE_2D, view->texture, textureOn);
}

} // extern "C"

namespace {

void paintOne(viewSettings *view, float reservedTop = 0.0f);

// The seam between the halves (compareDividerBars).
void drawDivider(int x, int height)
{
    compareDividerBar bars[2];
    compareDividerBars(x, overlayPixelRatio(), bars);
    textBegin();
    for (const compareDividerBar &b : bars) textRect(b.x, 0.0f, b.w, float(height), b.rgba);
    textEnd();
}

// Two pictures side by side, each in its half of the viewport as a picture
// of that size: its own projection and a scissor so that each clear keeps
// to its half, then the divider over the seam. Both show the time of the
// view; the view goes on from the time the left half ends with.
void paintCompared(viewSettings *view)
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int left = vp[2] / 2, right = vp[2] - left;
    viewSettings asSet = *view, other;
    asSet.compare = VIEW_COMPARE_OFF;
    viewCompared(view, &other);
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    const struct {
        viewSettings *settings;
        int x, width;
        const char *label;
        bool dividerRight;
    } halves[2] = {{&asSet, vp[0], left, viewCompareLabel(VIEW_COMPARE_OFF), true},
                   {&other, vp[0] + left, right, viewCompareLabel(view->compare), false}};
    for (const auto &h : halves) {
        muboResize(h.width, vp[3]);
        glViewport(h.x, vp[1], h.width, vp[3]);
        glScissor(h.x, vp[1], h.width, vp[3]);
        const overlayBox label = compareLabelBox(*h.settings, h.width, vp[3], h.label, h.dividerRight);
        paintOne(h.settings, label.y + label.h);
        drawCompareLabel(label, h.label);
    }
    glPopAttrib();
    muboResize(vp[2], vp[3]);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    drawDivider(left, vp[3]);
    view->localTime = asSet.localTime;
}

// The view rotation on OpenGL's modelview matrix acts after the relativistic
// step; the camera position in tarv's model matrix acts before it, so tarv
// works in the observer's coordinates.
void paintOne(viewSettings *view, float reservedTop)
{
    pictureApply(view);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotated(view->angle, view->rotAxis[0], view->rotAxis[1], view->rotAxis[2]);
    tarvLoadIdentity();
    tarvTranslated(view->pos[0], view->pos[1], view->pos[2]);
    muboDrawGeometry();
    if (view->restShape) drawRestShape(*view);
    if (view->clocks) drawClocks(*view, reservedTop);
    if (view->probe) drawProbe(*view);
    drawOverlays(*view, reservedTop);
    view->localTime = tarvGetLocalTime();
}

} // namespace

extern "C" {

void picturePaint(viewSettings *view)
{
    if (view->compare != VIEW_COMPARE_OFF)
        paintCompared(view);
    else
        paintOne(view);
}


const char *pictureDrawingWhyNot(int drawing)
{
    switch (drawing) {
    case VIEW_DRAW_IMMEDIATE: return "";
    case VIEW_DRAW_ARRAYS: return arraysWhyNot();
    case VIEW_DRAW_SHADER: return arraysShaderWhyNot();
    default: return "no such drawing";
    }
}

const char *pictureDrawingWhyNotFor(const viewSettings *view)
{
    if (const char *why = pictureDrawingWhyNot(view->drawing); why[0]) return why;
    if (view->drawing == VIEW_DRAW_SHADER && (view->effects & ~shaderEffects))
        return "the double-precision vertex program does not know all the effects switched on";
    if (view->drawing == VIEW_DRAW_SHADER && view->motion != VIEW_MOTION_UNIFORM)
        return "the double-precision vertex program draws only uniform motion";
    return "";
}

int pictureDrawingInUse(const viewSettings *view) { return useArrays(*view) ? view->drawing : VIEW_DRAW_IMMEDIATE; }

void pictureFree(void) { muboFreeTextures(); }

} // extern "C"
