// A model file as the object in the real program: opened with the file
// dialog answered as a user would, dropped on the window, refused with one
// message that names the file and says why, and shown at its real size.
// (Which drags the window takes at all, one local file and nothing else, is
// the Qt back end's to decide and its tests' to check; a real drop from
// outside is e2e_test.cpp's.) A read that takes long runs in the model
// library's reader process: the scenarios move the manual clock on until it
// ends, which is a wait for the reader, not a measure of it.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "model.h"
#include "ui_test.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace scenario;
using namespace view_support;

namespace {

// The main window's title as the desktop shows it.
std::string frameTitle() { return ui::test::title(); }

// The texts of the message boxes shown since the last clearBoxes().
std::vector<std::string> boxTexts()
{
    std::vector<std::string> texts;
    for (const ui::test::BoxShown &b : ui::test::boxes()) texts.push_back(b.text);
    return texts;
}

// The read's timer ticking until the model library's reader is done (it
// works in a process of its own, on the machine's time); bounded.
void finishRead()
{
    for (int i = 0; i < 6000 && modelIsReading(); ++i) {
        passTimerTime(100);
        if (modelIsReading()) usleep(10000);
    }
    passTimerTime(100); // the tick that hears the end
}

std::string sample(const char *name)
{
    char here[4096];
    if (!getcwd(here, sizeof here)) return name;
    return std::string(here) + "/models/" + name; // scenarios run in the staged data folder
}

// Runs `act` with message boxes caught, handles what it posted, and returns
// the boxes shown and the pictures drawn meanwhile.
struct Outcome {
    std::vector<std::string> boxes;
    unsigned pictures;
};
template <class F> Outcome caught(F act)
{
    quiet();
    ui::test::clearBoxes();
    const unsigned before = paints();
    act();
    // A read that outlasts the program's first wait goes on under its timer:
    // what counts is its end, however long a loaded machine takes to get there.
    if (modelIsReading()) finishRead();
    quiet();
    return {boxTexts(), paints() - before};
}

Outcome openWithDialog(const std::string &path)
{
    return caught([&] {
        ui::test::answerFileDialog(path);
        choose(IDM_OPEN_MODEL);
    });
}

Outcome dropFile(const std::string &path)
{
    return caught([&] { ui::test::drop(path); });
}

// The largest side of the placed model's bounding box.
float largestSide()
{
    float lo[3], hi[3];
    modelGetBounds(lo, hi);
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

void expectObjectMarks(unsigned on)
{
    for (unsigned id : {IDM_LATTICE, IDM_SPHERE, IDM_MODEL}) EXPECT_EQ(marked(id), id == on) << "item " << id;
}

void removeFolder(const std::string &dir)
{
    const std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace

SCENARIO(OpenModel, EachSampleBecomesTheObjectWithTheMarkAndOnePicture)
{
    ASSERT_TRUE(settle());
    EXPECT_TRUE(greyed(IDM_MODEL)) << "Model can be chosen before a model is open";
    EXPECT_FALSE(greyed(IDM_LATTICE));
    // Model chosen while greyed (as an accelerator or a posted command
    // would) does nothing.
    const Outcome early = caught([] { command(IDM_MODEL); });
    EXPECT_EQ(early.pictures, 0u);
    EXPECT_EQ(view.object, VIEW_LATTICE);
    expectObjectMarks(IDM_LATTICE);

    struct Sample {
        const char *file;
        unsigned shownBefore; // the object chosen before it is opened
    };
    const Sample samples[] = {
        {"bars-cube.obj", IDM_LATTICE},
        {"torus.ply", IDM_SPHERE},
        {"train.glb", IDM_MODEL}, // another model in place of the one shown
    };
    // From 40 units back along z, where the whole object is in view (from
    // the start position inside it, the fitted models lie outside the view).
    view.pos[2] = -40.0;
    RequestPaint();
    quiet();
    long lastTriangles = 0;
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.file);
        if (!marked(s.shownBefore)) command(s.shownBefore);
        const Picture before = shownPicture();
        const std::size_t dialogs = ui::test::fileQuestions().size();
        const Outcome o = openWithDialog(sample(s.file));
        EXPECT_EQ(ui::test::fileQuestions().size(), dialogs + 1);
        EXPECT_TRUE(o.boxes.empty()) << o.boxes.front();
        EXPECT_EQ(o.pictures, 1u) << "not one picture after opening";
        EXPECT_EQ(view.object, VIEW_MODEL);
        expectObjectMarks(IDM_MODEL);
        EXPECT_FALSE(greyed(IDM_MODEL));
        ASSERT_TRUE(modelIsOpen());
        // Fitted to the lattice's cube: its largest side is 25 units.
        EXPECT_NEAR(largestSide(), 25.0f, 1e-3f);
        EXPECT_NE(modelTriangleCount(), lastTriangles) << "the same model as before";
        lastTriangles = modelTriangleCount();
        EXPECT_EQ(app.screen.shown.object, VIEW_MODEL) << "the picture shown is not of the model";
        EXPECT_FALSE(shownPicture() == before) << "the screen did not change";
        EXPECT_EQ(frameTitle(), std::string(s.file) + " - Quarvel - SR") << "the title does not name the model";
    }
    // Lattice and back: the model comes back without a file dialog.
    command(IDM_LATTICE);
    EXPECT_EQ(frameTitle(), "Quarvel - SR");
    const std::size_t dialogs = ui::test::fileQuestions().size();
    const Outcome back = caught([] { command(IDM_MODEL); });
    EXPECT_EQ(back.pictures, 1u);
    EXPECT_EQ(view.object, VIEW_MODEL);
    expectObjectMarks(IDM_MODEL);
    EXPECT_EQ(ui::test::fileQuestions().size(), dialogs);
    EXPECT_EQ(modelTriangleCount(), lastTriangles);
    EXPECT_EQ(frameTitle(), "train.glb - Quarvel - SR");
}

SCENARIO(OpenModel, CancellingTheDialogChangesNothing)
{
    ASSERT_TRUE(settle());
    const Outcome cancelled = caught([] {
        ui::test::answerFileDialog("");
        choose(IDM_OPEN_MODEL);
    });
    EXPECT_EQ(ui::test::fileQuestions().size(), 1u) << "no file dialog";
    EXPECT_TRUE(cancelled.boxes.empty());
    EXPECT_EQ(cancelled.pictures, 0u);
    EXPECT_EQ(view.object, VIEW_LATTICE);
    EXPECT_TRUE(greyed(IDM_MODEL));
    EXPECT_FALSE(modelIsOpen());
}

namespace {

struct BadFile {
    const char *name;
    const char *file;     // made in the test's folder, unless `missing`
    const char *contents; // null: not made
    bool byDialog;        // else dropped on the picture
    const char *reason;   // the model library's words in the message
};

} // namespace

SCENARIO(OpenModel, ABadFileSaysWhichAndWhyOnceAndKeepsTheObject)
{
    ASSERT_TRUE(settle());
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    const BadFile bad[] = {
        {"missing", "nothere.obj", nullptr, false, "No such file or directory"},
        {"empty", "empty.obj", "", true, "the file is empty"},
        {"not a model", "notes.txt", "a shopping list\n", false, "not a model file"},
        {"not glTF", "photo.glb", "\x89PNG\r\n\x1a\n not really a picture either", true, "damaged or incomplete"},
    };
    // Once with the lattice shown, then with a model shown.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_TRUE(openWithDialog(sample("torus.ply")).boxes.empty());
        }
        const unsigned shown = round == 0 ? IDM_LATTICE : IDM_MODEL;
        const long triangles = modelTriangleCount();
        for (const BadFile &b : bad) {
            SCOPED_TRACE(std::string(b.name) + (round ? ", a model shown" : ", the lattice shown"));
            const std::string path = dir + "/" + b.file;
            if (b.contents) std::ofstream(path, std::ios::binary) << b.contents;
            const Outcome o = b.byDialog ? openWithDialog(path) : dropFile(path);
            ASSERT_EQ(o.boxes.size(), 1u) << "no message, or more than one";
            EXPECT_EQ(ui::test::boxes()[0].kind, ui::Box::Error) << o.boxes[0];
            EXPECT_NE(o.boxes[0].find("\"" + path + "\""), std::string::npos) << "the file is not named: " << o.boxes[0];
            EXPECT_NE(o.boxes[0].find(b.reason), std::string::npos) << "the reason is not given: " << o.boxes[0];
            EXPECT_EQ(o.pictures, 0u);
            expectObjectMarks(shown);
            EXPECT_EQ(view.object, round == 0 ? VIEW_LATTICE : VIEW_MODEL);
            EXPECT_EQ(greyed(IDM_MODEL), round == 0);
            EXPECT_EQ(modelTriangleCount(), triangles) << "the model open changed";
        }
    }
    // The program goes on: a good file opens after the bad ones.
    const Outcome good = openWithDialog(sample("bars-cube.obj"));
    EXPECT_TRUE(good.boxes.empty());
    EXPECT_EQ(good.pictures, 1u);
    removeFolder(dir);
}

