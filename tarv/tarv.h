/* tarv: relativistic stand-ins for OpenGL's immediate-mode vertex calls.
 *
 * A client draws through tarv exactly as it would through OpenGL 1.1:
 * glVertex*, glNormal3*, glMaterialfv, glScale*, glTranslate*, glRotate* and
 * glLoadIdentity each have a tarv* twin taking the same arguments (but the
 * rotation angle is in radians). Every vertex is placed where an observer at
 * the origin sees it at local time ct while the drawn frame moves at speed
 * beta (fraction of c) along +z, and its three material colours are
 * Doppler-shifted in hue before they reach OpenGL.
 *
 * Order of use, once per process:
 *   tarvSetSpeed(beta)         required before the first vertex (|beta| < 1)
 *   tarvLoadIdentity()         the model matrix starts as the zero matrix
 *   tarvMaterialfv(...) x3     specular, ambient and diffuse
 * then per picture: tarvLoadIdentity, model transforms, and between
 * glBegin/glEnd any mix of tarvNormal* and tarvVertex*.
 *
 * State: one global observer record (model and normal matrices, ct, beta,
 * the three materials, the Doppler band). Positions and matrices are double
 * precision, colours single precision. Not thread-safe; call from the thread
 * that owns the OpenGL context. No call checks its arguments or reports an
 * error.
 */
#ifndef TARV_H
#define TARV_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices: model matrix, Lorentz contraction and motion to time ct, back
 * along the path by the light travel time; then glMaterialfv x3 with the
 * Doppler-shifted specular, ambient and diffuse colours, then glVertex4dv. */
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

#ifdef __cplusplus
}
#endif

#endif /* TARV_H */
