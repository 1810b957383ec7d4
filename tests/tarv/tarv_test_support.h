// Shared helpers of the tarv tests: reading back what the recorder saw,
// bit-exact comparisons, and a fixture that drives libtarv and keeps a note
// of the calls that made its state, by which the exact expected outputs are
// found in the golden file (tarv_golden.h).
//
// The library's state is one global record per process, so every test sets
// up all of it (speed, time, band, model matrix, the three materials) in
// SetUp and starts a fresh recording.
//
// The vertex path in steps, as the tests count them (emitVertex in
// tarv.cpp): 1 the working vector from the arguments, 2 the model matrix
// (transformVertex), 3 the Lorentz step z*invGamma + beta*ct
// (contractVertex), 4 the light-travel step back onto the past light cone
// (delayVertex), 5 to 7 the specular, ambient and diffuse colour, 8 the vertex.
#pragma once

#include "gl_recorder.h"
#include "tarv.h"
#include "tarv_golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tt {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- reading back

struct RecordedMaterial {
    int face = 0;
    int pname = 0;
    std::array<float, 4> rgba{};
};

struct RecordedVertex {
    std::array<double, 4> v{};
    std::array<RecordedMaterial, 3> m{}; // in call order
};

// Splits the log into vertices: each must be exactly glMaterialfv x3 then
// glVertex4dv. Any other call in between (or a short group) is a failure.
inline std::vector<RecordedVertex> recordedVertices()
{
    std::vector<RecordedVertex> out;
    const auto &log = glrec::calls();
    RecordedVertex cur;
    int mats = 0;
    for (const auto &c : log) {
        if (c.name == "glMaterialfv") {
            if (mats >= 3) {
                ADD_FAILURE() << "more than three glMaterialfv before a glVertex4dv";
                return out;
            }
            if (c.args.size() != 6) {
                ADD_FAILURE() << "glMaterialfv with " << c.args.size() << " values";
                return out;
            }
            RecordedMaterial &m = cur.m[mats++];
            m.face = int(c.args[0]);
            m.pname = int(c.args[1]);
            for (int i = 0; i < 4; ++i) m.rgba[i] = float(c.args[2 + i]);
        } else if (c.name == "glVertex4dv") {
            if (mats != 3) {
                ADD_FAILURE() << "glVertex4dv after " << mats << " glMaterialfv calls, not 3";
                return out;
            }
            for (int i = 0; i < 4; ++i) cur.v[i] = c.args[i];
            out.push_back(cur);
            mats = 0;
        } else if (c.name == "glNormal3dv") {
            if (mats != 0) {
                ADD_FAILURE() << "glNormal3dv inside a vertex's material group";
                return out;
            }
        } else {
            ADD_FAILURE() << "unexpected OpenGL call " << c.name;
        }
    }
    if (mats != 0) ADD_FAILURE() << "material calls without their glVertex4dv";
    return out;
}

// The one vertex a single call emitted.
inline RecordedVertex onlyVertex()
{
    auto vs = recordedVertices();
    if (vs.size() != 1) {
        ADD_FAILURE() << "expected one vertex, got " << vs.size();
        return {};
    }
    return vs[0];
}

inline std::vector<std::array<double, 3>> recordedNormals()
{
    std::vector<std::array<double, 3>> out;
    for (const auto &c : glrec::calls())
        if (c.name == "glNormal3dv") out.push_back({c.args[0], c.args[1], c.args[2]});
    return out;
}

// Parameterised cases print as their name, not as a byte dump. Each test
// file says `using tt::PrintTo;` in its own namespace so that gtest finds it.
template <typename T>
    requires requires(const T &t) { std::string(t.name); }
void PrintTo(const T &c, std::ostream *os)
{
    *os << c.name;
}

// ---------------------------------------------------------------- exactness

inline std::string hex(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g (%a)", d, d);
    return buf;
}

inline bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

#define EXPECT_SAME_BITS(a, b)                                                              \
    EXPECT_TRUE(::tt::sameBits((a), (b))) << #a " = " << ::tt::hex(a) << "\n" #b " = "       \
                                          << ::tt::hex(b)

