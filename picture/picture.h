/* picture: one picture of the scene, made from the viewer's settings.
 *
 * Every picture of Quarvel - SR, in the program's window, in quarvel-render's
 * files and in the benchmarks, is painted by picturePaint from one record of
 * settings, viewSettings. The record holds everything the viewer chooses:
 * where the camera is and where it looks, which frame rests, the object (the
 * model open included) and its detail and placement, fog, texture, the
 * Doppler band, the speed, the local time, the time loop and whether the
 * clock runs, the effect switches and what is drawn over the picture.
 * Nothing else decides what a picture shows; the program's menu marks and
 * controls only show the record.
 *
 * Order of use, on the thread that holds the OpenGL context:
 *   viewSettingsInit(&view);          the start settings
 *   pictureInit(objectImage, groundImage, width, height);
 *                                     the scene's start-up, once per context
 *   pictureResize(width, height);     at every size change
 *   per picture: picturePaint(&view), then swap buffers or read the pixels
 *   at any time: change the record; pictureApply(&view) hands the settings
 *                to the scene at once (picturePaint does it anyway)
 *   pictureFree();                    once, after the last picture
 *
 * The settings that are scene state (frame at rest, object, detail, Doppler
 * band, effects, speed, loop, local time) go to mubo and tarv at every apply; fog and
 * texture are switched in OpenGL only when they differ from what this module
 * last switched, so a run of pictures with unchanged settings makes exactly
 * the same OpenGL calls picture after picture. pictureInit forgets what was
 * switched before (a new context starts with both off).
 *
 * The time loop of the scene may wind the local time back while a picture is
 * drawn; picturePaint writes the time the scene ends with back into the
 * record, so the record always holds the time of the next picture.
 *
 * State: the record is the caller's; this module keeps only the fog and
 * texture switches it last made. Not thread-safe.
 */
#ifndef PICTURE_H
#define PICTURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Which object stands between the grass strips: the model is the one the
 * model library holds (model/model.h), the lattice while it holds none. */
enum { VIEW_LATTICE = 0, VIEW_SPHERE = 1, VIEW_MODEL = 2 };
/* How the scene is drawn: from whole arrays computed by tarv and lit by a
 * small GLSL program (the start), one tarv call per vertex as the library
 * was made to be used (the reference: every call of tarv's interface), or
 * with the vertex arithmetic itself in a double-precision vertex shader. */
enum { VIEW_DRAW_ARRAYS = 0, VIEW_DRAW_IMMEDIATE = 1, VIEW_DRAW_SHADER = 2 };
/* Side by side: the picture as set, and beside it the same view with
 * "Measured" (no light travel time: what a grid of synchronised clocks
 * records), "Newtonian" (what a Newtonian eye would see: light at c in the
 * frame at rest, so the light travel time on, but no contraction and the
 * classical Doppler factor 1/(1 - beta cos)) or "Rest shape" (every effect
 * off: the moving frame at its rest length). */
enum { VIEW_COMPARE_OFF = 0, VIEW_COMPARE_MEASURED = 1, VIEW_COMPARE_NEWTONIAN = 2, VIEW_COMPARE_REST = 3 };
/* How the object moves (Options > Motion): uniformly with its frame, or on
 * world lines of its own through tarv (tarv.h's motions): accelerating
 * Born-rigidly along z, spinning about its vertical axis, rolling along z
 * on its lowest point. */
enum { VIEW_MOTION_UNIFORM = 0, VIEW_MOTION_ACCELERATE = 1, VIEW_MOTION_SPIN = 2, VIEW_MOTION_ROLL = 3 };
/* Which frame rests with the observer. */
enum { VIEW_WORLD_AT_REST = 0, VIEW_OBJECT_AT_REST = 1 };
/* Where the two frames' clocks agree at ct = 0. At the frame at rest's
 * origin (the start): the moving frame's origin passes the rest frame's
 * origin at ct = 0 wherever the camera stands, so moving the camera moves
 * only the viewpoint. At the camera: the moving frame's point that stands
 * where the camera stands passes the eye at ct = 0 and its clock reads 0
 * there, so every clock and the moving frame's place change with the
 * camera's place along the motion. */
enum { VIEW_TIME_ORIGIN_REST = 0, VIEW_TIME_ORIGIN_CAMERA = 1 };

