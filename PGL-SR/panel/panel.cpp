// The control panel (panel.h): its template made from the action table's
// rows, and its events, which hand every switch to the menu's command.
#include "panel.h"

#include "Quarvel-SR.h"
#include "actions.h"
#include "numbers.h"
#include "overlay.h"
#include "program.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The menu items the panel has a switch for, in two columns: a toggle gives
// a check box, a run of choices of one submenu a group of radio buttons
// under the submenu's name.
struct Switch {
    unsigned command;
    int column;
};
const Switch switches[] = {
    {IDM_FRAME_WORLD, 0}, {IDM_FRAME_OBJECT, 0},
    {IDM_LATTICE, 0}, {IDM_SPHERE, 0}, {IDM_MODEL, 0},
    {IDM_COMPARE_OFF, 0}, {IDM_COMPARE_MEASURED, 0}, {IDM_COMPARE_NEWTONIAN, 0}, {IDM_COMPARE_REST, 0},
    {IDM_MOTION_UNIFORM, 0}, {IDM_MOTION_ACCELERATE, 0}, {IDM_MOTION_SPIN, 0}, {IDM_MOTION_ROLL, 0},
    {IDM_CONTRACTION, 1}, {IDM_LIGHT_DELAY, 1}, {IDM_DOPPLER_COLOURS, 1}, {IDM_SPECTRAL, 1}, {IDM_EXACT_DOPPLER, 1},
    {IDM_SEARCHLIGHT, 1},
    {IDM_READOUT, 1}, {IDM_LEGEND, 1}, {IDM_REST_SHAPE, 1}, {IDM_CLOCKS, 1},
};
constexpr unsigned switchCount = sizeof switches / sizeof switches[0];

// The speed slider: -0.98 c to 0.98 c in steps of 0.02, 0 in the middle.
constexpr double speedStep = 0.02;
constexpr int speedMiddle = 49;
constexpr unsigned speedIncrements = 2 * speedMiddle + 1;

// Dialog units: the panel's width, a column's, a row's height.
constexpr int panelWidth = 230, columnWidth = 110, rowHeight = 10, margin = 6;

// A choice's submenu when it is a menu of its own (Frame, Object, Compare
// and the effects), whose name heads its group.
const Action *groupOf(const Action &a)
{
    const Action *parent = findAction(a.parent);
    return parent && parent->parent != 0 ? parent : nullptr;
}

struct Template {
    std::vector<std::string> texts; // the controls' texts, kept for the template's pointers
    std::vector<ui::Control> controls;
    std::vector<ui::HelpItem> help;
    ui::DialogTemplate dialog{};
};

// The rows of the taller column: its switches and its groups' headings.
int switchRows()
{
    int rows[2] = {0, 0};
    const Action *lastGroup[2] = {nullptr, nullptr};
    for (const Switch &s : switches) {
        const Action *a = findAction(s.command);
        if (!a) continue;
        const Action *group = groupOf(*a);
        if (group && group != lastGroup[s.column]) ++rows[s.column];
        lastGroup[s.column] = group;
        ++rows[s.column];
    }
    return rows[0] > rows[1] ? rows[0] : rows[1];
}

