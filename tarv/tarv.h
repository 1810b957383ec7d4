/* tarv: relativistic stand-ins for OpenGL's immediate-mode vertex calls.
 *
 * A client draws through tarv exactly as it would through OpenGL 1.1:
 * glVertex*, glNormal3*, glMaterialfv, glScale*, glTranslate*, glRotate* and
 * glLoadIdentity each have a tarv* twin taking the same arguments (but the
 * rotation angle is in radians). Every vertex is placed where an observer at
 * the origin sees it at local time ct while the drawn frame moves at speed
 * beta (fraction of c) along +z, and its three material colours are
 * Doppler-shifted in hue (or, with TARV_SPECTRAL, seen as the shifted
 * spectrum of a lit surface) before they reach OpenGL.
 *
 * Order of use, once per process:
 *   tarvSetSpeed(beta)         required before the first vertex (|beta| < 1)
 *   tarvLoadIdentity()         the model matrix starts as the zero matrix
 *   tarvMaterialfv(...) x3     specular, ambient and diffuse
 * then per picture: tarvLoadIdentity, model transforms, and between
 * glBegin/glEnd any mix of tarvNormal* and tarvVertex*.
 *
 * Effect switches (tarvSetEffects): each step of the vertex path can be
 * switched off, and three refinements of the colour on, to show what each part
 * of the picture owes to which effect. At load they are TARV_DEFAULT_EFFECTS,
 * which is the whole path described above, unchanged.
 *
 * Arrays (tarvTransformArrays): the same arithmetic for whole arrays of
 * vertices at once, without OpenGL calls, for a caller that draws the
 * results from arrays. One kernel serves both paths.
 *
 * State: one global observer record (model and normal matrices, ct, beta,
 * the three materials, the Doppler band, the effect switches). Positions and
 * matrices are double precision, colours single precision. Not thread-safe;
 * call from the thread that owns the OpenGL context. No call checks its
 * arguments or reports an error.
 */
#ifndef TARV_H
#define TARV_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices: model matrix, Lorentz contraction and motion to time ct, back
 * along the path by the light travel time; then glMaterialfv x3 with the
 * Doppler-shifted specular, ambient and diffuse colours, then glVertex4dv.
 * The effect switches (tarvSetEffects, below) can leave steps out. */
void tarvVertex2d(GLdouble x, GLdouble y);
void tarvVertex2f(GLfloat x, GLfloat y);
void tarvVertex2dv(const GLdouble *v);
void tarvVertex2fv(const GLfloat *v);
void tarvVertex3d(GLdouble x, GLdouble y, GLdouble z);
void tarvVertex3f(GLfloat x, GLfloat y, GLfloat z);
void tarvVertex3dv(const GLdouble *v);
void tarvVertex3fv(const GLfloat *v);
void tarvVertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w);
void tarvVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void tarvVertex4dv(const GLdouble *v);
void tarvVertex4fv(const GLfloat *v);

/* Emission-time value of a vertex: beta*z' + ct*invGamma - r, in units of ct,
 * where (x', y', z') is the vertex after the model matrix and r its distance
 * from the observer. Emits nothing, changes nothing. */
GLdouble tarvVertexTime3d(GLdouble x, GLdouble y, GLdouble z);
GLdouble tarvVertexTime3f(GLfloat x, GLfloat y, GLfloat z);
GLdouble tarvVertexTime3dv(const GLdouble *v);
GLdouble tarvVertexTime3fv(const GLfloat *v);

/* Normals: glNormal3dv(nModel x n); not normalised, not displaced. */
void tarvNormal3d(GLdouble x, GLdouble y, GLdouble z);
void tarvNormal3f(GLfloat x, GLfloat y, GLfloat z);
void tarvNormal3dv(const GLdouble *n);
void tarvNormal3fv(const GLfloat *n);

/* Model transforms, composed on the right (model = model x T). */
void tarvScaled(GLdouble x, GLdouble y, GLdouble z);
void tarvScalef(GLfloat x, GLfloat y, GLfloat z);
void tarvTranslated(GLdouble x, GLdouble y, GLdouble z);
void tarvTranslatef(GLfloat x, GLfloat y, GLfloat z);
/* Rotation by angle in RADIANS about (x, y, z); also turns the normal matrix. */
void tarvRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void tarvRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
/* Model and normal matrix := identity; nothing else changes. */
void tarvLoadIdentity(void);

