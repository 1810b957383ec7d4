// How the renderer's shapes are emitted: each shape is written once, as a
// template over where its primitives go. The immediate sink is the drawing
// (straight into tarv and OpenGL, the calls the scene has always made); the
// mesh sink hands the same primitives to a muboMeshSink (mubo.h), for a
// caller that builds arrays of them.
#pragma once

#include "mubo.h"

#include "tarv.h"

#include <GL/gl.h>

namespace mubo {

struct ImmediateSink {
    void begin(GLenum mode) const { glBegin(mode); }
    void normal(const GLfloat *n) const { tarvNormal3fv(n); }
    void texCoord(GLfloat s, GLfloat t) const { glTexCoord2f(s, t); }
    void texCoord(const GLfloat *st) const { glTexCoord2fv(st); }
    void vertex(GLfloat x, GLfloat y, GLfloat z) const { tarvVertex3f(x, y, z); }
    void vertex(const GLfloat *v) const { tarvVertex3fv(v); }
    void end() const { glEnd(); }
};

struct MeshSink {
    const muboMeshSink *to;
    void begin(GLenum mode) const { to->begin(to->user, mode); }
    void normal(const GLfloat *n) const { to->normal(to->user, n); }
    void texCoord(GLfloat s, GLfloat t) const { to->texCoord(to->user, s, t); }
    void texCoord(const GLfloat *st) const { to->texCoord(to->user, st[0], st[1]); }
    void vertex(GLfloat x, GLfloat y, GLfloat z) const
    {
        const GLfloat v[3] = {x, y, z};
        to->vertex(to->user, v);
    }
    void vertex(const GLfloat *v) const { to->vertex(to->user, v); }
    void end() const { to->end(to->user); }
};

template <class Sink> void emitLattice(const Sink &sink);
template <class Sink> void emitSphere(const Sink &sink);
template <class Sink> void emitGround(const Sink &sink);

} // namespace mubo