typedef struct viewSettings {
    double pos[3];     /* scene translation, through tarv's model matrix (the camera at -pos) */
    double rotAxis[3]; /* axis of the view rotation; only its direction matters */
    double angle;      /* view rotation in degrees, on OpenGL's modelview matrix */
    int restFrame;     /* VIEW_WORLD_AT_REST or VIEW_OBJECT_AT_REST */
    int object;        /* VIEW_LATTICE, VIEW_SPHERE or VIEW_MODEL */
    int model;         /* the model open in the model library (model.h), numbered by its opening from 1;
                          0: none (VIEW_MODEL then draws the lattice) */
    const char *modelName; /* the open model's file name without its folder (the caller's storage), or null */
    int detail;        /* segments per lattice rod, and the model's split: 100, 75, 50, 25 or 10 */
    int modelRealSize; /* non-zero: the model at its own size (1 unit = 1 m), else fitted to the lattice's cube */
    int fog;           /* non-zero: GL_FOG on */
    int texture;       /* non-zero: GL_TEXTURE_2D on */
    int narrowDoppler; /* non-zero: the visible band; 0: the wide false-colour band */
    double speed;      /* muboSpeed: speed of the moving frame along +z, fraction of c */
    double localTime;  /* the observer's local time ct of the next picture */
    int loop;          /* muboLoop: non-zero winds a time beyond 100 back to 0 */
    unsigned effects;  /* tarv's effect switches, TARV_* bits (start: effectsAtStart(), effects.h) */
    int readout;       /* non-zero: the numbers (speed, gamma, time, frame, camera) drawn over the picture */
    int legend;        /* non-zero: the colour legend drawn over the picture */
    int restShape;     /* non-zero: the moving frame also drawn faintly as it is in its own frame */
    int drawing;       /* VIEW_DRAW_ARRAYS, VIEW_DRAW_IMMEDIATE or VIEW_DRAW_SHADER */
    int clocks;        /* non-zero: the moving frame's clocks drawn where they are seen, with their readings */
    int compare;       /* VIEW_COMPARE_*: the picture split into the view as set and one other */
    int probe;         /* what the probed point belongs to (PROBE_* of probe.h), 0: no probe */
    double probePoint[3];  /* the probed point in its own frame, before the camera translation */
    float probeColour[3];  /* its material colour as set */
    int frozen;        /* non-zero: the clock stands still (the program's animation timer is off) */
    double timeRate;   /* local time added by each tick of the clock, and by a step (start 1) */
    double overlayScale; /* size of the readout and legend against their usual size (1 at start; larger for a
                            projector); they still shrink to fit the picture. 0 counts as 1 */
    int timeOrigin;    /* VIEW_TIME_ORIGIN_REST or VIEW_TIME_ORIGIN_CAMERA */
    int presenting;    /* non-zero: the program presents (full screen); the overlays are then drawn at
                          least twice their usual size (overlayScaleShown), the record's scale unchanged */
    int motion;        /* VIEW_MOTION_*: how the object moves with its frame */
    double acceleration;  /* accelerating: the proper acceleration of the object's frame, per scene unit */
    double accelerateAt;  /* accelerating: the observer's time ct at which the frame's origin starts */
    double accelerateFor; /* accelerating: for how long, in the origin's own proper time */
    double rimSpeed;      /* spinning: the rim's speed about the vertical axis, fraction of c */
} viewSettings;

/* The start settings, the only place they are written: camera at
 * (0, -12.5, 0) before the rotation (0 degrees about (0, 9, 0)), world at
 * rest, the lattice at detail 50, no model (fitted to the lattice when one
 * opens), no fog, no texture, the visible band, speed 0, time 0, no loop,
 * the clock frozen, the effects of effectsAtStart (effects.h: the spectral
 * colours with the exact factor), the readout drawn over the picture, no
 * legend and no shape at rest, the overlays at their usual size, drawn from arrays, not presenting, the
 * motion uniform (its settings: acceleration 0.04 from ct = 0 for a proper time of 20, rim speed 0.5). */
void viewSettingsInit(viewSettings *view);

/* The scene's start-up on the current context: hands the two 128x128 RGB
 * images to mubo (either may be null; mubo frees them in pictureFree), runs
 * muboInit and pictureResize(width, height), compiles the arrays' lighting
 * program, and forgets the fog and texture switches made before. */
void pictureInit(void *objectImage, void *groundImage, int width, int height);

/* The viewport and the camera's projection (camera.h) for a picture of
 * width x height pixels; a height of 0 keeps the projection. At every size
 * change of the surface drawn on. */
void pictureResize(int width, int height);

/* Two records that make the same picture (everything but the loop and the
 * clock, which act on later pictures only), drawn the same way: non-zero. */
int viewShowsSame(const viewSettings *a, const viewSettings *b);

/* Device pixels per logical pixel of the surface drawn on (1 at start, 2 on a
 * typical high-density screen): the readout and the legend are laid out in
 * logical pixels and drawn this much larger, so they read the same on every
 * screen. Not a scene setting: it stays until the next call. */
void pictureSetPixelRatio(double ratio);

/* Hands the scene settings of `view` to mubo, tarv and OpenGL. */
void pictureApply(const viewSettings *view);

