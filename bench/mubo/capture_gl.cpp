// Why this exists: the benchmark's baseline needs the exact calls that tarv
// and mubo send for one picture. Preloaded (LD_PRELOAD) into a capture run
// of mubo_bench only, this module puts itself in front of libGL for the
// per-vertex entry points, forwards every call, and copies the arguments
// between muboBenchCaptureBegin and muboBenchCaptureEnd. The timed process
// never loads it, so mubo's calls there reach libGL without a detour.
#include "gl_stream.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

using namespace glstream;

namespace {

template <typename F> F next(const char *name)
{
    F fn = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        std::fprintf(stderr, "capture_gl: libGL has no %s\n", name);
        std::exit(1);
    }
    return fn;
}

bool capturing = false;
bool broken = false; // the calls did not come in tarv's per-vertex shape
Stream captured;
VertexRec pending;
int pendingMaterials = 0;

void small(Op op)
{
    if (pendingMaterials != 0) broken = true;
    captured.ops.push_back(op);
}

} // namespace

extern "C" {
#define EXPORT __attribute__((visibility("default")))

EXPORT void muboBenchCaptureBegin(void)
{
    captured = Stream{};
    broken = false;
    pendingMaterials = 0;
    capturing = true;
}

// 0 when the stream was saved to path and has the expected shape.
EXPORT int muboBenchCaptureEnd(const char *path)
{
    capturing = false;
    if (broken || pendingMaterials != 0) return 1;
    return save(captured, path) ? 0 : 2;
}

EXPORT void glBegin(GLenum mode)
{
    static auto real = next<void (*)(GLenum)>("glBegin");
    if (capturing) {
        small(Op::Begin);
        captured.ints.push_back(mode);
    }
    real(mode);
}
EXPORT void glEnd(void)
{
    static auto real = next<void (*)()>("glEnd");
    if (capturing) small(Op::End);
    real();
}
EXPORT void glCallList(GLuint list)
{
    static auto real = next<void (*)(GLuint)>("glCallList");
    if (capturing) {
        small(Op::CallList);
        captured.ints.push_back(list);
    }
    real(list);
}
EXPORT void glNormal3dv(const GLdouble *v)
{
    static auto real = next<void (*)(const GLdouble *)>("glNormal3dv");
    if (capturing) {
        small(Op::Normal);
        captured.normals.insert(captured.normals.end(), v, v + 3);
    }
    real(v);
}
EXPORT void glTexCoord2f(GLfloat s, GLfloat t)
{
    static auto real = next<void (*)(GLfloat, GLfloat)>("glTexCoord2f");
    if (capturing) {
        small(Op::TexCoord2f);
        captured.texcoords.insert(captured.texcoords.end(), {s, t});
    }
    real(s, t);
}
EXPORT void glTexCoord2fv(const GLfloat *v)
{
    static auto real = next<void (*)(const GLfloat *)>("glTexCoord2fv");
    if (capturing) {
        small(Op::TexCoord2fv);
        captured.texcoords.insert(captured.texcoords.end(), v, v + 2);
    }
    real(v);
}
EXPORT void glMaterialfv(GLenum face, GLenum pname, const GLfloat *p)
{
    static auto real = next<void (*)(GLenum, GLenum, const GLfloat *)>("glMaterialfv");
    if (capturing) {
        if (pendingMaterials < 3 && pname != GL_SHININESS) {
            pending.face[pendingMaterials] = face;
            pending.pname[pendingMaterials] = pname;
            std::memcpy(pending.rgba[pendingMaterials], p, sizeof pending.rgba[0]);
            ++pendingMaterials;
        } else {
            broken = true;
        }
    }
    real(face, pname, p);
}
EXPORT void glVertex4dv(const GLdouble *v)
{
    static auto real = next<void (*)(const GLdouble *)>("glVertex4dv");
    if (capturing) {
        if (pendingMaterials != 3) broken = true;
        std::memcpy(pending.pos, v, sizeof pending.pos);
        captured.ops.push_back(Op::Vertex);
        captured.vertices.push_back(pending);
        pendingMaterials = 0;
    }
    real(v);
}

} // extern "C"
