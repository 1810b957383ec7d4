// The calling conventions of the forms: every f form widens and does what
// the d form does, every v form reads its array (and never writes it) and
// does what the form with separate arguments does.
#include "tarv_test_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

using tt::PrintTo;
using tt::Tarv;

// An array on a page of its own that is made read-only before the call: a
// write into it would fault. Also compared byte for byte afterwards.
template <typename T, int N> class ReadOnlyArray {
public:
    explicit ReadOnlyArray(const std::array<T, N> &values) : values_(values)
    {
        size_ = std::size_t(sysconf(_SC_PAGESIZE));
        page_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page_ == MAP_FAILED) {
            ADD_FAILURE() << "mmap failed";
            page_ = nullptr;
            return;
        }
        std::memcpy(page_, values.data(), sizeof(T) * N);
        mprotect(page_, size_, PROT_READ);
    }
    ~ReadOnlyArray()
    {
        if (!page_) return;
        EXPECT_EQ(std::memcmp(page_, values_.data(), sizeof(T) * N), 0) << "the array was changed";
        munmap(page_, size_);
    }
    const T *get() const { return static_cast<const T *>(page_); }

private:
    std::array<T, N> values_;
    void *page_ = nullptr;
    std::size_t size_ = 0;
};

// Values exactly representable as GLfloat, so the f forms must agree bit
// for bit with the d forms.
struct Point {
    const char *name;
    float x, y, z, w;
};
const Point kPoints[] = {
    {"ahead", 0, 0, -10, 1},     {"oblique", 3, 4, 10, 1},          {"fractions", 0.5f, -0.25f, 7.75f, 1},
    {"small", 1e-3f, -2e-4f, 3e-5f, 1}, {"large", 1e4f, -2e4f, 3e4f, 1}, {"w_two", 2, 0, -4, 2},
    {"w_zero", 1, 2, 3, 0},      {"odd_floats", 0.1f, 0.3f, -0.7f, 1.5f},
};

class TarvForms : public Tarv, public ::testing::WithParamInterface<Point> {
public:
    void SetUp() override
    {
        Tarv::SetUp();
        speed(0.5);
        localTime(2.0);
        translate(0.25, -0.5, -3.0);
        rotate(0.3, 1, 2, 3);
        const GLfloat s[4] = {0.9f, 0.9f, 0.9f, 1}, a[4] = {0.1f, 0.6f, 0.1f, 1}, d[4] = {0.8f, 0.5f, 0.3f, 0.5f};
        material(GL_FRONT, GL_SPECULAR, s);
        material(GL_BACK, GL_AMBIENT, a);
        material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
        glrec::start();
    }
    static std::vector<glrec::Call> run(const std::function<void()> &f)
    {
        glrec::start();
        f();
        return glrec::calls();
    }
};

TEST_P(TarvForms, VertexFormsAgreeExactly)
{
    const auto &p = GetParam();
    const auto d2 = run([&] { tarvVertex2d(p.x, p.y); });
    const auto d3 = run([&] { tarvVertex3d(p.x, p.y, p.z); });
    const auto d4 = run([&] { tarvVertex4d(p.x, p.y, p.z, p.w); });
    {
        SCOPED_TRACE("2d is 3d with z = 0");
        tt::expectSameLogs(d2, run([&] { tarvVertex3d(p.x, p.y, 0.0); }));
    }
    {
        SCOPED_TRACE("3d is 4d with w = 1");
        tt::expectSameLogs(d3, run([&] { tarvVertex4d(p.x, p.y, p.z, 1.0); }));
    }
    struct Form {
        const char *name;
        const std::vector<glrec::Call> &want;
        std::function<void()> call;
    };
    const std::vector<Form> forms = {
        {"Vertex2f", d2, [&] { tarvVertex2f(p.x, p.y); }},
        {"Vertex2dv", d2, [&] { ReadOnlyArray<GLdouble, 2> a({p.x, p.y}); tarvVertex2dv(a.get()); }},
        {"Vertex2fv", d2, [&] { ReadOnlyArray<GLfloat, 2> a({p.x, p.y}); tarvVertex2fv(a.get()); }},
        {"Vertex3f", d3, [&] { tarvVertex3f(p.x, p.y, p.z); }},
        {"Vertex3dv", d3, [&] { ReadOnlyArray<GLdouble, 3> a({p.x, p.y, p.z}); tarvVertex3dv(a.get()); }},
        {"Vertex3fv", d3, [&] { ReadOnlyArray<GLfloat, 3> a({p.x, p.y, p.z}); tarvVertex3fv(a.get()); }},
        {"Vertex4f", d4, [&] { tarvVertex4f(p.x, p.y, p.z, p.w); }},
        {"Vertex4dv", d4, [&] { ReadOnlyArray<GLdouble, 4> a({p.x, p.y, p.z, p.w}); tarvVertex4dv(a.get()); }},
        {"Vertex4fv", d4, [&] { ReadOnlyArray<GLfloat, 4> a({p.x, p.y, p.z, p.w}); tarvVertex4fv(a.get()); }},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.name);
        tt::expectSameLogs(run(f.call), f.want);
    }
    // and the 4d form sends the golden values
    auto vs = tt::recordedVertices();
    ASSERT_EQ(vs.size(), 1u);
    tt::expectSameVertex(vs[0], expected(p.x, p.y, p.z, p.w));
}

