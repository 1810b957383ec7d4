// The lesson panel's navigation in the running program: every step reached
// shows its question over its own starting view, Back shows the step gone
// back to with its explanation, Back and Next are greyed at the ends of all
// lessons and the last step says so, the contents list goes to any step,
// and the place is kept between runs (carried here from one process to the
// next through the settings the first run left).
#include "scenario.h"
#include "view_support.h"

#include "Quarvel-SR.h"
#include "lesson.h"
#include "overlay.h"
#include "scene_file.h"
#include "ui_test.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace scenario;
using view_support::quiet;

namespace {

// The record as the scene sets it: the model's number and name are the
// program's count of models opened, and presenting the room's, not the scene's.
bool sameView(const viewSettings &a, viewSettings b)
{
    b.model = a.model;
    b.modelName = a.modelName;
    b.presenting = a.presenting;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The staged lessons as the lesson library reads them, apart from the program.
std::vector<Lesson> staged()
{
    std::vector<std::string> errors;
    std::vector<Lesson> lessons = lessonReadFolder("lessons", errors);
    EXPECT_TRUE(errors.empty());
    return lessons;
}

viewSettings stepView(const Lesson &lesson, std::size_t step)
{
    Scene scene;
    std::string error;
    EXPECT_TRUE(lessonReadStep(lesson, step, scene, error)) << error;
    return scene.view;
}

bool endsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every step in order, as (lesson, step).
std::vector<std::pair<std::size_t, std::size_t>> allSteps(const std::vector<Lesson> &lessons)
{
    std::vector<std::pair<std::size_t, std::size_t>> all;
    for (std::size_t i = 0; i < lessons.size(); ++i)
        for (std::size_t s = 0; s < lessons[i].steps.size(); ++s) all.push_back({i, s});
    return all;
}

// The panel shows step `s` of lesson `l`: its position, its question (with
// the explanation when `explained`) and, unless the view was changed since,
// its scene in the picture.
void expectAt(ui::Dialog *panel, const std::vector<Lesson> &lessons, std::size_t l, std::size_t s, bool explained,
              bool scene = true)
{
    const std::string where = textOf(panel, IDC_LE_TITLE);
    const std::string position = "Lesson " + std::to_string(l + 1) + " of " + std::to_string(lessons.size()) + ": " +
                                 lessons[l].title + " (step " + std::to_string(s + 1) + " of " +
                                 std::to_string(lessons[l].steps.size()) + ")";
    EXPECT_EQ(where.rfind(position, 0), 0u) << where << " is not at " << position;
    const LessonStep &step = lessons[l].steps[s];
    EXPECT_EQ(textOf(panel, IDC_LE_TEXT), explained ? step.predict + "\n\n" + step.explain : step.predict) << where;
    if (scene) EXPECT_TRUE(sameView(view, stepView(lessons[l], s))) << where << ": the picture is not the step's scene";
}

// Next through every lesson from the first step to the last: each step's
// question over its scene, Back greyed only at the first, Next only at the
// last, and only the last says it is the last. Then Back from the last step
// shows the step before with its explanation, and Show gives a step's
// scene back after the view was turned.
void walksEveryStep()
{
    const std::vector<Lesson> lessons = staged();
    const auto all = allSteps(lessons);
    ASSERT_GE(all.size(), 2u);
    ui::Dialog *panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    for (std::size_t i = 0; i < all.size(); ++i) {
        quiet();
        const bool first = i == 0, last = i + 1 == all.size();
        expectAt(panel, lessons, all[i].first, all[i].second, false);
        EXPECT_EQ(panel->enabled(IDC_LE_BACK), !first) << "step " << i;
        EXPECT_EQ(panel->enabled(IDC_LE_NEXT), !last) << "step " << i;
        EXPECT_EQ(endsWith(textOf(panel, IDC_LE_TITLE), " (last step)"), last) << textOf(panel, IDC_LE_TITLE);
        if (!last) click(panel, IDC_LE_NEXT);
    }
    // Greyed: its key does not go on either (the key goes on to the
    // picture, so only the panel's place is checked).
    const std::string lastWhere = textOf(panel, IDC_LE_TITLE);
    ui::test::press(*panel, ui::Key::PageDown);
    quiet();
    EXPECT_EQ(textOf(panel, IDC_LE_TITLE), lastWhere);

    ui::test::press(*panel, ui::Key::PageUp);
    quiet();
    const auto before = all[all.size() - 2];
    expectAt(panel, lessons, before.first, before.second, true);

    ui::test::press(ui::Key::Left); // the picture's own key outside presenter mode: the view turns
    ASSERT_FALSE(sameView(view, stepView(lessons[before.first], before.second)));
    ui::test::press(*panel, ui::Key::Enter);
    quiet();
    expectAt(panel, lessons, before.first, before.second, true);
}

// Contents lists a button per step, the one of the place now the default,
// and choosing a step goes there (its question over its scene); from the
// Help menu too, with the panel opened first.
void contentsGoesToAStep()
{
    const std::vector<Lesson> lessons = staged();
    const auto all = allSteps(lessons);
    const std::size_t target = all.size() / 2;
    unsigned buttons = 0, defaults = 0;
    unsigned defaultId = 0;
    ui::test::answerNextDialog([&](ui::Dialog &d) {
        EXPECT_EQ(d.id(), unsigned(DLG_LESSON_CONTENTS));
        for (const ui::Control &c : ui::test::controls(d)) {
            if (c.id < IDC_LC_STEP_FIRST) continue;
            ++buttons;
            if (c.kind == ui::ControlKind::DefaultButton) ++defaults, defaultId = c.id;
        }
        EXPECT_TRUE(ui::test::click(d, IDC_LC_STEP_FIRST + unsigned(target)));
    });
    ASSERT_TRUE(choose(IDM_LESSON_CONTENTS));
    quiet();
    EXPECT_EQ(buttons, all.size());
    EXPECT_EQ(defaults, 1u);
    EXPECT_EQ(defaultId, unsigned(IDC_LC_STEP_FIRST)) << "the first step is not the default at the start";
    ui::Dialog *panel = ui::test::dialog(DLG_LESSON);
    ASSERT_NE(panel, nullptr) << "Lesson Contents did not open the lesson panel";
    expectAt(panel, lessons, all[target].first, all[target].second, false);

    // From the panel's own button; Escape (no answer) changes nothing.
    click(panel, IDC_LE_CONTENTS);
    quiet();
    expectAt(panel, lessons, all[target].first, all[target].second, false);
    ui::test::answerNextDialog([&](ui::Dialog &d) {
        for (const ui::Control &c : ui::test::controls(d))
            if (c.kind == ui::ControlKind::DefaultButton) defaultId = c.id;
        EXPECT_TRUE(ui::test::click(d, IDC_LC_STEP_FIRST + unsigned(all.size() - 1)));
    });
    click(panel, IDC_LE_CONTENTS);
    quiet();
    EXPECT_EQ(defaultId, IDC_LC_STEP_FIRST + unsigned(target)) << "the step of the place now is not the default";
    expectAt(panel, lessons, all.back().first, all.back().second, false);
    EXPECT_FALSE(panel->enabled(IDC_LE_NEXT));
}

const std::string kKept = std::string(QUARVEL_SCENES_OUT) + "/lesson-settings.txt";

// The first run: to a step of the second lesson, the panel closed and
// opened again in the same run (it goes on there), then the settings left
// for the next run written out.
void firstRun()
{
    const std::vector<Lesson> lessons = staged();
    ASSERT_GE(lessons.size(), 2u);
    ui::Dialog *panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    for (std::size_t i = 0; i < lessons[0].steps.size() + 1; ++i) click(panel, IDC_LE_NEXT);
    quiet();
    expectAt(panel, lessons, 1, 1, false);
    ui::test::closeDialog(*panel);
    ui::test::press(ui::Key::Left); // the view turned while the panel is closed
    panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    quiet();
    expectAt(panel, lessons, 1, 1, false);
    std::ofstream out(kKept);
    for (const auto &[key, value] : ui::test::settings()) out << key << "\n" << value << "\n";
}

// The next run, with what the first left: Help > Lessons goes on there.
void nextRun()
{
    std::ifstream in(kKept);
    std::string key, value;
    unsigned kept = 0;
    while (std::getline(in, key) && std::getline(in, value)) ui::test::setSettingForTest(key, value), ++kept;
    ASSERT_GT(kept, 0u) << "the first run kept nothing";
    const std::vector<Lesson> lessons = staged();
    ui::Dialog *panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    quiet();
    expectAt(panel, lessons, 1, 1, false);
}

// Settings that name no lesson or no step of it start at the first step.
void badSettingsStartAtTheBeginning()
{
    const std::vector<Lesson> lessons = staged();
    // A place kept, so that the settings' keys are there to spoil.
    ui::Dialog *first = openDialog(IDM_LESSONS);
    ASSERT_NE(first, nullptr);
    click(first, IDC_LE_NEXT);
    ui::test::closeDialog(*first);
    ASSERT_FALSE(ui::test::settings().empty());
    const auto spoil = [](const std::string &lesson, const std::string &step) {
        for (const auto &[key, value] : ui::test::settings())
            ui::test::setSettingForTest(key, key.find("step") != std::string::npos ? step : lesson);
    };
    for (const auto &[lesson, step] : std::vector<std::pair<std::string, std::string>>{
             {"no-such.lesson", "2"}, {"", ""}, {"", "x"}}) {
        spoil(lesson, step);
        ui::Dialog *panel = openDialog(IDM_LESSONS);
        ASSERT_NE(panel, nullptr);
        quiet();
        expectAt(panel, lessons, 0, 0, false);
        ui::test::closeDialog(*panel);
    }
    // A step past the lesson's end: the lesson's first step.
    const std::string second = lessons[1].path.substr(lessons[1].path.rfind('/') + 1);
    spoil(second, "99");
    ui::Dialog *panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    quiet();
    expectAt(panel, lessons, 1, 0, false);
}

// Presenter mode with a lesson open: the panel is a caption pane below the
// picture with words larger than the readout's, the lesson's keys step it
// from the picture (where Page Down would move the camera), and Escape
// leaves presenter mode and gives the panel its dialog back.
void presentsALesson()
{
    const std::vector<Lesson> lessons = staged();
    ASSERT_GE(lessons[0].steps.size(), 2u);
    ASSERT_NE(openDialog(IDM_LESSONS), nullptr);
    ui::test::press(ui::Key::F11);
    quiet();
    ASSERT_TRUE(ui::test::isFullScreen());
    ui::Dialog *pane = ui::test::dialog(DLG_LESSON);
    ASSERT_NE(pane, nullptr) << "the lesson went with presenting";
    EXPECT_EQ(ui::test::placeOf(*pane), ui::Place::DockBottom);
    EXPECT_TRUE(pane->shown()) << "presenting put the lesson out of the way";
    const float readout = placeOverlays(app.screen.shown, app.screen.width, app.screen.height, ui::pixelRatio()).readout.textSize;
    viewSettings windowed = app.screen.shown;
    windowed.presenting = 0;
    const float usual = placeOverlays(windowed, app.screen.width, app.screen.height, ui::pixelRatio()).readout.textSize;
    EXPECT_GT(readout, 1.5f * usual) << "the readout is not the presenter's";
    EXPECT_GE(ui::test::textSizeOf(*pane), readout) << "the caption's words are smaller than the readout's";
    expectAt(pane, lessons, 0, 0, false);

    // The right button on the picture gives every menu (the bar is hidden).
    ui::Pointer right;
    right.kind = ui::Pointer::Press;
    right.button = ui::RightButton;
    right.buttons = ui::RightButton;
    right.x = app.screen.width / 2;
    right.y = app.screen.height / 2;
    const unsigned popped = ui::test::menusPoppedUp();
    const viewSettings still = view;
    ui::test::pointer(right);
    right.kind = ui::Pointer::Release;
    right.buttons = 0;
    ui::test::pointer(right);
    quiet();
    EXPECT_EQ(ui::test::menusPoppedUp(), popped + 1) << "the right button gave no menu";
    EXPECT_TRUE(sameView(view, still)) << "the right click moved the view";

    // The keys over the picture, in the lesson's table.
    struct Step {
        ui::Key key;
        std::size_t step;
        bool explained;
    };
    for (const Step &k : {Step{ui::Key::PageDown, 1, false}, Step{ui::Key::Enter, 1, true}, Step{ui::Key::PageUp, 0, true},
                          Step{ui::Key::Right, 1, false}, Step{ui::Key::Down, 1, true}, Step{ui::Key::Left, 0, true}}) {
        ui::test::press(k.key);
        quiet();
        pane = ui::test::dialog(DLG_LESSON);
        ASSERT_NE(pane, nullptr);
        expectAt(pane, lessons, 0, k.step, k.explained);
    }

    // Escape from the pane itself: presenter mode ends, the pane stays.
    ui::test::press(*pane, ui::Key::Escape);
    quiet();
    EXPECT_FALSE(ui::test::isFullScreen()) << "Escape did not leave presenter mode";
    pane = ui::test::dialog(DLG_LESSON);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(ui::test::placeOf(*pane), ui::Place::Floating);
    EXPECT_EQ(ui::test::textSizeOf(*pane), 0);
    expectAt(pane, lessons, 0, 0, true);
    // The picture has its keys back: Page Down moves the camera.
    ui::test::press(ui::Key::PageDown);
    quiet();
    EXPECT_FALSE(sameView(view, stepView(lessons[0], 0))) << "Page Down did not move the camera";
    expectAt(pane, lessons, 0, 0, true, false);
}

// The teaching switches' shortcuts: in the menu's labels, and each does
// what its item does.
void teachingShortcuts()
{
    struct Row {
        unsigned id;
        const char *hint;
        char key;
    };
    const Row rows[] = {
        {IDM_LESSONS, "Ctrl+Shift+L", 'l'},        {IDM_CONTROL_PANEL, "Ctrl+Shift+P", 'p'},
        {IDM_READOUT, "Ctrl+Shift+R", 'r'},        {IDM_LEGEND, "Ctrl+Shift+E", 'e'},
        {IDM_CLOCKS, "Ctrl+Shift+K", 'k'},         {IDM_COMPARE_MEASURED, "Ctrl+Shift+M", 'm'},
        {IDM_COMPARE_NEWTONIAN, "Ctrl+Shift+N", 'n'}, {IDM_COMPARE_REST, "Ctrl+Shift+H", 'h'},
        {IDM_COMPARE_OFF, "Ctrl+Shift+X", 'x'},
    };
    for (const Row &r : rows) {
        std::string label;
        for (const ui::MenuItem &m : ui::test::menu())
            if (m.id == r.id) label = m.label;
        EXPECT_TRUE(endsWith(label, std::string("\t") + r.hint)) << label;
        const bool wasMarked = marked(r.id);
        const std::size_t open = ui::test::dialogs().size();
        ui::test::type(char32_t(r.key), ui::Ctrl | ui::Shift);
        quiet();
        if (r.id == IDM_LESSONS || r.id == IDM_CONTROL_PANEL)
            EXPECT_EQ(ui::test::dialogs().size(), open + 1) << r.hint << " opened nothing";
        else if (r.id == IDM_READOUT || r.id == IDM_LEGEND || r.id == IDM_CLOCKS)
            EXPECT_NE(marked(r.id), wasMarked) << r.hint << " did not switch";
        else
            EXPECT_TRUE(marked(r.id)) << r.hint << " did not choose";
    }
    // Each key once in the whole menu.
    for (const ui::MenuItem &a : ui::test::menu())
        for (const ui::MenuItem &b : ui::test::menu())
            if (&a != &b && !a.shortcut.none())
                EXPECT_FALSE(a.shortcut.key == b.shortcut.key && a.shortcut.modifiers == b.shortcut.modifiers &&
                             std::tolower(a.shortcut.character) == std::tolower(b.shortcut.character))
                    << a.label << " and " << b.label;
}

struct Case {
    const char *name;
    void (*script)();
};
const Case cases[] = {
    {"WalksEveryStepGreyedAtTheEnds", walksEveryStep},
    {"ContentsGoesToAStep", contentsGoesToAStep},
    {"KeepsThePlaceForTheNextRun", firstRun},
    {"BadSettingsStartAtTheBeginning", badSettingsStartAtTheBeginning},
    {"PresentsALessonByItsKeysFromThePicture", presentsALesson},
    {"TeachingSwitchesHaveShortcuts", teachingShortcuts},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class LessonNavigation : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(LessonNavigation, Runs)
{
    EXPECT_EXIT(run(GetParam().script), ::testing::ExitedWithCode(0), "");
    if (GetParam().script == firstRun) {
        // A new process: the place comes back from the settings alone.
        EXPECT_EXIT(run(nextRun), ::testing::ExitedWithCode(0), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LessonNavigation, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
