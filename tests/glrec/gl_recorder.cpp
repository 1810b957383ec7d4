#include "gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <dlfcn.h>

#include <initializer_list>

namespace glrec {
namespace {
std::vector<Call> log;
bool recording = false;
GLuint nextList = 1;
const char *getStringAnswer = nullptr;

void put(const char *name, std::initializer_list<double> args, const void *ptr = nullptr)
{
    if (!recording) return;
    log.push_back(Call{name, std::vector<double>(args), ptr});
}
void putArray(const char *name, std::initializer_list<double> head, const double *v, int n)
{
    if (!recording) return;
    Call c{name, std::vector<double>(head), nullptr};
    for (int i = 0; i < n; ++i) c.args.push_back(v[i]);
    log.push_back(std::move(c));
}
void putArrayF(const char *name, std::initializer_list<double> head, const float *v, int n)
{
    if (!recording) return;
    Call c{name, std::vector<double>(head), nullptr};
    for (int i = 0; i < n; ++i) c.args.push_back(v[i]);
    log.push_back(std::move(c));
}
int materialCount(GLenum pname)
{
    return pname == GL_SHININESS ? 1 : pname == GL_COLOR_INDEXES ? 3 : 4;
}
int lightCount(GLenum pname)
{
    switch (pname) {
    case GL_SPOT_DIRECTION: return 3;
    case GL_AMBIENT: case GL_DIFFUSE: case GL_SPECULAR: case GL_POSITION: return 4;
    default: return 1;
    }
}
} // namespace

void setGetString(const char *answer) { getStringAnswer = answer; }

void start() { log.clear(); recording = true; nextList = 1; }
void stop() { recording = false; }
void clear() { log.clear(); }
const std::vector<Call> &calls() { return log; }
std::vector<Call> named(const std::string &name)
{
    std::vector<Call> out;
    for (const Call &c : log)
        if (c.name == name) out.push_back(c);
    return out;
}
std::size_t count(const std::string &name)
{
    std::size_t n = 0;
    for (const Call &c : log) n += c.name == name;
    return n;
}
std::vector<std::string> names()
{
    std::vector<std::string> out;
    out.reserve(log.size());
    for (const Call &c : log) out.push_back(c.name);
    return out;
}

} // namespace glrec

using glrec::put;

extern "C" {

#define EXPORT __attribute__((visibility("default")))

EXPORT void glVertex4dv(const GLdouble *v) { glrec::putArray("glVertex4dv", {}, v, 4); }
EXPORT void glNormal3dv(const GLdouble *v) { glrec::putArray("glNormal3dv", {}, v, 3); }
EXPORT void glMaterialfv(GLenum face, GLenum pname, const GLfloat *p)
{
    glrec::putArrayF("glMaterialfv", {double(face), double(pname)}, p, glrec::materialCount(pname));
}
EXPORT void glBegin(GLenum mode) { put("glBegin", {double(mode)}); }
EXPORT void glEnd(void) { put("glEnd", {}); }
EXPORT void glTexCoord2f(GLfloat s, GLfloat t) { put("glTexCoord2f", {s, t}); }
EXPORT void glTexCoord2fv(const GLfloat *v) { glrec::putArrayF("glTexCoord2fv", {}, v, 2); }
EXPORT GLuint glGenLists(GLsizei range)
{
    put("glGenLists", {double(range)});
    GLuint first = glrec::nextList;
    glrec::nextList += range;
    return first;
}
EXPORT void glNewList(GLuint list, GLenum mode) { put("glNewList", {double(list), double(mode)}); }
EXPORT void glEndList(void) { put("glEndList", {}); }
EXPORT void glCallList(GLuint list) { put("glCallList", {double(list)}); }
EXPORT void glLightfv(GLenum light, GLenum pname, const GLfloat *p)
{
    glrec::putArrayF("glLightfv", {double(light), double(pname)}, p, glrec::lightCount(pname));
}
EXPORT void glLightModeli(GLenum pname, GLint v) { put("glLightModeli", {double(pname), double(v)}); }
EXPORT void glLightModelfv(GLenum pname, const GLfloat *p)
{
    glrec::putArrayF("glLightModelfv", {double(pname)}, p, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1);
}
EXPORT void glHint(GLenum target, GLenum mode) { put("glHint", {double(target), double(mode)}); }
EXPORT void glFogf(GLenum pname, GLfloat v) { put("glFogf", {double(pname), v}); }
EXPORT void glFogfv(GLenum pname, const GLfloat *p)
{
    glrec::putArrayF("glFogfv", {double(pname)}, p, pname == GL_FOG_COLOR ? 4 : 1);
}
EXPORT void glEnable(GLenum cap) { put("glEnable", {double(cap)}); }
EXPORT void glDisable(GLenum cap) { put("glDisable", {double(cap)}); }
EXPORT void glTexParameterf(GLenum target, GLenum pname, GLfloat v)
{
    put("glTexParameterf", {double(target), double(pname), v});
}
EXPORT void glTexEnvf(GLenum target, GLenum pname, GLfloat v)
{
    put("glTexEnvf", {double(target), double(pname), v});
}
EXPORT void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    put("glViewport", {double(x), double(y), double(w), double(h)});
}
EXPORT void glMatrixMode(GLenum mode) { put("glMatrixMode", {double(mode)}); }
EXPORT void glLoadIdentity(void) { put("glLoadIdentity", {}); }
EXPORT void glClear(GLbitfield mask) { put("glClear", {double(mask)}); }
EXPORT void glRotated(GLdouble a, GLdouble x, GLdouble y, GLdouble z) { put("glRotated", {a, x, y, z}); }
// Recorded like the rest; answers from libGL unless a test set an answer.
EXPORT const GLubyte *glGetString(GLenum name)
{
    put("glGetString", {double(name)});
    if (const char *answer = glrec::getStringAnswer)
        return reinterpret_cast<const GLubyte *>(answer);
    using GetString = const GLubyte *(*)(GLenum);
    static GetString real = reinterpret_cast<GetString>(dlsym(RTLD_NEXT, "glGetString"));
    return real ? real(name) : nullptr;
}
EXPORT void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    put("gluPerspective", {fovy, aspect, zNear, zFar});
}
EXPORT GLint gluBuild2DMipmaps(GLenum target, GLint comps, GLint w, GLint h, GLenum format,
                               GLenum type, const void *data)
{
    put("gluBuild2DMipmaps",
        {double(target), double(comps), double(w), double(h), double(format), double(type)}, data);
    return 0;
}

} // extern "C"