Template build()
{
    Template t;
    t.texts.reserve(2 * switchCount + 2);
    const int height = 2 * margin + switchRows() * rowHeight + 70;
    const int top = height - margin;
    // The speed with its factors, and the time, across the top.
    t.controls.push_back({ui::ControlKind::Text, IDC_CP_SPEED_LABEL, "Speed:", margin, top - 8, 30, 8, 0, true});
    t.controls.push_back({ui::ControlKind::Text, IDC_CP_SPEED_VALUE, nullptr, margin + 32, top - 8, 36, 8, 0, true});
    t.controls.push_back({ui::ControlKind::Text, IDC_CP_SPEED_FACTORS, nullptr, margin + 70, top - 8,
                          panelWidth - 2 * margin - 70, 8, 0, true});
    t.controls.push_back(
        {ui::ControlKind::HSlider, IDC_CP_SPEED_BAR, nullptr, margin, top - 26, panelWidth - 2 * margin, 16, speedIncrements, false});
    t.controls.push_back({ui::ControlKind::Text, IDC_CP_TIME_VALUE, nullptr, margin, top - 40, 80, 8, 0, true});
    t.controls.push_back({ui::ControlKind::Button, IDC_CP_STEP_BACK, "<", 92, top - 44, 20, 14, 0, false});
    t.controls.push_back({ui::ControlKind::Button, IDC_CP_PLAY, "Play", 114, top - 44, 40, 14, 0, false});
    t.controls.push_back({ui::ControlKind::Button, IDC_CP_STEP_FORWARD, ">", 156, top - 44, 20, 14, 0, false});
    // The motion and its numbers, as the readout gives them.
    t.controls.push_back({ui::ControlKind::Text, IDC_CP_MOTION_VALUE, nullptr, margin, top - 56, panelWidth - 2 * margin, 8, 0, true});
    t.help.push_back({IDC_CP_STEP_BACK, PANEL_STEP});
    t.help.push_back({IDC_CP_STEP_FORWARD, PANEL_STEP});
    t.help.push_back({IDC_CP_PLAY, 340});
    t.help.push_back({IDC_CP_SPEED_BAR, 240});
    // The switches, each column from the top.
    int y[2] = {top - 70, top - 70};
    const Action *lastGroup[2] = {nullptr, nullptr};
    unsigned headings = 0;
    for (unsigned i = 0; i < switchCount; ++i) {
        const Action *a = findAction(switches[i].command);
        if (!a) continue;
        const int col = switches[i].column;
        const int x = margin + col * (columnWidth + 4);
        const Action *group = groupOf(*a);
        const bool newGroup = group != lastGroup[col] || i == 0;
        if (group && group != lastGroup[col]) {
            t.texts.push_back(group->label);
            y[col] -= rowHeight;
            t.controls.push_back(
                {ui::ControlKind::Text, IDC_CP_HEADING_FIRST + headings++, t.texts.back().c_str(), x, y[col], columnWidth, 8, 0, true});
        }
        lastGroup[col] = group;
        t.texts.push_back(a->label);
        y[col] -= rowHeight;
        const bool radio = a->kind == ActionKind::Choice;
        t.controls.push_back({radio ? ui::ControlKind::Radio : ui::ControlKind::Check, IDC_CP_SWITCH_FIRST + i,
                              t.texts.back().c_str(), x + (group ? 6 : 0), y[col], columnWidth - 6, 10, 0,
                              newGroup});
        if (a->panel) t.help.push_back({IDC_CP_SWITCH_FIRST + i, a->panel});
    }
    // Beside the main window's usual 640 pixels, to their right.
    t.dialog = {DLG_CONTROL_PANEL, "Control Panel", 456, 0, panelWidth, height, nullptr, 0};
    return t;
}

Template &panelTemplate()
{
    static Template t = build();
    t.dialog.controls = t.controls.data();
    t.dialog.count = t.controls.size();
    return t;
}

int speedArm(double speed)
{
    const long arm = std::lround(speed / speedStep) + speedMiddle;
    return int(arm < 0 ? 0 : arm > long(speedIncrements - 1) ? speedIncrements - 1 : arm);
}

} // namespace

const ui::DialogTemplate &ControlPanelTemplate() { return panelTemplate().dialog; }
std::vector<ui::HelpItem> ControlPanelHelp() { return panelTemplate().help; }

void OpenControlPanel()
{
    if (app.windows.panel) return; // one panel: the open one shows everything already
    ui::DialogEvents events;
    events.opened = [](ui::Dialog &d) {
        app.windows.panel = &d;
        show(app);
    };
    events.changed = [](ui::Dialog &d, unsigned id) {
        if (id != IDC_CP_SPEED_BAR) return;
        SetSpeed((d.value(id) - speedMiddle) * speedStep, ViewChange::Burst);
    };
    events.clicked = [](ui::Dialog &, unsigned id) {
        switch (id) {
        case IDC_CP_STEP_BACK: RunCommand(IDM_STEP_BACK); return;
        case IDC_CP_PLAY: RunCommand(IDM_FREEZE); return;
        case IDC_CP_STEP_FORWARD: RunCommand(IDM_STEP_FORWARD); return;
        default: break;
        }
        if (id >= IDC_CP_SWITCH_FIRST && id < IDC_CP_SWITCH_FIRST + switchCount) {
            RunCommand(switches[id - IDC_CP_SWITCH_FIRST].command);
            // A switch refused (a greyed item, a detail the model won't take)
            // changed nothing, and its box has checked itself: show the record again.
            show(app);
        }
    };
    events.closed = [](ui::Dialog &d) {
        if (app.windows.panel == &d) app.windows.panel = nullptr;
    };
    ui::openDialog(ControlPanelTemplate(), std::move(events));
}

void ControlPanelFollowsView()
{
    ui::Dialog *panel = app.windows.panel;
    if (!panel) return;
    panel->setValue(IDC_CP_SPEED_BAR, speedArm(view.speed));
    panel->setText(IDC_CP_SPEED_VALUE, numbers::writeFixed(view.speed, 2, {.plus = true}) + " c");
    panel->setText(IDC_CP_SPEED_FACTORS, SpeedFactorsText(view.speed));
    panel->setText(IDC_CP_TIME_VALUE, "ct = " + numbers::writeFixed(view.localTime, 2, {.plus = true}));
    panel->setText(IDC_CP_PLAY, view.frozen ? "Play" : "Pause");
    panel->setText(IDC_CP_MOTION_VALUE, readoutMotion(view));
    for (unsigned i = 0; i < switchCount; ++i)
        if (const Action *a = findAction(switches[i].command))
            panel->setValue(IDC_CP_SWITCH_FIRST + i, actionMarked(*a, view) ? 1 : 0);
}
