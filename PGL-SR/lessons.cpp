// Help > Lessons: the lesson panel. The lessons are data (lesson/,
// data/lessons/): the panel shows where it is and the step's question over
// the step's own starting view (set when the step is reached); Show sets
// the view again and adds the explanation. Next goes on to the next step's
// question, Back goes back and shows that step as Show does. Both go across
// from one lesson to the next and are greyed at the ends of all lessons.
// Keys (the template's, resources.cpp): Page Up or Left is Back, Page Down
// or Right is Next, Down or Enter is Show; while presenting they work over
// the picture too. The place (lesson and step) is kept between runs.
#include "program.h"

#include "Quarvel-SR.h"
#include "lesson.h"
#include "overlay.h"
#include "resources.h"

#include <algorithm>
#include <cmath>

#include <list>
#include <string>
#include <vector>

namespace {

const char *const kFirstLesson = "lessons/01-contraction-is-not-seen.lesson";
// The place kept between runs: the lesson's file name (lessons may be
// added) and the step's number from 1.
const char *const kLessonSetting = "lessons/lesson";
const char *const kStepSetting = "lessons/step";

std::string fileName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

bool atFirst(const LessonPlace &at) { return at.lesson == 0 && at.step == 0; }
bool atLast(const LessonPlace &at)
{
    return at.lesson + 1 == at.lessons.size() && at.step + 1 == at.lessons[at.lesson].steps.size();
}

} // namespace

namespace {

void openPanel(ui::Place place);

// While presenting the panel is a caption pane below the picture, its words
// as large as the readout's (which presenting doubles); otherwise
// a dialog of the desktop's size. A panel in the other place opens again in
// this one (a dialog does not move between the two): the pane after the
// pass, once presenting put the dialogs out of the way; the dialog at once
// (LessonPaneLeavesPresenting).
void panelPlaceFollows(ui::Dialog *panel)
{
    Windows &w = app.windows;
    const bool presenting = view.presenting != 0;
    const ui::Place place = presenting ? ui::Place::DockBottom : ui::Place::Floating;
    if (place != w.lessonPlace) {
        if (w.lessonMoving) return;
        w.lessonMoving = true;
        ui::later([] {
            Windows &w = app.windows;
            w.lessonMoving = false;
            if (!w.lesson || !view.presenting || w.lessonPlace == ui::Place::DockBottom) return;
            w.lesson->close();
            w.lesson = nullptr;
            openPanel(ui::Place::DockBottom);
            show(app);
        });
        return;
    }
    const float readout = placeOverlays(view, app.screen.width, app.screen.height, ui::pixelRatio()).readout.textSize;
    // Only larger while the pane lasts: the pane takes room from the
    // picture, whose readout then shrinks, which must not shrink the pane.
    // A line of 1.17 words' heights gives the sans-serif fonts' words that height.
    const int size = presenting ? std::max(w.lessonTextSize, int(std::ceil(1.17f * readout))) : 0;
    if (size != w.lessonTextSize) panel->setTextSize(size);
    w.lessonTextSize = size;
}

} // namespace

void LessonPaneLeavesPresenting()
{
    Windows &w = app.windows;
    if (!w.lesson || view.presenting || w.lessonPlace == ui::Place::Floating) return;
    w.lesson->close();
    w.lesson = nullptr;
    openPanel(ui::Place::Floating);
}

void LessonPanelFollows()
{
    const LessonPlace &at = app.lessons;
    ui::Dialog *panel = app.windows.lesson;
    if (!panel) return;
    panelPlaceFollows(panel);
    const Lesson &l = at.lessons[at.lesson];
    const LessonStep &s = l.steps[at.step];
    const std::string where = "Lesson " + std::to_string(at.lesson + 1) + " of " + std::to_string(at.lessons.size()) +
                              ": " + l.title + " (step " + std::to_string(at.step + 1) + " of " +
                              std::to_string(l.steps.size()) + ")" + (atLast(at) ? " (last step)" : "");
    panel->setText(IDC_LE_TITLE, where);
    panel->setText(IDC_LE_TEXT, at.shown ? s.predict + "\n\n" + s.explain : s.predict);
    panel->setEnabled(IDC_LE_BACK, !atFirst(at));
    panel->setEnabled(IDC_LE_NEXT, !atLast(at));
}

