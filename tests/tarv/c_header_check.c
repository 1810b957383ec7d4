/* Compiled as C (C11, -pedantic, warnings as errors): tarv.h must stay a C
 * header. Called from c_header_test.cpp, which checks what reached OpenGL. */
#include "tarv.h"

#include "c_header_check.h"

double tarv_c_header_check(void)
{
    static const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static const GLdouble v[3] = {0.0, 0.0, -10.0};
    GLdouble t;
    tarvLoadIdentity();
    tarvSetSpeed(0.5);
    tarvSetLocalTime(2.0);
    tarvSetDoppler(1);
    tarvMaterialfv(GL_FRONT, GL_SPECULAR, grey);
    tarvMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, grey);
    tarvTranslated(0.0, 0.0, 0.0);
    tarvRotatef(0.0f, 0.0f, 0.0f, 1.0f);
    tarvScalef(1.0f, 1.0f, 1.0f);
    tarvNormal3f(0.0f, 1.0f, 0.0f);
    tarvVertex3dv(v);
    tarvVertex3f(3.0f, 4.0f, 10.0f);
    t = tarvVertexTime3d(3.0, 4.0, 0.0);
    return t + tarvGetSpeed() + tarvGetLocalTime();
}

unsigned tarv_c_header_effects(void)
{
    GLbitfield read;
    tarvSetEffects(TARV_EXACT_DOPPLER | TARV_SEARCHLIGHT);
    read = tarvGetEffects();
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    return read;
}
