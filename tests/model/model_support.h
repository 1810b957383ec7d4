// Shared by the model tests: a private folder for the files each test makes,
// small model files of our own written into it, the model library reset to
// its start values around each test, and the recorded picture read back as
// triangles whose corners carry what OpenGL received with them.
#pragma once

#include "model.h"
#include "../mubo/scene_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace modeltest {

namespace fs = std::filesystem;

// A private folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-model-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        for (auto &e : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string &name) const { return (path_ / name).string(); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

inline void writeFile(const std::string &path, const std::string &bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.good()) throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using P3 = std::array<double, 3>;

struct Corner {
    P3 pos, normal;
    std::array<double, 4> specular, ambient, diffuse;
};
using Triangle = std::array<Corner, 3>;

// The recorded GL_TRIANGLES of the log, three corners each.
inline std::vector<Triangle> recordedTriangles()
{
    std::vector<Triangle> out;
    for (const scene::Primitive &p : scene::primitives()) {
        EXPECT_EQ(p.mode, GLenum(GL_TRIANGLES));
        EXPECT_EQ(p.v.size() % 3, 0u);
        for (std::size_t i = 0; i + 2 < p.v.size(); i += 3) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const scene::Vertex &v = p.v[i + k];
                EXPECT_EQ(v.pos[3], 1.0);
                t[k].pos = {v.pos[0], v.pos[1], v.pos[2]};
                t[k].normal = v.normal;
                t[k].specular = v.mat[0];
                t[k].ambient = v.mat[1];
                t[k].diffuse = v.mat[2];
            }
            out.push_back(t);
        }
    }
    return out;
}

// The current model drawn at speed 0 with the identity model matrix, where
// tarv passes positions and colours through unchanged.
inline std::vector<Triangle> drawAtRest()
{
    tarvLoadIdentity();
    tarvSetSpeed(0.0);
    glrec::clear();
    modelDraw();
    return recordedTriangles();
}

inline P3 sub(const P3 &a, const P3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const P3 &a, const P3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline P3 cross(const P3 &a, const P3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double norm(const P3 &a) { return std::sqrt(dot(a, a)); }
inline double area(const Triangle &t) { return norm(cross(sub(t[1].pos, t[0].pos), sub(t[2].pos, t[0].pos))) / 2; }

// The model library at its start values; the scene as the program starts it.
class ModelTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        scene::SceneTest::SetUp();
        modelClose();
        ASSERT_TRUE(modelSetPlacement(MODEL_PLACE_FIT));
        ASSERT_TRUE(modelSetDetail(50));
    }
    void TearDown() override
    {
        modelClose();
        scene::SceneTest::TearDown();
    }
    // Opens a file written into the test's folder; fails the test if it cannot.
    void open(const std::string &name, const std::string &bytes)
    {
        writeFile(dir.file(name), bytes);
        ASSERT_TRUE(modelOpen(dir.file(name).c_str())) << modelLastError();
    }
    TempDir dir;
};

// --- small model files of our own ---------------------------------------

// An axis-aligned box from lo to hi as OBJ quads, wound outwards; with
// `normals` one vn per face, with `material` a usemtl line first.
inline std::string objBox(P3 lo, P3 hi, bool normals = false, const std::string &material = "",
                          int firstVertex = 1, int firstNormal = 1)
{
    std::string s;
    for (int i = 0; i < 8; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1],
                      i & 4 ? hi[2] : lo[2]);
        s += line;
    }
    // Corner bits: 1 = +x, 2 = +y, 4 = +z; faces -x, +x, -y, +y, -z, +z.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    const char *vn[6] = {"-1 0 0", "1 0 0", "0 -1 0", "0 1 0", "0 0 -1", "0 0 1"};
    if (normals)
        for (const char *n : vn) s += std::string("vn ") + n + "\n";
    if (!material.empty()) s += "usemtl " + material + "\n";
    for (int f = 0; f < 6; ++f) {
        s += "f";
        for (int k : faces[f]) {
            s += " " + std::to_string(firstVertex + k);
            if (normals) s += "//" + std::to_string(firstNormal + f);
        }
        s += "\n";
    }
    return s;
}

// The unit cube, without normals or materials.
inline std::string unitCubeObj() { return objBox({0, 0, 0}, {1, 1, 1}); }

// The unit square, upright in the plane z = 0.
inline std::string unitSquareObj() { return "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"; }

// One long quad in the plane y = 0: 25 x 0.2 along x (the fit scale is 1).
inline std::string longQuadObj()
{
    return "v -12.5 0 -0.1\nv 12.5 0 -0.1\nv 12.5 0 0.1\nv -12.5 0 0.1\nf 1 4 3 2\n";
}

} // namespace modeltest