SCENARIO(RealSize, TogglesTheModelsOwnSizeAndARefusalKeepsTheMark)
{
    ASSERT_TRUE(settle());
    EXPECT_FALSE(marked(IDM_REAL_SIZE));
    EXPECT_EQ(view.modelRealSize, 0);
    // The bars cube is 10 m on a side: 25 units fitted, 10 at its own size.
    ASSERT_TRUE(openWithDialog(sample("bars-cube.obj")).boxes.empty());
    EXPECT_NEAR(largestSide(), 25.0f, 1e-3f);
    const Outcome on = caught([] { command(IDM_REAL_SIZE); });
    EXPECT_TRUE(on.boxes.empty());
    EXPECT_EQ(on.pictures, 1u);
    EXPECT_TRUE(marked(IDM_REAL_SIZE));
    EXPECT_EQ(view.modelRealSize, 1);
    EXPECT_NEAR(largestSide(), 10.0f, 1e-3f);
    // A model opened now comes at its own size too.
    ASSERT_TRUE(openWithDialog(sample("bars-cube.obj")).boxes.empty());
    EXPECT_NEAR(largestSide(), 10.0f, 1e-3f);
    const Outcome off = caught([] { command(IDM_REAL_SIZE); });
    EXPECT_EQ(off.pictures, 1u);
    EXPECT_FALSE(marked(IDM_REAL_SIZE));
    EXPECT_NEAR(largestSide(), 25.0f, 1e-3f);

    // One triangle 10 km across: fitted it is small work, at its own size
    // its split would need far more triangles than the library allows.
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    const std::string big = dir + "/big.stl";
    std::ofstream(big) << "solid big\nfacet normal 0 1 0\n outer loop\n  vertex 0 0 0\n  vertex 10000 0 0\n"
                          "  vertex 0 0 10000\n endloop\nendfacet\nendsolid big\n";
    ASSERT_TRUE(openWithDialog(big).boxes.empty());
    const long fitted = modelTriangleCount();
    const Outcome refused = caught([] { command(IDM_REAL_SIZE); });
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_NE(refused.boxes[0].find("\"" + big + "\""), std::string::npos) << refused.boxes[0];
    EXPECT_NE(refused.boxes[0].find("at real size"), std::string::npos) << refused.boxes[0];
    EXPECT_EQ(refused.pictures, 0u);
    EXPECT_FALSE(marked(IDM_REAL_SIZE));
    EXPECT_EQ(view.modelRealSize, 0);
    EXPECT_EQ(modelGetPlacement(), MODEL_PLACE_FIT);
    EXPECT_EQ(modelTriangleCount(), fitted);
    removeFolder(dir);
}