inline void expectSameVertex(const RecordedVertex &a, const RecordedVertex &b)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("vertex component " + std::to_string(i));
        EXPECT_SAME_BITS(a.v[i], b.v[i]);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("material call " + std::to_string(k));
        EXPECT_EQ(a.m[k].face, b.m[k].face);
        EXPECT_EQ(a.m[k].pname, b.m[k].pname);
        for (int i = 0; i < 4; ++i) EXPECT_SAME_BITS(a.m[k].rgba[i], b.m[k].rgba[i]);
    }
}

inline void expectSameLogs(const std::vector<glrec::Call> &a, const std::vector<glrec::Call> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " " + a[i].name);
        EXPECT_EQ(a[i].name, b[i].name);
        ASSERT_EQ(a[i].args.size(), b[i].args.size());
        for (std::size_t j = 0; j < a[i].args.size(); ++j) EXPECT_SAME_BITS(a[i].args[j], b[i].args[j]);
    }
}

inline bool isWhite(const std::array<float, 4> &c)
{
    return c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f;
}

// ---------------------------------------------------------------- fixture

// Distinct faces for the three materials, so that routing shows in the log.
// The library never interprets a face; arbitrary values are handed back.
constexpr int kSpecFace = GL_FRONT;
constexpr int kAmbFace = GL_BACK;
constexpr int kDiffFace = GL_FRONT_AND_BACK;

// Which records a tarvMaterialfv pname stores into, as in OpenGL
// (state_test.cpp checks this routing on its own, with exact colours).
struct MaterialRoute {
    int pname;
    bool spec, amb, diff;
};
constexpr MaterialRoute kMaterialRoutes[] = {
    {GL_SPECULAR, true, false, false},
    {GL_AMBIENT, false, true, false},
    {GL_DIFFUSE, false, false, true},
    {GL_AMBIENT_AND_DIFFUSE, false, true, true},
};