/* Stores GL_SPECULAR, GL_AMBIENT, GL_DIFFUSE or GL_AMBIENT_AND_DIFFUSE for
 * the following vertices; any other pname is ignored. Calls no OpenGL. */
void tarvMaterialfv(int face, int pname, const GLfloat *rgba);
/* Non-zero flag: narrow (visible) band; 0: wide false-colour band. */
void tarvSetDoppler(GLint flag);
/* Observer's local time as ct, in scene length units. */
void tarvSetLocalTime(GLdouble ct);
GLdouble tarvGetLocalTime(void);
/* Speed of the drawn frame along +z as a signed fraction of c. */
void tarvSetSpeed(GLdouble beta);
GLdouble tarvGetSpeed(void);

/* Effect switches of the vertex calls, one bit each. For a vertex after the
 * model matrix (rest coordinate z, observer at the origin):
 *   TARV_CONTRACTION   z -> z/gamma + beta*ct; without it z -> z + beta*ct,
 *                      the frame carried along at its rest length.
 *   TARV_LIGHT_DELAY   then back along the path to where the point sent the
 *                      light that reaches the origin at ct; without it the
 *                      vertex is drawn where it is at the observer's time ct.
 *   TARV_DOPPLER       the three materials are shifted in hue by the factor
 *                      D; without it they go out as set (still three
 *                      glMaterialfv calls per vertex).
 *   TARV_EXACT_DOPPLER D = invGamma / (1 + beta*z/r) (z and r of the drawn
 *                      vertex), the observer-frame factor: 1/gamma at right
 *                      angles. Without it D = (1 - beta*z/r) / invGamma,
 *                      gamma at right angles; both agree straight ahead and
 *                      behind.
 *   TARV_CLASSICAL_DOPPLER  D = 1 / (1 + beta*z/r), the factor of light that
 *                      runs at c in the observer's frame from a source
 *                      that moves without time dilation, as a Newtonian
 *                      eye would have it: 1 at right angles. The exact
 *                      factor is this divided by gamma. Over the other two.
 *   TARV_SEARCHLIGHT   the brightness of the moving light. In the hue
 *                      shift: red, green and blue of each outgoing colour
 *                      times D^3, clamped to 1 (alpha untouched). The light
 *                      comes bunched forwards (D^2 per solid angle), at D
 *                      times the rate and with D times the energy per photon,
 *                      so the whole of it grows as D^4; but a colour followed
 *                      to its shifted frequency is I_nu there, per unit
 *                      frequency, which grows as D^3 (I_nu / nu^3 is the same
 *                      in every frame). With TARV_SPECTRAL the spectrum is
 *                      taken as it arrives, D^5 I(lambda D) per unit
 *                      wavelength, which holds all of it.
 *   TARV_SPECTRAL      with TARV_DOPPLER: the light's spectrum instead of the
 *                      hue shift. A colour is a display value; decoded by
 *                      the sRGB curve of IEC 61966-2-1 to linear (r, g, b),
 *                      it is a reflectance lit in its own
 *                      frame by a 6500 K black body: R(lambda) = r br + g bg
 *                      + b bb, three smooth basis spectra between 0 and 1
 *                      that add up to 1 (a grey is flat): red rises with
 *                      the wavelength from a low floor and never falls (no
 *                      lobe of blue for a red shift to carry into the
 *                      green), blue falls to a floor, green lies between;
 *                      fitted at build time so that blue comes back as
 *                      itself and red with its hue, 5 % dimmer (no smooth
 *                      reflectance that only rises reaches the display's
 *                      red), and held at their end values beyond 360 and
 *                      830 nm, so that infrared and ultraviolet shifted
 *                      into view count (tools/gen-spectral). The eye gets
 *                      D^5 I(lambda D) (a black body at T is seen at D T),
 *                      turned into linear sRGB by the CIE 1931 2-degree
 *                      observer and the matrix of IEC 61966-2-1,
 *                      white-balanced by the rest illuminant; at D = 1
 *                      every colour comes back as set, to the bit.
 *                      Without the searchlight every colour at one factor D
 *                      is scaled by the one exposure that keeps a perfect
 *                      white at its rest luminance (0.2126 R + 0.7152 G +
 *                      0.0722 B = 1), as an eye adapts to the light: the
 *                      surfaces keep their brightness against each other,
 *                      and a red whose light leaves the visible goes dark.
 *                      Out of gamut, a colour is mixed with the white of its
 *                      luminance until no part is negative, then divided by
 *                      its largest part if that exceeds 1: the hue is kept.
 *                      The result is encoded by the sRGB curve for OpenGL.
 *                      The band (tarvSetDoppler) does not apply. Each
 *                      material is tabulated when stored (factors 1/16 to
 *                      16; beyond, the nearer end); alpha passes unchanged.
 * Normals and the emission-time queries do not depend on the switches. */