/* One picture into the current framebuffer (with view->compare, two: the
 * viewport's left half as set and its right half as viewCompared gives,
 * each labelled, at the same time; each half is what a picture of that
 * size would show): pictureApply, clear, the view
 * rotation on OpenGL's modelview matrix, the camera position in tarv's model
 * matrix, the scene (rest frame at speed 0, moving frame at view->speed),
 * when asked for the moving frame's shape at rest (all effects off: carried
 * along by speed x ct at its rest length, in its own colours, blended at a
 * third over the scene without hiding it), the legend and the readout (with
 * the time the picture shows); then the local time the scene ends with goes
 * back into view->localTime.
 * No swap: the caller shows or reads the picture. */
void picturePaint(viewSettings *view);

/* "" when `drawing` can draw in the current context (after pictureInit),
 * else one line why not; such a drawing draws as VIEW_DRAW_IMMEDIATE does,
 * and the caller tells the user this line. */
const char *pictureDrawingWhyNot(int drawing);
/* The same for view->drawing with the settings of `view` (the shader knows
 * tarv's effect switches up to TARV_SEARCHLIGHT). */
const char *pictureDrawingWhyNotFor(const viewSettings *view);
/* The drawing that pictures of `view` are drawn with now. */
int pictureDrawingInUse(const viewSettings *view);
/* The settings of the right half of a comparison: `view` with the effects
 * that `view->compare` leaves out taken away (as set when it is off), and no
 * comparison of its own; and the label each half carries. */
void viewCompared(const viewSettings *view, viewSettings *out);
const char *viewCompareLabel(int compare);

/* The object's motion as tarv takes it, for the settings of `view`: its
 * axis through the object's centre, its rim from the object's extent, in
 * tarv's coordinates of the object's frame where viewFramePlacement puts
 * it, with that placement's origin and clock offset. */
struct tarvMotion;
void viewObjectMotion(const viewSettings *view, struct tarvMotion *out);
/* "" when the motion of `view` can be drawn, else one line why not (the
 * object reaching its horizon, a rim at the speed of light). */
const char *viewMotionWhyNot(const viewSettings *view);
/* The record's speed set to `speed` where its motion can be drawn at it:
 * "" then; else the line viewMotionWhyNot gives for that speed (a rolling
 * object whose farthest point would reach c), and the speed becomes the
 * fastest one towards `speed` that the motion can take, in whole
 * hundredths of c. A motion refused whatever the speed takes the speed as
 * asked ("": the speed is not the reason). Every change of the speed goes
 * through here, so that no later change leaves the motion beyond c. */
const char *viewSetSpeed(viewSettings *view, double speed);
/* The factors of a speed, worked out here for every place that shows
 * them: gamma, and the Doppler factor of the light of a source coming
 * straight at the eye (ahead, sqrt((1 + |beta|) / (1 - |beta|))) and of one
 * going straight away (behind, its inverse). */
typedef struct speedFactors {
    double gamma, ahead, behind;
} speedFactors;
speedFactors viewSpeedFactors(double beta);
/* The motion's name as the menu and the readout give it: "Uniform",
 * "Accelerating", "Spinning" or "Rolling". */
const char *viewMotionName(int motion);
/* How a frame drawn at speed `beta` stands for tarv, which places every
 * vertex as if the frame's origin passed the eye at ct = 0 (tarv.h): the
 * translation tarv's model matrix gets for it, and what that makes of the
 * frame's own coordinates and clocks. The camera is an observer at rest in
 * the frame at rest, at -pos. With the time origin at the frame at rest and
 * the contraction on, the moving frame's point z' is at pos + z'/gamma +
 * beta ct from the eye, which tarv gives with the translation gamma pos[2]
 * along the motion; its clock, ct_e/gamma - beta z', is then the one
 * clocks.h reckons from tarv's coordinates plus gamma beta pos[2]. Without
 * the contraction the motion is Galileo's: z' + pos[2] + beta ct, one time
 * for both frames. A frame at rest (beta 0) or the time origin at the
 * camera gets pos itself. The frame's origin (where its clocks read 0 at
 * ct = 0, and the point an accelerating object's acceleration is that of)
 * is its own origin, and tarv's origin with the time origin at the camera;
 * a motion beyond uniform takes it and the clock offset (tarvMotion's
 * originZ and clockOffset), so that its phases and clocks go by the same
 * time. The one place the moving frame is put. */
typedef struct viewPlacement {
    double translation[3]; /* tarv's model translation: the frame's own coordinates to tarv's */
    double clockOffset;    /* its own time at tarv's origin event: added to a clock clocks.h reckons */
    double originZ;        /* the frame's origin along z in tarv's coordinates (tarvMotion's originZ) */
} viewPlacement;
void viewFramePlacement(const viewSettings *view, double beta, viewPlacement *out);

/* Releases the texture images after the last picture. */
void pictureFree(void);

#ifdef __cplusplus
}
#endif

#endif /* PICTURE_H */