// Drives libtarv, noting the calls that made its state: the expected
// outputs are then looked up by those calls in the golden file.
class Tarv : public ::testing::Test {
public:
    void SetUp() override
    {
        glrec::stop();
        tarvSetEffects(TARV_DEFAULT_EFFECTS); // a test of the switches may have left others
        identity();
        speed(0.0);
        localTime(0.0);
        doppler(1);
        const GLfloat s[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const GLfloat a[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        const GLfloat d[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        material(kSpecFace, GL_SPECULAR, s);
        material(kAmbFace, GL_AMBIENT, a);
        material(kDiffFace, GL_DIFFUSE, d);
        glrec::start();
    }
    void TearDown() override { glrec::stop(); }

    void identity() { tarvLoadIdentity(); ops_.clear(); }
    void speed(double b) { tarvSetSpeed(b); beta_ = b; }
    void localTime(double ct) { tarvSetLocalTime(ct); ct_ = ct; }
    void doppler(GLint f) { tarvSetDoppler(f); dopplerFlag_ = f; }
    void material(int face, int pname, const GLfloat *c)
    {
        tarvMaterialfv(face, pname, c);
        for (const auto &r : kMaterialRoutes) {
            if (r.pname != pname) continue;
            const bool into[3] = {r.spec, r.amb, r.diff};
            for (int k = 0; k < 3; ++k)
                if (into[k]) materials_[k] = {face, {c[0], c[1], c[2], c[3]}};
        }
    }
    // The same colour for all three materials, each with its own face.
    void allMaterials(float r, float g, float b, float a = 1.0f)
    {
        const GLfloat c[4] = {r, g, b, a};
        material(kSpecFace, GL_SPECULAR, c);
        material(kAmbFace, GL_AMBIENT, c);
        material(kDiffFace, GL_DIFFUSE, c);
    }
    void translate(double x, double y, double z)
    {
        tarvTranslated(x, y, z);
        ops_.push_back("T:" + golden::num(x) + "," + golden::num(y) + "," + golden::num(z));
    }
    void scale(double x, double y, double z)
    {
        tarvScaled(x, y, z);
        ops_.push_back("S:" + golden::num(x) + "," + golden::num(y) + "," + golden::num(z));
    }
    void rotate(double a, double x, double y, double z)
    {
        tarvRotated(a, x, y, z);
        ops_.push_back("R:" + golden::num(a) + "," + golden::num(x) + "," + golden::num(y) + "," +
                       golden::num(z));
    }

    // What one vertex call sends under the present state, from the golden
    // file: the vertex, then each material's colour shifted at that vertex.
    RecordedVertex expected(double x, double y, double z, double w = 1.0) const
    {
        const std::string vkey = "v " + std::to_string(dopplerFlag_) + " " + golden::num(beta_) + " " +
                                 golden::num(ct_) + " " + opsKey() + " " + golden::num(x) + " " +
                                 golden::num(y) + " " + golden::num(z) + " " + golden::num(w);
        RecordedVertex r;
        const auto &t = golden::Table::get();
        const auto v = t.find(vkey);
        if (v.size() == 4) {
            std::copy(v.begin(), v.end(), r.v.begin());
        } else {
            r.v.fill(NAN);
            golden::missing(vkey);
        }
        const int pnames[3] = {GL_SPECULAR, GL_AMBIENT, GL_DIFFUSE};
        for (int k = 0; k < 3; ++k) {
            r.m[k].face = materials_[k].face;
            r.m[k].pname = pnames[k];
            const auto &c = materials_[k].rgba;
            const std::string ckey =
                "c " + golden::num(c[0]) + " " + golden::num(c[1]) + " " + golden::num(c[2]) + " " + golden::num(c[3]);
            const auto out = t.findColour(vkey, ckey);
            for (int i = 0; i < 4; ++i) r.m[k].rgba[i] = out.size() == 4 ? float(out[i]) : NAN;
            if (out.size() != 4) golden::missing(ckey, vkey);
        }
        return r;
    }
    // What tarvNormal3d sends under the present model transforms.
    std::array<double, 3> expectedNormal(double x, double y, double z) const
    {
        const std::string key = "n " + opsKey() + " " + golden::num(x) + " " + golden::num(y) + " " + golden::num(z);
        const auto n = golden::Table::get().find(key);
        if (n.size() == 3) return {n[0], n[1], n[2]};
        golden::missing(key);
        return {NAN, NAN, NAN};
    }
    // What tarvVertexTime3d returns under the present state.
    double expectedTime(double x, double y, double z) const
    {
        const std::string key = "t " + golden::num(beta_) + " " + golden::num(ct_) + " " + opsKey() + " " +
                                golden::num(x) + " " + golden::num(y) + " " + golden::num(z);
        const auto t = golden::Table::get().find(key);
        if (t.size() == 1) return t[0];
        golden::missing(key);
        return NAN;
    }

    // Emit one tarvVertex4d and return what reached OpenGL.
    RecordedVertex emit4(double x, double y, double z, double w)
    {
        glrec::start();
        tarvVertex4d(x, y, z, w);
        return onlyVertex();
    }
    RecordedVertex emit3(double x, double y, double z)
    {
        glrec::start();
        tarvVertex3d(x, y, z);
        return onlyVertex();
    }

    // The library's model matrix, read column by column through the vertex
    // path at speed 0 (where steps 3 and 4 are exact identities). Changes the
    // speed to 0 and back.
    std::array<double, 16> readModel()
    {
        const double b = beta_;
        tarvSetSpeed(0.0);
        std::array<double, 16> m{};
        for (int c = 0; c < 4; ++c) {
            double e[4] = {0, 0, 0, 0};
            e[c] = 1.0;
            auto v = emit4(e[0], e[1], e[2], e[3]);
            for (int r = 0; r < 4; ++r) m[4 * c + r] = v.v[r];
        }
        tarvSetSpeed(b);
        glrec::start();
        return m;
    }
    // The normal matrix, read column by column through tarvNormal3d.
    std::array<double, 9> readNormalMatrix()
    {
        std::array<double, 9> m{};
        for (int c = 0; c < 3; ++c) {
            double e[3] = {0, 0, 0};
            e[c] = 1.0;
            glrec::start();
            tarvNormal3d(e[0], e[1], e[2]);
            auto n = recordedNormals();
            EXPECT_EQ(n.size(), 1u);
            if (n.size() == 1)
                for (int r = 0; r < 3; ++r) m[3 * c + r] = n[0][r];
        }
        glrec::start();
        return m;
    }

private:
    struct Material {
        int face = 0;
        std::array<GLfloat, 4> rgba{};
    };

    std::string opsKey() const
    {
        std::string k;
        for (const auto &op : ops_) k += (k.empty() ? "" : ";") + op;
        return k.empty() ? "I" : k;
    }

    std::vector<std::string> ops_; // model transforms since tarvLoadIdentity
    double beta_ = 0.0, ct_ = 0.0;
    GLint dopplerFlag_ = 1;
    Material materials_[3]; // specular, ambient, diffuse
};

} // namespace tt
