// Help > Lessons: the lesson panel. The lessons are data (lesson/,
// data/lessons/): the panel shows where it is, the step's question, and on
// Show the step's scene with its explanation. Back and Next go through the
// steps of all lessons in order, across from one lesson to the next. Keys
// (the buttons' own, while the panel is active): Page Up or Left is Back,
// Page Down or Right is Next, Down or Enter is Show.
#include "program.h"

#include "Quarvel-SR.h"
#include "lesson.h"
#include "resources.h"

#include <string>
#include <vector>

namespace {

const char *const kFirstLesson = "lessons/01-contraction-is-not-seen.lesson";

} // namespace

void LessonPanelFollows()
{
    const LessonPlace &at = app.lessons;
    ui::Dialog *panel = app.windows.lesson;
    if (!panel) return;
    const Lesson &l = at.lessons[at.lesson];
    const LessonStep &s = l.steps[at.step];
    const std::string where = "Lesson " + std::to_string(at.lesson + 1) + " of " + std::to_string(at.lessons.size()) +
                              ": " + l.title + " (step " + std::to_string(at.step + 1) + " of " +
                              std::to_string(l.steps.size()) + ")";
    panel->setText(IDC_LE_TITLE, where);
    panel->setText(IDC_LE_TEXT, at.shown ? s.predict + "\n\n" + s.explain : s.predict);
}

namespace {

void go(int by)
{
    LessonPlace &at = app.lessons;
    at.shown = false;
    if (by > 0) {
        if (at.step + 1 < at.lessons[at.lesson].steps.size()) ++at.step;
        else if (at.lesson + 1 < at.lessons.size()) ++at.lesson, at.step = 0;
    } else {
        if (at.step > 0) --at.step;
        else if (at.lesson > 0) --at.lesson, at.step = at.lessons[at.lesson].steps.size() - 1;
    }
    show(app);
}

// The step's scene is read now, when it is shown.
void showScene()
{
    const LessonPlace &at = app.lessons;
    Scene scene;
    std::string error;
    if (!lessonReadStep(at.lessons[at.lesson], at.step, scene, error)) {
        Complain(error);
        return;
    }
    // The explanation comes with the picture, once a model the scene
    // names is read.
    ShowScene(scene, at.lessons[at.lesson].steps[at.step].scenePath, [] {
        app.lessons.shown = true;
        show(app);
    });
}

} // namespace

void OpenLessons()
{
    if (app.windows.lesson) return;  // one panel; it stays where the student left it
    std::vector<std::string> errors;
    // The lessons' folder is the one that holds the first shipped lesson
    // (data files are found by name: the current folder, then the data's).
    const std::string first = ui::findDataFile(kFirstLesson);
    const std::string folder = first.substr(0, first.rfind('/') == std::string::npos ? 0 : first.rfind('/'));
    LessonPlace &at = app.lessons;
    at.lessons = lessonReadFolder(folder.empty() ? "." : folder, errors);
    if (!errors.empty() || at.lessons.empty()) {
        std::string text = at.lessons.empty() ? "No lessons found in \"" + folder + "\"." : "";
        for (const std::string &e : errors) text += (text.empty() ? "" : "\n") + e;
        Complain(text);
        if (at.lessons.empty()) return;
    }
    at.lesson = at.step = 0;
    at.shown = false;
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) {
        app.windows.lesson = &d;
        show(app);
    };
    e.clicked = [](ui::Dialog &, unsigned id) {
        switch (id) {
        case IDC_LE_BACK: go(-1); return;
        case IDC_LE_NEXT: go(+1); return;
        case IDC_LE_SHOW: showScene(); return;
        default: return;
        }
    };
    e.closed = [](ui::Dialog &d) {
        if (app.windows.lesson == &d) app.windows.lesson = nullptr;
    };
    ui::openDialog(DialogTemplate(DLG_LESSON), std::move(e));
}
