// quarvel-render --diagram: the spacetime diagram as SVG or PNG, instead of
// the picture or beside it, for the same settings.
#include "picture.h"
#include "svg_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kExe = QUARVEL_RENDER_EXE;
const std::string kData = QUARVEL_SOURCE_DATA_DIR;

class RenderDiagram : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-render-diagram-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    RunResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data-dir", kData});
        return runProgram(kExe, args, dir_);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto &e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(RenderDiagram, SvgAloneReplacesThePicture)
{
    const RunResult r = run({"--speed", "0.6", "--time", "30", "--diagram", "d.svg"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("wrote d.svg"), std::string::npos) << r.out;
    EXPECT_EQ(names(), std::vector<std::string>{"d.svg"});
    const SvgDocument doc = readSvg(read("d.svg"));
    ASSERT_TRUE(doc.ok);
    for (const char *id : {"observer", "now", "light-cone", "front", "back", "simultaneity-rest",
                           "simultaneity-moving", "emission-front", "emission-back"})
        EXPECT_NE(doc.byId(id), nullptr) << id;
    // At 0.6 c the lattice's front (12.5 at rest, 10 contracted) is at 28 at
    // ct = 30; the light reaching the eye then left it at z = 28 / 1.6.
    const SvgElement *front = doc.byId("emission-front");
    ASSERT_NE(front, nullptr);
    EXPECT_NEAR(front->number("cx"), 17.5, 1e-9);
    EXPECT_NEAR(front->number("cy"), -12.5, 1e-9);
    const SvgElement *back = doc.byId("emission-back");
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->number("cx"), 5.0, 1e-9);
    EXPECT_NEAR(back->number("cy"), -25.0, 1e-9);
}

TEST_F(RenderDiagram, PngAtTheSizeBesideThePicture)
{
    const RunResult r =
        run({"--speed", "0.6", "--time", "30", "--size", "800x500", "-o", "p.png", "--diagram", "D.PNG"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"D.PNG", "p.png"}));
    const Picture diagram = readPng(dir_ + "/D.PNG");
    ASSERT_FALSE(diagram.empty());
    EXPECT_EQ(diagram.width, 800);
    EXPECT_EQ(diagram.height, 500);
    // Paper white at the corner, and the front's red somewhere.
    const Rgb corner = diagram.at(0, 0);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
    int red = 0;
    for (int y = 0; y < diagram.height; ++y)
        for (int x = 0; x < diagram.width; ++x) {
            const Rgb c = diagram.at(x, y);
            red += c.r > 180 && c.g < 80 && c.b < 80;
        }
    EXPECT_GT(red, 200);
    const Picture picture = readPng(dir_ + "/p.png");
    EXPECT_EQ(picture.width, 800);
}

TEST_F(RenderDiagram, UnknownFormatIsRefusedBeforeAnything)
{
    const RunResult r = run({"--diagram", "d.pdf"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(".svg or .png"), std::string::npos) << r.err;
    EXPECT_TRUE(names().empty());
}

TEST_F(RenderDiagram, UnwritableFolderIsReported)
{
    const RunResult r = run({"--diagram", "no/such/folder/d.svg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