#define TARV_CONTRACTION   0x01u /* moving frame's z contracted by 1/gamma */
#define TARV_LIGHT_DELAY   0x02u /* moved back along its path by the light travel time */
#define TARV_DOPPLER       0x04u /* hue shift of the three materials */
#define TARV_EXACT_DOPPLER 0x08u /* exact observer-frame Doppler factor */
#define TARV_SEARCHLIGHT   0x10u /* brightness times D^3 */
#define TARV_SPECTRAL      0x20u /* the daylight spectrum seen at the shifted wavelength, instead of the hue shift */
#define TARV_CLASSICAL_DOPPLER 0x40u /* the classical factor 1/(1 - beta cos), without time dilation */
#define TARV_DEFAULT_EFFECTS (TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER)
/* The band in use: the frequencies of its red and blue ends in 10^13 Hz
 * (the visible band 42.857 and 75, that is 700 nm and 400 nm; the wide
 * band 0 and 100). With TARV_SPECTRAL set, whatever the band: the range of
 * the CIE observer that the spectral colours are seen with, 36.1196 and
 * 83.2757 (830 nm and 360 nm); nothing turns white there for leaving it. */
void tarvGetBand(GLfloat *red, GLfloat *blue);
/* The colour rgba goes out in at Doppler factor D under the current band and
 * switches, as a vertex would send it (for legends). Calls no OpenGL. */
void tarvShiftRGBA(const GLfloat *rgba, GLdouble D, GLfloat *out);
/* With TARV_SPECTRAL: the luminance of the colour rgba seen at factor D
 * under the current switches over its luminance at rest, both as light
 * (decoded), before the screen's limits; *clipped (may be null) is set
 * non-zero where some part of it exceeds display white, so the screen shows
 * it dimmed as a whole. Without TARV_SPECTRAL: D^3 with the searchlight,
 * else 1, and *clipped 0. Calls no OpenGL. */
GLdouble tarvSpectralBrightness(const GLfloat *rgba, GLdouble D, GLint *clipped);

/* Whole arrays at once: for vertex i of count, given as x, y, z at
 * positions[3i] (as tarvVertex3fv takes it), outPositions[4i..4i+3] gets the
 * vertex that tarvVertex3fv would pass to glVertex4dv under the current
 * state, and outSpecular, outAmbient and outDiffuse [4i..4i+3] the three
 * colours it would pass to glMaterialfv, bit for bit, with every effect
 * switch and band. When normals and outNormals are both non-null,
 * outNormals[3i..3i+2] gets what tarvNormal3fv(normals + 3i) would pass to
 * glNormal3dv, rounded to float as OpenGL keeps a normal. Calls no OpenGL
 * and changes no state. Long arrays are shared with one worker thread (see
 * tarvSetArrayThreads); the results do not depend on how many threads run.
 * The state must not change during the call. */
void tarvTransformArrays(GLsizei count, const GLfloat *positions, const GLfloat *normals,
                         GLdouble *outPositions, GLfloat *outNormals, GLfloat *outAmbient,
                         GLfloat *outDiffuse, GLfloat *outSpecular);
/* Pipelined arrays: what tarvTransformArrays computes, in chunks of `chunk`
 * vertices on the pipeline's threads (tarvSetPipelineThreads); each time
 * the first `done` vertices are complete, ready(user, done) is called on
 * the calling thread, done growing by whole chunks up to count, so that the
 * caller can draw the first part while the rest is computed. The results
 * are tarvTransformArrays' bytes, however many threads run; ready must not
 * change tarv's state. Without pipeline threads (0), or for one chunk, the
 * arrays are computed as tarvTransformArrays does and ready is called once. */
