/* World lines beyond uniform motion, internal to tarv: the motion of
 * tarvSetMotion worked out once per array (or per change of state), and the
 * event of one vertex on it. Plain arithmetic: no OpenGL, no state of its
 * own, so the array kernel may run it on any range of vertices on any
 * thread. */
#ifndef TARV_WORLDLINE_H
#define TARV_WORLDLINE_H

#include "tarv.h"

/* The motion with what it derives from the speed and switches. */
typedef struct tarvMotionTerms {
    int kind;                /* TARV_MOTION_*; UNIFORM means tarv's own closed form */
    int contraction, delay;  /* TARV_CONTRACTION, TARV_LIGHT_DELAY */
    double eye[3];
    /* The frame before (0) and after (1) the acceleration; the spinning
     * body's centre frame in 0. */
    double beta0, gamma0, invGamma0, bbM10;
    double beta1, gamma1, invGamma1, bbM11;
    /* Accelerate: a, the start ct1, e^(rapidity before), e^(a dtau) - 1. */
    double a, ct1, u0, w1;
    /* Spin, roll: angular speed, the unit axis and its point. */
    double omega, k[3], centre[3];
    /* The frame's own origin along z and its clocks beyond tarv's. */
    double origin, clockOffset;
} tarvMotionTerms;

/* One event of a point: time, position relative to the eye, velocity, own
 * clock; in the frame at rest. */
typedef struct tarvWorldEvent {
    double t, x[3], v[3], tau;
    double invGamma; /* 1/gamma of v where the search has worked out its colours' factors, else 0 */
    double D[2];     /* then those factors: exact (TARV_EXACT_DOPPLER) and without it */
} tarvWorldEvent;

#define TARV_HIDDEN __attribute__((visibility("hidden")))

#ifdef __cplusplus
extern "C" {
#endif

/* The terms of `motion` at speed beta under the switches. */
TARV_HIDDEN void tarvMotionPrepare(const tarvMotion *motion, double beta, GLbitfield effects, tarvMotionTerms *out);

/* The event of the point with rest coordinates p on the eye's past light
 * cone at ct (lightCone non-zero) or at the observer's time ct (0). */
TARV_HIDDEN void tarvMotionFind(const tarvMotionTerms *m, const double p[3], double ct, int lightCone, tarvWorldEvent *out);

/* The same for n points at once (n up to TARV_MOTION_LANES), each with
 * the very numbers it would get alone: the array kernel's groups (eight:
 * enough side by side for their long latencies to overlap). */
#ifndef TARV_MOTION_LANES
#define TARV_MOTION_LANES 8
#endif
TARV_HIDDEN void tarvMotionFindLanes(const tarvMotionTerms *m, const double *const *p, int n, double ct,
                                     int lightCone, tarvWorldEvent *out);

/* D of light from the event to the eye (1 at the eye itself). */
TARV_HIDDEN double tarvMotionDoppler(const tarvWorldEvent *e, int exact);

/* "" when the motion can be drawn, else why not (a static buffer). */
TARV_HIDDEN const char *tarvMotionRefusal(const tarvMotion *motion);

#ifdef __cplusplus
}
#endif

#endif
