// Shared by the renderer's recorded tests: a fixture that puts the renderer
// and the library into a known state (both are process-global and outlive
// each test), and a reading of the recorded call log as primitives whose
// vertices carry the normal, texture coordinate and materials current when
// they were sent, as OpenGL would see them.
#pragma once

#include "gl_recorder.h"
#include "mubo.h"
#include "tarv.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace scene {

struct Vertex {
    std::array<double, 4> pos{};    // as sent with glVertex4dv
    std::array<double, 3> normal{}; // last glNormal3dv
    std::array<double, 2> tex{};    // last glTexCoord2f or glTexCoord2fv
    std::array<std::array<double, 4>, 3> mat{}; // specular, ambient, diffuse, last glMaterialfv of each
};

struct Primitive {
    GLenum mode = 0;
    std::vector<Vertex> v;
};

// Every glBegin ... glEnd of the log, in order.
inline std::vector<Primitive> primitives()
{
    std::vector<Primitive> out;
    Vertex cur;
    for (const glrec::Call &c : glrec::calls()) {
        if (c.name == "glBegin") {
            out.push_back(Primitive{GLenum(c.args[0]), {}});
        } else if (c.name == "glNormal3dv") {
            cur.normal = {c.args[0], c.args[1], c.args[2]};
        } else if (c.name == "glTexCoord2f" || c.name == "glTexCoord2fv") {
            cur.tex = {c.args[0], c.args[1]};
        } else if (c.name == "glMaterialfv" && c.args.size() == 6) {
            int slot = c.args[1] == GL_SPECULAR ? 0 : c.args[1] == GL_AMBIENT ? 1 : 2;
            cur.mat[slot] = {c.args[2], c.args[3], c.args[4], c.args[5]};
        } else if (c.name == "glVertex4dv") {
            cur.pos = {c.args[0], c.args[1], c.args[2], c.args[3]};
            if (!out.empty()) out.back().v.push_back(cur);
        }
    }
    return out;
}

inline std::vector<Vertex> vertices()
{
    std::vector<Vertex> out;
    for (const Primitive &p : primitives()) out.insert(out.end(), p.v.begin(), p.v.end());
    return out;
}

// Stand-ins for the program's texture buffers; never freed.
inline unsigned char objectImage[128 * 128 * 3];
inline unsigned char groundImage[128 * 128 * 3];

// The recorder plays a current context, so muboInit compiles the images.
inline void initScene(void *object = objectImage, void *ground = groundImage)
{
    glrec::setGetString("1.1 glrec");
    glrec::start();
    muboSetTexture(0, object);
    muboSetTexture(1, ground);
    muboInit(); // lists 1 (object) and 2 (ground): the recorder counts from 1
    muboSetObject(muboDrawLattice);
    muboSetMovingFrame(muboDrawObject);
    muboSetRestFrame(muboDrawWorld);
    muboSetDetail(50);
    muboSpeed = 0.0;
    muboLoop = 0;
    tarvLoadIdentity(); // the camera at the origin: speed 0 passes positions unchanged
    tarvSetLocalTime(0.0);
    glrec::clear();
}

// Each test starts from the program's start-up state.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { initScene(); }
    void TearDown() override { glrec::stop(); }
};

// A float as OpenGL receives it through a double parameter.
inline double f(float x) { return double(x); }

} // namespace scene