void tarvTransformArraysPipelined(GLsizei count, const GLfloat *positions, const GLfloat *normals,
                                  GLdouble *outPositions, GLfloat *outNormals, GLfloat *outAmbient,
                                  GLfloat *outDiffuse, GLfloat *outSpecular, GLsizei chunk,
                                  void (*ready)(void *user, GLsizei done), void *user);
/* Threads that compute pipelined arrays, the caller's included: 0 (not
 * pipelined) to 8; any other value (as at load) means none where the
 * process may run on at most two cores (the driver's work on the calling
 * thread and the arithmetic would only take turns), else one fewer than
 * the cores, at most 4. */
void tarvSetPipelineThreads(int threads);
/* The number of pipeline threads in use now (0: not pipelined). */
int tarvGetPipelineThreads(void);

/* What a vertex depends on, for a vertex program that repeats the library's
 * arithmetic on the graphics card: the model and normal matrices, the
 * derived speed terms, the local time, the switches, the band's ends and
 * grad = (blue - red) / 4.5, and each material (specular, ambient, diffuse)
 * with its hexcone hue, saturation and value (hue -1: a grey). */
typedef struct tarvVertexState {
    GLdouble model[16], nModel[9];
    GLdouble ct, beta, invGamma, bbM1;
    GLbitfield effects;
    GLfloat red, blue, grad;
    GLfloat rgba[3][4];
    GLfloat hsv[3][3];
    int ambIsDiff;
} tarvVertexState;
void tarvGetVertexState(tarvVertexState *out);

/* The spectral colours of the three materials as tabulated when stored
 * (TARV_SPECTRAL), for a vertex program that looks them up itself:
 * TARV_SPECTRA_FLOATS floats, by material (specular, ambient, diffuse),
 * then brightness kept / with the searchlight, then TARV_SPECTRA_SAMPLES
 * factors D = 2^(n/64 - 4) (1/16 to 16), each red, green, blue and a pad.
 * A vertex reads the float D's bits from those of 1/16 (0x3D800000) in
 * steps of 2^17, clamped to the tables, and mixes the two rows around it
 * with the weight that the 17 bits below give as a mantissa; a factor that
 * is NaN or not positive is white. */
#define TARV_SPECTRA_SAMPLES 513
#define TARV_SPECTRA_FLOATS (3 * 2 * TARV_SPECTRA_SAMPLES * 4)
void tarvGetSpectra(GLfloat *out);

/* Threads that tarvTransformArrays uses for long arrays: 1 or 2; any other
 * value (0 at load) means 2 where the machine has more than one core, else 1.
 * More would not pay: a vertex costs tens of nanoseconds. */
void tarvSetArrayThreads(int threads);
/* The number of threads long arrays use now (1 or 2). */
int tarvGetArrayThreads(void);

/* Motions beyond uniform. By default (and after TARV_MOTION_UNIFORM) the
 * drawn frame moves uniformly at beta, through the closed form above. A
 * motion set here gives every vertex its own world line instead, reckoned in
 * the frame at rest (c = 1) in the coordinates after the model matrix, the
 * frame's origin being the point 0 there, with the eye at `eye` (at rest):
 *   TARV_MOTION_ACCELERATE  Born-rigid: uniform at beta until the origin
 *       reaches ct = accelerateAt, then the origin has proper acceleration a
 *       for its proper time accelerateFor, then the frame coasts. The point
 *       of rest coordinate z' starts and ends in the same moment of the
 *       frame's own time, has proper acceleration a/(1 + a z') on the
 *       hyperbola of radius 1/a + z' about the common pivot, and its clock
 *       gains (1 + a z') for each unit of the origin's proper time.
 *   TARV_MOTION_SPIN        the body turns about the axis through `centre`
 *       along `axis`, its rim (at `radius` from the axis) at rimSpeed, in
 *       the frame of its centre, which moves at beta; the body as given is
 *       its shape in that frame, and a point at r from the axis keeps its
 *       clock at sqrt(1 - (omega r)^2) of that frame's time.
 *   TARV_MOTION_ROLL        a wheel of `radius` about the axis +x through
 *       `centre`, rolling along +z at beta: the spin with rim speed beta in
 *       the centre's frame, the point below the centre at rest.
 * A turning point farther from the axis than the rim would reach c or more
 * there; it has no world line, and its vertex and colours come out NaN
 * (OpenGL draws nothing of it): keeping the body within the light's reach
 * is the caller's duty.
 * The frame's own coordinates may start elsewhere than tarv's, for a
 * caller whose eye is an observer at rest away from the frame's origin: its
 * own z' is z - originZ (z after the model matrix), and its clocks read
 * clockOffset more than tarv's frame's would (ct/gamma - beta z while it
 * moves uniformly; without TARV_CONTRACTION ct). The acceleration is then
 * that of the point at originZ, which starts at the observer's time
 * accelerateAt, and the horizon is reckoned from it; the turn's phase (the
 * body as given at its own time 0) and every clock go by the frame's own
 * time. Both 0, as in a motion zeroed before they were added, is tarv's
 * frame itself.
 * Each vertex is drawn at its event on the eye's past light cone (the root
 * of ct - ct_e = |X(ct_e) - eye|, closed forms where there are some, else a
 * bracketed Newton step to 1e-12), relative to the eye; its colours take the
 * Doppler factor D = 1/(gamma (1 - v.n)) of its velocity v at emission (n
 * towards the eye; without TARV_EXACT_DOPPLER gamma (1 + v.n)). Without
 * TARV_CONTRACTION the body keeps its rest length and time is Newtonian;
 * without TARV_LIGHT_DELAY a vertex is drawn where it is at ct. */