namespace {

// The step's scene in the picture, read now; with `explain` the
// explanation comes too, once a model the scene names is read.
void setScene(bool explain)
{
    const LessonPlace &at = app.lessons;
    Scene scene;
    std::string error;
    if (!lessonReadStep(at.lessons[at.lesson], at.step, scene, error)) {
        Complain(error);
        return;
    }
    std::function<void()> shown;
    if (explain)
        shown = [] {
            app.lessons.shown = true;
            show(app);
        };
    ShowScene(scene, at.lessons[at.lesson].steps[at.step].scenePath, std::move(shown));
}

void keepPlace()
{
    const LessonPlace &at = app.lessons;
    ui::setSetting(kLessonSetting, fileName(at.lessons[at.lesson].path));
    ui::setSetting(kStepSetting, std::to_string(at.step + 1));
}

// Step `step` of lesson `lesson` reached: its question over its scene.
void reach(std::size_t lesson, std::size_t step, bool explain)
{
    LessonPlace &at = app.lessons;
    at.lesson = lesson;
    at.step = step;
    at.shown = false;
    keepPlace();
    show(app);
    setScene(explain);
}

void go(int by)
{
    const LessonPlace &at = app.lessons;
    if (by > 0 && !atLast(at)) {
        if (at.step + 1 < at.lessons[at.lesson].steps.size()) reach(at.lesson, at.step + 1, false);
        else reach(at.lesson + 1, 0, false);
    } else if (by < 0 && !atFirst(at)) {
        if (at.step > 0) reach(at.lesson, at.step - 1, true);
        else reach(at.lesson - 1, at.lessons[at.lesson - 1].steps.size() - 1, true);
    }
}

// The place kept by the last run, or the first step.
void resume()
{
    LessonPlace &at = app.lessons;
    at.lesson = at.step = 0;
    const std::string name = ui::setting(kLessonSetting);
    for (std::size_t i = 0; i < at.lessons.size(); ++i)
        if (fileName(at.lessons[i].path) == name) {
            at.lesson = i;
            const std::string step = ui::setting(kStepSetting);
            std::size_t n = 0;
            for (char c : step) n = c >= '0' && c <= '9' && n < 1000 ? n * 10 + std::size_t(c - '0') : n;
            if (n >= 1 && n <= at.lessons[i].steps.size()) at.step = n - 1;
        }
}

// The contents: a row per lesson, its title and a button per step; the
// step of the place now is the default button. Choosing one goes there.
void chooseFromContents()
{
    const LessonPlace &at = app.lessons;
    std::list<std::string> labels; // the controls point into these
    std::vector<ui::Control> controls;
    const int rowHeight = 14, stepWidth = 20, titleWidth = 170;
    std::size_t most = 1;
    for (const Lesson &l : at.lessons) most = std::max(most, l.steps.size());
    const int width = 8 + titleWidth + int(most) * (stepWidth + 2) + 6;
    const int height = int(at.lessons.size()) * rowHeight + 10;
    unsigned number = 0;
    for (std::size_t i = 0; i < at.lessons.size(); ++i) {
        const int y = height - 6 - int(i + 1) * rowHeight + 2;
        labels.push_back(std::to_string(i + 1) + ". " + at.lessons[i].title);
        controls.push_back({ui::ControlKind::Text, unsigned(IDC_LC_HEADING_FIRST + i), labels.back().c_str(), 8, y + 2,
                            titleWidth - 4, 10, 0, false});
        for (std::size_t s = 0; s < at.lessons[i].steps.size(); ++s, ++number) {
            labels.push_back(std::to_string(s + 1));
            const bool here = i == at.lesson && s == at.step;
            controls.push_back({here ? ui::ControlKind::DefaultButton : ui::ControlKind::Button,
                                IDC_LC_STEP_FIRST + number, labels.back().c_str(),
                                8 + titleWidth + int(s) * (stepWidth + 2), y, stepWidth, 12, 0, false});
        }
    }
    const ui::DialogTemplate t{DLG_LESSON_CONTENTS, "Lesson Contents", 40, 40, width, height, controls.data(),
                               controls.size()};
    ui::DialogEvents e;
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id >= IDC_LC_STEP_FIRST) d.close(int(id - IDC_LC_STEP_FIRST) + 1);
    };
    const int chosen = ui::runDialog(t, std::move(e));
    if (chosen <= 0 || !app.windows.lesson) return;
    std::size_t left = std::size_t(chosen - 1);
    for (std::size_t i = 0; i < at.lessons.size(); ++i) {
        if (left < at.lessons[i].steps.size()) return reach(i, left, false);
        left -= at.lessons[i].steps.size();
    }
}

} // namespace

bool LessonKey(const ui::KeyPress &k)
{
    if (!view.presenting || !app.windows.lesson || k.modifiers != 0) return false;
    switch (LessonButtonForKey(k.key)) {
    case IDC_LE_BACK: go(-1); return true;
    case IDC_LE_NEXT: go(+1); return true;
    case IDC_LE_SHOW: setScene(true); return true;
    default: return false;
    }
}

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
    resume();
    at.shown = false;
    openPanel(view.presenting ? ui::Place::DockBottom : ui::Place::Floating);
    if (app.windows.lesson) reach(at.lesson, at.step, false);
}

namespace {

void openPanel(ui::Place place)
{
    app.windows.lessonPlace = place;
    app.windows.lessonTextSize = 0;
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) { app.windows.lesson = &d; };
    e.clicked = [](ui::Dialog &, unsigned id) {
        switch (id) {
        case IDC_LE_BACK: go(-1); return;
        case IDC_LE_NEXT: go(+1); return;
        case IDC_LE_SHOW: setScene(true); return;
        case IDC_LE_CONTENTS: chooseFromContents(); return;
        default: return;
        }
    };
    e.closed = [](ui::Dialog &d) {
        if (app.windows.lesson == &d) app.windows.lesson = nullptr;
    };
    ui::openDialog(place == ui::Place::Floating ? DialogTemplate(DLG_LESSON) : LessonCaptionTemplate(), std::move(e),
                   place);
}

} // namespace

void OpenLessonContents()
{
    OpenLessons();
    if (app.windows.lesson) chooseFromContents();
}
