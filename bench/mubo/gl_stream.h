// One picture's worth of the GL calls that tarv and mubo make per vertex, as
// captured by capture_gl.cpp and replayed by the benchmark's baseline.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace glstream {

// Per vertex tarv sends exactly glMaterialfv x3, then glVertex4dv: those
// four calls travel as one record.
struct VertexRec {
    GLenum face[3], pname[3];
    GLfloat rgba[3][4];
    GLdouble pos[4];
};

enum class Op : unsigned char { CallList, Begin, End, Normal, TexCoord2f, TexCoord2fv, Vertex };

struct Stream {
    std::vector<Op> ops;
    std::vector<GLuint> ints;       // CallList, Begin
    std::vector<GLdouble> normals;  // 3 each
    std::vector<GLfloat> texcoords; // 2 each
    std::vector<VertexRec> vertices;
};

// The calls again, straight to libGL, in the captured order.
inline void replay(const Stream &s)
{
    std::size_t i = 0, n = 0, t = 0, v = 0;
    for (Op op : s.ops) {
        switch (op) {
        case Op::CallList: glCallList(s.ints[i++]); break;
        case Op::Begin: glBegin(s.ints[i++]); break;
        case Op::End: glEnd(); break;
        case Op::Normal: glNormal3dv(&s.normals[3 * n++]); break;
        case Op::TexCoord2f: glTexCoord2f(s.texcoords[2 * t], s.texcoords[2 * t + 1]); ++t; break;
        case Op::TexCoord2fv: glTexCoord2fv(&s.texcoords[2 * t++]); break;
        case Op::Vertex: {
            const VertexRec &r = s.vertices[v++];
            glMaterialfv(r.face[0], r.pname[0], r.rgba[0]);
            glMaterialfv(r.face[1], r.pname[1], r.rgba[1]);
            glMaterialfv(r.face[2], r.pname[2], r.rgba[2]);
            glVertex4dv(r.pos);
            break;
        }
        }
    }
}

template <typename T> bool writeVector(std::FILE *f, const std::vector<T> &v)
{
    const unsigned long long n = v.size();
    return std::fwrite(&n, sizeof n, 1, f) == 1 && (n == 0 || std::fwrite(v.data(), sizeof(T), n, f) == n);
}
template <typename T> bool readVector(std::FILE *f, std::vector<T> &v)
{
    unsigned long long n = 0;
    if (std::fread(&n, sizeof n, 1, f) != 1) return false;
    v.resize(n);
    return n == 0 || std::fread(v.data(), sizeof(T), n, f) == n;
}

inline bool save(const Stream &s, const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = writeVector(f, s.ops) && writeVector(f, s.ints) && writeVector(f, s.normals) &&
              writeVector(f, s.texcoords) && writeVector(f, s.vertices);
    return std::fclose(f) == 0 && ok;
}

inline bool load(Stream &s, const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = readVector(f, s.ops) && readVector(f, s.ints) && readVector(f, s.normals) &&
              readVector(f, s.texcoords) && readVector(f, s.vertices);
    std::fclose(f);
    return ok;
}

} // namespace glstream