#define TARV_MOTION_UNIFORM    0
#define TARV_MOTION_ACCELERATE 1
#define TARV_MOTION_SPIN       2
#define TARV_MOTION_ROLL       3
typedef struct tarvMotion {
    int kind;               /* TARV_MOTION_* */
    GLdouble eye[3];        /* the eye, at rest, in the coordinates after the model matrix */
    GLdouble acceleration;  /* accelerate: the origin's proper acceleration a (1/length), either sign */
    GLdouble accelerateAt;  /* accelerate: the observer's time ct at which the origin starts */
    GLdouble accelerateFor; /* accelerate: the origin's proper time of the acceleration, 0 or more */
    GLdouble extent[2];     /* accelerate: the body's lowest and highest rest z', checked against the horizon */
    GLdouble centre[3];     /* spin, roll: a point of the axis, at rest in the centre's frame */
    GLdouble axis[3];       /* spin: the axis's direction (roll: +x) */
    GLdouble radius;        /* spin, roll: the rim's distance from the axis */
    GLdouble rimSpeed;      /* spin: the rim's speed in its centre's frame, fraction of c, either sign */
    GLdouble originZ;       /* every kind: the frame's own origin along z, after the model matrix (0 at load) */
    GLdouble clockOffset;   /* every kind: what the frame's clocks read beyond tarv's own (0 at load) */
} tarvMotion;
/* Sets the motion of the following vertices: "" when it is taken, else the
 * reason it is refused (a body reaching the horizon 1 + a z' <= 0, a rim
 * speed of 1 or more, a missing radius or axis), and the motion stays as
 * it was; the text lasts until the next call. Calls no OpenGL. */
const char *tarvSetMotion(const tarvMotion *motion);
/* The motion in use (kind TARV_MOTION_UNIFORM at load). */
void tarvGetMotion(tarvMotion *out);
/* One event on a point's world line under the current state and motion. */
typedef struct tarvEvent {
    GLdouble ct;          /* the observer's time of the event */
    GLdouble position[3]; /* where the point is then, relative to the eye */
    GLdouble velocity[3]; /* its velocity then, fraction of c, in the frame at rest */
    GLdouble properTime;  /* its own clock then (as ct), the motion's clockOffset included */
    GLdouble D;           /* the Doppler factor of its light to the eye (1 at the eye) */
} tarvEvent;
/* The event of the point at `rest` (after the model matrix) that the eye
 * sees at the local time ct (seen non-zero; without TARV_LIGHT_DELAY where
 * it is at ct), or where it is at ct (seen 0). Emits nothing. */
void tarvMotionEvent(const GLdouble *rest, int seen, tarvEvent *out);

/* Sets the switches for the following vertices; bits other than the seven
 * above are ignored. Calls no OpenGL. */
void tarvSetEffects(GLbitfield effects);
/* The switches as set (only the seven bits above); TARV_DEFAULT_EFFECTS at load. */
GLbitfield tarvGetEffects(void);

#ifdef __cplusplus
}
#endif

#endif /* TARV_H */
