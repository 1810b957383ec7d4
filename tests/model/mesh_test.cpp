// The split as indexed arrays (modelGetMeshGroup) and the memory a split may
// need (modelSetMemoryLimit): drawing the indices gives modelDraw's very
// triangles, each distinct corner kept once; a model or a detail whose split
// would need more memory than allowed is refused with a message, and the
// model shown before stays as it was.
#include "model_support.h"

#include <cstring>
#include <set>
#include <tuple>

namespace {

using namespace modeltest;

const std::string kModels = std::string(QUARVEL_SOURCE_DATA_DIR) + "/models/";

class ModelMesh : public ModelTest {
protected:
    void TearDown() override
    {
        modelSetMemoryLimit(0);
        ModelTest::TearDown();
    }
};

// Per sample: the indices, expanded, are the corners modelDraw sends, in its
// order (at speed 0 tarv passes them through unchanged); no corner is stored
// twice; and a closed surface shares its corners.
TEST_F(ModelMesh, IndexedArraysGiveTheDrawnTrianglesWithEachCornerOnce)
{
    for (const char *name : {"bars-cube.obj", "torus.ply", "train.glb"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(modelOpen((kModels + name).c_str())) << modelLastError();
        const auto drawn = drawAtRest();
        std::size_t next = 0, distinct = 0, indices = 0;
        for (int g = 0; g < modelMaterialCount(); ++g) {
            modelMeshGroup m{};
            ASSERT_TRUE(modelGetMeshGroup(g, &m));
            ASSERT_EQ(m.indexCount % 3, 0);
            std::set<std::vector<float>> corners;
            for (long v = 0; v < m.vertexCount; ++v) {
                std::vector<float> c(m.positions + 3 * v, m.positions + 3 * v + 3);
                c.insert(c.end(), m.normals + 3 * v, m.normals + 3 * v + 3);
                if (m.uvs) c.insert(c.end(), m.uvs + 2 * v, m.uvs + 2 * v + 2);
                corners.insert(c);
            }
            EXPECT_EQ(corners.size(), std::size_t(m.vertexCount)) << "a corner stored twice";
            for (long i = 0; i < m.indexCount; ++i, ++next) {
                ASSERT_LT(m.indices[i], unsigned(m.vertexCount));
                ASSERT_LT(next / 3, drawn.size());
                const Corner &c = drawn[next / 3][next % 3];
                const float *p = m.positions + 3 * m.indices[i];
                const float *n = m.normals + 3 * m.indices[i];
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(double(p[k]), c.pos[k]) << "index " << i;
                    ASSERT_EQ(double(n[k]), c.normal[k]) << "index " << i;
                }
            }
            distinct += std::size_t(m.vertexCount);
            indices += std::size_t(m.indexCount);
        }
        EXPECT_EQ(next, 3 * drawn.size());
        EXPECT_EQ(indices, std::size_t(3 * modelTriangleCount()));
        EXPECT_LT(3 * distinct, indices) << "neighbouring triangles share corners";
        modelMeshGroup none{};
        EXPECT_FALSE(modelGetMeshGroup(modelMaterialCount(), &none));
    }
}

TEST_F(ModelMesh, SerialNamesTheDrawnSplit)
{
    EXPECT_EQ(modelMeshSerial(), 0ul);
    open("cube.obj", unitCubeObj());
    const unsigned long at50 = modelMeshSerial();
    EXPECT_NE(at50, 0ul);
    ASSERT_TRUE(modelSetDetail(10));
    const unsigned long at10 = modelMeshSerial();
    EXPECT_NE(at10, at50);
    ASSERT_TRUE(modelSetDetail(50));
    EXPECT_EQ(modelMeshSerial(), at50) << "the cached split comes back with its name";
    modelClose();
    EXPECT_EQ(modelMeshSerial(), 0ul);
}

// A flat grid of n x n quads: 2 n^2 triangles however coarse the split.
std::string gridObj(int n)
{
    std::string s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) s += "v " + std::to_string(i) + " 0 " + std::to_string(j) + "\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            s += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + " " + std::to_string(b) + "\n";
        }
    return s;
}

// With 8 MiB allowed: the cube at detail 10 (a few thousand triangles, 2 MiB)
// fits; a grid of 80,000 triangles and the cube at detail 100 (tens of
// thousands of triangles) do not, and each refusal keeps the cube at detail
// 10 drawn.
TEST_F(ModelMesh, ModelNeedingMoreMemoryThanAllowedIsRefusedAndTheOldOneKept)
{
    ASSERT_TRUE(modelSetDetail(10));
    modelSetMemoryLimit(8u << 20);
    EXPECT_EQ(modelGetMemoryLimit(), std::size_t(8u << 20));
    open("cube.obj", unitCubeObj());
    const long triangles = modelTriangleCount();
    const auto before = drawAtRest();
    ASSERT_GT(triangles, 0);

    writeFile(dir.file("grid.obj"), gridObj(200));
    EXPECT_FALSE(modelOpen(dir.file("grid.obj").c_str()));
    const std::string refusal = modelLastError();
    EXPECT_NE(refusal.find("grid.obj"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("MiB allowed"), std::string::npos) << refusal;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 0) << refusal;

    EXPECT_FALSE(modelSetDetail(100));
    EXPECT_NE(std::string(modelLastError()).find("8 MiB allowed"), std::string::npos) << modelLastError();
    EXPECT_EQ(modelGetDetail(), 10);

    EXPECT_TRUE(modelIsOpen());
    EXPECT_EQ(modelTriangleCount(), triangles);
    const auto after = drawAtRest();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after[i][k].pos, before[i][k].pos);

    // Back at the start limit the same file opens.
    modelSetMemoryLimit(0);
    EXPECT_EQ(modelGetMemoryLimit(), std::size_t(MODEL_MAX_MEMORY_BYTES));
    EXPECT_TRUE(modelOpen(dir.file("grid.obj").c_str())) << modelLastError();
}

} // namespace
