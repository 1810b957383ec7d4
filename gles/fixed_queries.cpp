// The fixed pipeline's queries that the shared overlay code makes of the
// picture just drawn (its clocks and the probe's mark ask for the
// projection and the view rotation, and project with GLU): answered from
// the matrices gles drew the picture with, with GLU's arithmetic.
#include "gles.h"
#include "glu_arith.h"

#include <GL/gl.h>
#include <GL/glu.h>

extern "C" {

void glGetDoublev(GLenum name, GLdouble *out)
{
    const GlesMatrices &m = glesCurrentMatrices();
    const float *from = name == GL_PROJECTION_MATRIX ? m.projection : m.modelview;
    for (int i = 0; i < 16; ++i) out[i] = from[i];
}

GLint gluProject(GLdouble x, GLdouble y, GLdouble z, const GLdouble model[16], const GLdouble projection[16],
                 const GLint viewport[4], GLdouble *wx, GLdouble *wy, GLdouble *wz)
{
    const double obj[3] = {x, y, z};
    double win[3];
    if (!gluArithProject(obj, model, projection, viewport, win)) return GL_FALSE;
    *wx = win[0];
    *wy = win[1];
    *wz = win[2];
    return GL_TRUE;
}

} // extern "C"
