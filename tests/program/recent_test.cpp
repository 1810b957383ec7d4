// File > Open Recent: the model and scene files opened last, newest first,
// at most eight, kept between runs, each opened again as it was opened.
#include "scenario.h"

#include "Quarvel-SR.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace scenario;

namespace {

// The submenu's labels as the menu has them.
std::vector<std::string> recentLabels()
{
    std::vector<std::string> labels;
    for (const ui::MenuItem &m : ui::test::menu())
        if (m.parent == IDM_RECENT) labels.push_back(m.label);
    return labels;
}

std::string dataFile(const char *name) { return std::string(dataDir) + "/" + name; }

void openModel(const char *name)
{
    ui::test::answerFileDialog(dataFile(name));
    ASSERT_TRUE(choose(IDM_OPEN_MODEL));
    ASSERT_TRUE(waitUntil([] { return view.object == VIEW_MODEL; }));
}

void openScene(const char *name)
{
    ui::test::answerFileDialog(dataFile(name));
    ASSERT_TRUE(choose(IDM_OPEN_SCENE));
    settle();
}

} // namespace

SCENARIO(OpenRecent, ListsTheFilesOpenedNewestFirstAndOpensThemAgain)
{
    ASSERT_TRUE(settle());
    EXPECT_TRUE(recentLabels().empty());
    EXPECT_TRUE(greyed(IDM_RECENT)) << "an empty list is not greyed";
    openModel("models/rod.obj");
    openScene("lessons/01-cube-rest.qsr");
    openModel("models/wheel.obj");
    openModel("models/rod.obj"); // again: first, and once
    EXPECT_EQ(recentLabels(), (std::vector<std::string>{"~1 rod.obj", "~2 wheel.obj", "~3 01-cube-rest.qsr"}));
    EXPECT_FALSE(greyed(IDM_RECENT));
    // The third is the scene: opened as a scene, its view taken.
    choose(IDM_SPHERE);
    ASSERT_TRUE(choose(IDM_RECENT_FIRST + 2));
    settle();
    EXPECT_EQ(view.object, VIEW_LATTICE) << "the scene's lattice is not back";
    EXPECT_EQ(recentLabels().front(), "~1 01-cube-rest.qsr");
    // The third now is wheel.obj: opened as a model.
    ASSERT_TRUE(choose(IDM_RECENT_FIRST + 2));
    ASSERT_TRUE(waitUntil([] { return view.object == VIEW_MODEL; }));
    EXPECT_NE(ui::test::title().find("wheel.obj"), std::string::npos) << ui::test::title();
    // What the next run starts from: full paths, newest first.
    EXPECT_EQ(ui::setting("recent/files").substr(0, 1), "/");
    ui::test::closeMainWindow();
}

// The list from the run before (the setting), at most eight; a file gone
// is told as any file that cannot be read, and the view stays.
void keptScript()
{
    ASSERT_TRUE(settle());
    std::vector<std::string> labels = recentLabels();
    ASSERT_EQ(labels.size(), 8u) << "more than eight, or the kept list was not read";
    EXPECT_EQ(labels[0], "~1 torus.ply");
    EXPECT_EQ(labels[1], "~2 gone0.obj");
    const viewSettings before = view;
    ASSERT_TRUE(choose(IDM_RECENT_FIRST + 1));
    settle();
    ASSERT_FALSE(ui::test::boxes().empty()) << "a file gone was not told";
    EXPECT_NE(ui::test::boxes().back().text.find("gone0.obj"), std::string::npos) << ui::test::boxes().back().text;
    EXPECT_TRUE(viewShowsSame(&before, &view));
    ui::test::closeMainWindow();
}
TEST(OpenRecent, TheListIsKeptBetweenRunsAtMostEight)
{
    std::string kept = dataFile("models/torus.ply");
    for (int i = 0; i < 10; ++i) kept += "\n/nowhere/gone" + std::to_string(i) + ".obj";
    ui::test::setSettingForTest("recent/files", kept);
    EXPECT_SCENARIO(keptScript);
}

// Save Scene starts in the user's documents folder, not in the folder a
// scene came from (the lessons', not the user's to write), and then in the
// folder saved to last.
SCENARIO(SaveSceneFolder, StartsInTheDocumentsThenWhereItSavedLast)
{
    ui::test::setDocumentsFolder(QUARVEL_SCENES_OUT);
    ASSERT_TRUE(settle());
    openScene("lessons/01-cube-rest.qsr");
    ui::test::answerFileDialog("");
    choose(IDM_SAVE_SCENE);
    ASSERT_FALSE(ui::test::fileQuestions().empty());
    EXPECT_EQ(ui::test::fileQuestions().back().start, std::string(QUARVEL_SCENES_OUT) + "/scene.qsr");
    const std::string elsewhere = std::string(QUARVEL_SCENES_OUT) + "/saved-here";
    ASSERT_TRUE(system(("mkdir -p '" + elsewhere + "'").c_str()) == 0);
    ui::test::answerFileDialog(elsewhere + "/mine.qsr");
    choose(IDM_SAVE_SCENE);
    ui::test::answerFileDialog("");
    choose(IDM_SAVE_SCENE);
    EXPECT_EQ(ui::test::fileQuestions().back().start, elsewhere + "/scene.qsr");
    ui::test::closeMainWindow();
}