TEST_P(TarvForms, NormalFormsAgreeExactly)
{
    const auto &p = GetParam();
    const auto d = run([&] { tarvNormal3d(p.x, p.y, p.z); });
    ASSERT_EQ(d.size(), 1u);
    auto want = expectedNormal(p.x, p.y, p.z);
    for (int i = 0; i < 3; ++i) EXPECT_SAME_BITS(d[0].args[i], want[i]);
    {
        SCOPED_TRACE("Normal3f");
        tt::expectSameLogs(run([&] { tarvNormal3f(p.x, p.y, p.z); }), d);
    }
    {
        SCOPED_TRACE("Normal3dv");
        tt::expectSameLogs(run([&] {
                               ReadOnlyArray<GLdouble, 3> a({p.x, p.y, p.z});
                               tarvNormal3dv(a.get());
                           }),
                           d);
    }
    {
        SCOPED_TRACE("Normal3fv");
        tt::expectSameLogs(run([&] {
                               ReadOnlyArray<GLfloat, 3> a({p.x, p.y, p.z});
                               tarvNormal3fv(a.get());
                           }),
                           d);
    }
}

TEST_P(TarvForms, VertexTimeFormsAgreeExactly)
{
    const auto &p = GetParam();
    const double d = tarvVertexTime3d(p.x, p.y, p.z);
    EXPECT_SAME_BITS(d, expectedTime(p.x, p.y, p.z));
    EXPECT_SAME_BITS(tarvVertexTime3f(p.x, p.y, p.z), d);
    {
        ReadOnlyArray<GLdouble, 3> a({p.x, p.y, p.z});
        EXPECT_SAME_BITS(tarvVertexTime3dv(a.get()), d);
    }
    {
        ReadOnlyArray<GLfloat, 3> a({p.x, p.y, p.z});
        EXPECT_SAME_BITS(tarvVertexTime3fv(a.get()), d);
    }
}

// Scalef, Translatef and Rotatef do what the d forms do with widened values.
TEST_P(TarvForms, TransformFormsAgreeExactly)
{
    const auto &p = GetParam();
    struct Pair {
        const char *name;
        std::function<void()> f, d;
    };
    const Pair pairs[] = {
        {"Scale", [&] { tarvScalef(p.x, p.y, p.z); }, [&] { tarvScaled(p.x, p.y, p.z); }},
        {"Translate", [&] { tarvTranslatef(p.x, p.y, p.z); }, [&] { tarvTranslated(p.x, p.y, p.z); }},
        {"Rotate", [&] { tarvRotatef(p.w, p.x, p.y, p.z); }, [&] { tarvRotated(p.w, p.x, p.y, p.z); }},
    };
    for (const auto &pr : pairs) {
        SCOPED_TRACE(pr.name);
        tarvLoadIdentity();
        tarvTranslated(0.5, 0.25, -2); // a non-trivial starting matrix
        tarvRotated(0.2, 0, 1, 0);
        pr.d();
        auto md = readModel();
        auto nd = readNormalMatrix();
        tarvLoadIdentity();
        tarvTranslated(0.5, 0.25, -2);
        tarvRotated(0.2, 0, 1, 0);
        pr.f();
        auto mf = readModel();
        auto nf = readNormalMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_SAME_BITS(mf[i], md[i]);
        for (int i = 0; i < 9; ++i) EXPECT_SAME_BITS(nf[i], nd[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, TarvForms, ::testing::ValuesIn(kPoints),
                         [](const auto &info) { return std::string(info.param.name); });

// tarvMaterialfv only reads its colour array.
TEST_F(Tarv, MaterialfvLeavesTheArrayUnchanged)
{
    for (int pname : {GL_SPECULAR, GL_AMBIENT, GL_DIFFUSE, GL_AMBIENT_AND_DIFFUSE, GL_SHININESS, GL_EMISSION}) {
        SCOPED_TRACE("pname " + std::to_string(pname));
        ReadOnlyArray<GLfloat, 4> a({0.8f, 0.5f, 0.3f, 0.5f});
        tarvMaterialfv(GL_FRONT, pname, a.get());
    }
    // after the array is gone, the stored colour is still there
    speed(0.0);
    auto v = emit3(1, 0, -1);
    EXPECT_NEAR(v.m[2].rgba[0], 0.8, 1e-6);
    EXPECT_EQ(v.m[2].rgba[3], 0.5f);
}

// The v forms read the array once, during the call: changing it afterwards
// changes nothing that was sent.
TEST_F(Tarv, VertexArrayOnlyReadDuringTheCall)
{
    speed(0.5);
    localTime(2.0);
    GLfloat v[3] = {3, 4, 10};
    glrec::start();
    tarvVertex3fv(v);
    v[2] = -10;
    auto got = tt::onlyVertex();
    EXPECT_NEAR(got.v[2], 5.822781, 1e-6);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(v[1], 4.0f);
}

} // namespace