SCENARIO(DropFile, AModelFileDroppedOnThePictureOpens)
{
    ASSERT_TRUE(settle());
    // One local file dropped, as the window hands it over.
    const Outcome sent = dropFile(sample("torus.ply"));
    EXPECT_TRUE(sent.boxes.empty());
    EXPECT_EQ(sent.pictures, 1u);
    EXPECT_EQ(view.object, VIEW_MODEL);
    expectObjectMarks(IDM_MODEL);
    const long torus = modelTriangleCount();
    command(IDM_SPHERE);

    // Another over the model shown, with another object chosen meanwhile:
    // the dropped one becomes the object.
    const Outcome dropped = dropFile(sample("train.glb"));
    EXPECT_TRUE(dropped.boxes.empty());
    EXPECT_EQ(dropped.pictures, 1u);
    EXPECT_EQ(view.object, VIEW_MODEL);
    expectObjectMarks(IDM_MODEL);
    EXPECT_NE(modelTriangleCount(), torus) << "the dropped file was not opened";
    EXPECT_EQ(frameTitle(), "train.glb - Quarvel - SR");
}

namespace {

// The reader processes of this process (the program's own children).
std::vector<pid_t> readerProcesses()
{
    std::vector<pid_t> found;
    for (const auto &e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == long(getpid())) found.push_back(pid_t(std::stol(name)));
    }
    return found;
}


} // namespace

