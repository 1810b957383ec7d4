/* camera: the eye of every picture, once.
 *
 * The projection (a vertical field of view of CAMERA_FIELD_OF_VIEW degrees
 * between the near and far planes) and the eye's own directions for a view
 * rotation glRotated(angle, axis): the rotation R turns the scene into the
 * eye's frame, where the eye looks along -z with +x to its right and +y up,
 * so in the scene it looks along R^T (0, 0, -1), its right is R^T (1, 0, 0)
 * and its up R^T (0, 1, 0). mubo's projection, the readout's "Looking
 * towards" line, navigation's turns and moves and the program's drag
 * scale all read this module.
 *
 * State: none. Plain arithmetic: no OpenGL, no Qt.
 */
#ifndef CAMERA_H
#define CAMERA_H

#ifdef __cplusplus
extern "C" {
#endif

#define CAMERA_FIELD_OF_VIEW 50.0 /* vertical, degrees */
#define CAMERA_NEAR 1.0           /* scene units */
#define CAMERA_FAR 1000.0

/* An axis shorter than this is no rotation, as OpenGL (Mesa) draws it. */
#define CAMERA_SHORTEST_AXIS 1e-4

/* The eye's look direction, right and up in scene coordinates (unit
 * vectors; any pointer may be null) for the view rotation by `angle`
 * degrees about `axis` (only its direction matters). */
void cameraAxes(double angle, const double axis[3], double look[3], double right[3], double up[3]);

#ifdef __cplusplus
}
#endif

#endif /* CAMERA_H */