SCENARIO(OpenModel, ALongReadKeepsTheWindowLiveAndEscapeCancelsIt)
{
    // A model whose reading takes long: 50 MB of vertices for Assimp, its
    // reader then held stopped, so that the read lasts as long as the test
    // wants. Meanwhile the window draws what is asked, the title says what
    // is being read after a second, and Escape ends the read, changing
    // nothing.
    ASSERT_TRUE(settle());
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/slow.obj";
    {
        std::ofstream out(path);
        for (int i = 0; i < 1800000; ++i) out << "v 0.123456 0.654321 " << i << ".5\n";
        out << "f 1 2 3\n";
    }
    ui::test::clearBoxes();
    ui::test::drop(path);
    ASSERT_TRUE(modelIsReading()) << "the read ended within its first quarter second: "
                                  << (boxTexts().empty() ? std::string() : boxTexts().front());
    const std::vector<pid_t> readers = readerProcesses();
    ASSERT_EQ(readers.size(), 1u);
    kill(readers[0], SIGSTOP);
    EXPECT_EQ(view.object, VIEW_LATTICE);

    // Pictures are drawn while it reads.
    const unsigned before = paints();
    for (int i = 0; i < 5; ++i) {
        view.pos[2] -= 1.0;
        ViewChanged();
        settle();
    }
    EXPECT_GE(paints(), before + 5) << "the window drew nothing while the model was read";
    // A second of the read's ticks, less one: nothing said yet; then the title says it.
    passTimerTime(900);
    EXPECT_EQ(frameTitle(), "Quarvel - SR");
    passTimerTime(100);
    EXPECT_NE(frameTitle().find("reading slow.obj"), std::string::npos) << frameTitle();
    EXPECT_NE(frameTitle().find("Esc"), std::string::npos) << frameTitle();

    const Outcome esc = caught([] { ui::test::press(ui::Key::Escape); });
    EXPECT_TRUE(esc.boxes.empty());
    EXPECT_FALSE(modelIsReading());
    EXPECT_FALSE(modelIsOpen());
    EXPECT_EQ(view.object, VIEW_LATTICE);
    EXPECT_EQ(frameTitle(), "Quarvel - SR");
    EXPECT_TRUE(readerProcesses().empty()) << "the reader was not ended";
    removeFolder(dir);
}

SCENARIO(OpenModel, AScenesModelIsReadLiveAndEscapeCancelsIt)
{
    // A scene naming the slow model: read as File > Open Model reads it, so
    // the window draws meanwhile, and Escape ends the read with the view
    // as it was (the scene's speed not taken, no box). A scene naming a
    // model that cannot be read says so in one box that names the scene
    // and its field.
    ASSERT_TRUE(settle());
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    {
        std::ofstream out(dir + "/slow.obj");
        for (int i = 0; i < 1800000; ++i) out << "v 0.123456 0.654321 " << i << ".5\n";
        out << "f 1 2 3\n";
    }
    std::ofstream(dir + "/slow.qsr") << R"({"version": 1, "object": "model", "model": "slow.obj", "speed": 0.5})";
    std::ofstream(dir + "/bad.obj") << "not a model\n";
    std::ofstream(dir + "/bad.qsr") << R"({"version": 1, "object": "model", "model": "bad.obj", "speed": 0.5})";
    const double speed = view.speed;
    ui::test::clearBoxes();
    EXPECT_TRUE(OpenSceneFile((dir + "/slow.qsr").c_str()));
    ASSERT_TRUE(modelIsReading()) << (boxTexts().empty() ? std::string() : boxTexts().front());
    const std::vector<pid_t> readers = readerProcesses();
    ASSERT_EQ(readers.size(), 1u);
    kill(readers[0], SIGSTOP);
    EXPECT_EQ(view.speed, speed) << "the scene was taken before its model was read";
    const unsigned before = paints();
    view.pos[2] -= 1.0;
    ViewChanged();
    settle();
    EXPECT_GT(paints(), before) << "the window drew nothing while the model was read";
    const Outcome esc = caught([] { ui::test::press(ui::Key::Escape); });
    EXPECT_TRUE(esc.boxes.empty());
    EXPECT_FALSE(modelIsReading());
    EXPECT_FALSE(modelIsOpen());
    EXPECT_EQ(view.object, VIEW_LATTICE);
    EXPECT_EQ(view.speed, speed);
    EXPECT_TRUE(readerProcesses().empty()) << "the reader was not ended";

    const Outcome bad = caught([&] { OpenSceneFile((dir + "/bad.qsr").c_str()); });
    ASSERT_EQ(bad.boxes.size(), 1u);
    EXPECT_EQ(bad.boxes[0].find("scene \"" + dir + "/bad.qsr\": model: cannot read model"), 0u) << bad.boxes[0];
    EXPECT_EQ(bad.boxes[0].find('\n'), std::string::npos) << bad.boxes[0];
    EXPECT_EQ(view.object, VIEW_LATTICE);
    EXPECT_EQ(view.speed, speed);
    removeFolder(dir);
}
