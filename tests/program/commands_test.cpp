// The menu and shortcut commands of the real program: toggles, groups of
// exclusive choices, ids that are no command, the animation timer and the
// time loop. Each command reaches the program as the menu and the shortcuts
// deliver it; the animation runs on the test's clock.
#include "scenario.h"
#include "screen.h"

#include "Quarvel-SR.h"
#include "actions.h"
#include "mubo.h"
#include "tarv.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace scenario;
using namespace screen;

namespace {

// Every item that can carry a mark: the toggles and choices of the action table.
std::vector<unsigned> markableItems()
{
    std::vector<unsigned> ids;
    for (const Action &a : actions())
        if (a.kind == ActionKind::Toggle || a.kind == ActionKind::Choice) ids.push_back(a.id);
    return ids;
}
const std::vector<unsigned> markable = markableItems();

std::vector<bool> allMarks()
{
    std::vector<bool> m;
    for (unsigned id : markable) m.push_back(marked(id));
    return m;
}

// ---- Toggles --------------------------------------------------------------

// What a toggle's case knows beyond its row: written out here, not read
// from the program, so that a row that switches the wrong thing fails.
struct ToggleFacts {
    unsigned id;
    const char *name;
    bool initiallyMarked;
    bool redraws;    // the command itself asks for a picture
    bool shows;      // at speed 0.5, with the lattice, the picture on the screen changes
    int (*option)(); // the option's live state in the scene, or null when not readable
    unsigned clearFirst = 0; // an item to clear first, without which this one is greyed
    unsigned windowPaints = 0; // pictures the window draws of itself (it changed size)
};

int loopOption() { return muboLoop != 0; }
int fogOption() { return glIsEnabled(GL_FOG) ? 1 : 0; }
int textureOption() { return glIsEnabled(GL_TEXTURE_2D) ? 1 : 0; }
template <unsigned bit> int effectOption() { return (tarvGetEffects() & bit) != 0; }

const ToggleFacts toggleFacts[] = {
    {IDM_REAL_SIZE, "RealSize", false, true, false, nullptr}, // no model open: the lattice stays
    // The band is the hue shift's: greyed while the spectral colours are on.
    {IDM_DOPPLER, "Doppler", true, true, true, nullptr, IDM_SPECTRAL},
    {IDM_FREEZE, "Freeze", true, false, false, nullptr},
    {IDM_LOOP, "Loop", false, false, false, loopOption},
    {IDM_CONTRACTION, "LengthContraction", true, true, true, effectOption<TARV_CONTRACTION>},
    {IDM_LIGHT_DELAY, "LightTravelTime", true, true, true, effectOption<TARV_LIGHT_DELAY>},
    {IDM_DOPPLER_COLOURS, "ColourShift", true, true, true, effectOption<TARV_DOPPLER>},
    {IDM_SPECTRAL, "SpectralColours", true, true, true, effectOption<TARV_SPECTRAL>},
    {IDM_EXACT_DOPPLER, "ExactDopplerFactor", true, true, true, effectOption<TARV_EXACT_DOPPLER>},
    {IDM_SEARCHLIGHT, "SearchlightBrightness", false, true, true, effectOption<TARV_SEARCHLIGHT>},
    {IDM_CLASSICAL_DOPPLER, "ClassicalDopplerFactor", false, true, true, effectOption<TARV_CLASSICAL_DOPPLER>},
    {IDM_REST_SHAPE, "ShowRestShape", false, true, true, nullptr},
    {IDM_CLOCKS, "ShowClocks", false, true, true, nullptr},
    // The readout names the time origin when it is the camera's.
    {IDM_TIME_ORIGIN, "TimeOriginAtTheCamera", false, true, true, nullptr},
    {IDM_FOG, "Fog", false, true, true, fogOption},
    {IDM_TEXTURE, "Texture", false, true, true, textureOption},
    {IDM_READOUT, "Readout", true, true, true, nullptr},
    {IDM_LEGEND, "ColourLegend", false, true, true, nullptr},
    // The window changes size with it: the pictures are not comparable.
    {IDM_PRESENTER, "PresenterMode", false, true, false, nullptr, 0, 1},
};

// One case per toggle of the action table, with its facts.
struct Toggle {
    const Action *row;
    const ToggleFacts *facts;
};
std::vector<Toggle> toggles()
{
    std::vector<Toggle> all;
    for (const Action &a : actions()) {
        if (a.kind != ActionKind::Toggle) continue;
        const ToggleFacts *facts = nullptr;
        for (const ToggleFacts &f : toggleFacts)
            if (f.id == a.id) facts = &f;
        all.push_back({&a, facts});
    }
    return all;
}
void PrintTo(const Toggle &t, std::ostream *os) { *os << (t.facts ? t.facts->name : t.row->label); }

// The record's field that the row says the toggle switches.
bool setting(const Action &row) { return row.bit ? (view.effects & row.bit) != 0 : view.*row.flag != 0; }

// Everything a toggle may not touch: the other toggles' settings and every
// other mark, and the record's other fields (the time moves with the clock).
struct Snapshot {
    std::vector<double> settings;
    std::vector<bool> marks;
    bool operator==(const Snapshot &) const = default;
};
Snapshot snapshot(const Action &own)
{
    Snapshot s;
    for (const Toggle &t : toggles())
        if (t.row != &own) s.settings.push_back(setting(*t.row) ? 1.0 : 0.0);
    for (unsigned id : markable)
        if (id != own.id) s.marks.push_back(marked(id));
    s.settings.insert(s.settings.end(), {double(view.restFrame), double(view.object), double(view.detail),
                                         view.speed, view.pos[0], view.pos[1], view.pos[2], view.angle,
                                         view.rotAxis[0], view.rotAxis[1], view.rotAxis[2]});
    return s;
}

const Toggle *currentToggle = nullptr;

// Twice: the mark, the record's setting and the scene's live option flip
// together; nothing else changes; the only pictures drawn are the command's
// own request and the timer's ticks (each tick one unit of local time and
// one request), and the screen shows the switch where it can.
void toggleScript()
{
    const Toggle &t = *currentToggle;
    ASSERT_NE(t.facts, nullptr) << "a toggle of the action table without its facts here";
    const ToggleFacts &f = *t.facts;
    view.speed = 0.5; // in motion, so that every switch shows
    if (f.clearFirst) command(f.clearFirst);
    RequestPaint();
    Picture shown = afterPicture();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool before = marked(t.row->id);
        EXPECT_EQ(before, round == 1 ? f.initiallyMarked : !f.initiallyMarked);
        EXPECT_EQ(setting(*t.row), before) << "mark and setting disagree";
        if (f.option) {
            EXPECT_EQ(f.option(), before ? 1 : 0) << "mark and option disagree";
        }
        const Snapshot rest = snapshot(*t.row);
        const unsigned paintsBefore = paints();
        const double timeBefore = localTime();
        command(t.row->id);
        const double ticks = localTime() - timeBefore;
        EXPECT_EQ(marked(t.row->id), !before);
        EXPECT_EQ(setting(*t.row), !before);
        if (f.option) {
            EXPECT_EQ(f.option(), before ? 0 : 1);
        }
        EXPECT_EQ(double(paints() - paintsBefore), (f.redraws ? 1.0 : 0.0) + f.windowPaints + ticks);
        EXPECT_EQ(tarvGetEffects(), view.effects) << "tarv did not take the switches";
        EXPECT_TRUE(snapshot(*t.row) == rest) << "the item changed another setting or mark";
        if (f.shows) {
            const Picture now = changedFrom(shown);
            EXPECT_GT(changeBetween(shown, now).pixels, 0u) << "the picture does not show the switch";
            shown = now;
        }
    }
}

class ToggleCommand : public ::testing::TestWithParam<Toggle> {};

} // namespace

TEST_P(ToggleCommand, FlipsMarkSettingAndOptionAndBack)
{
    currentToggle = &GetParam();
    EXPECT_SCENARIO(toggleScript);
}

INSTANTIATE_TEST_SUITE_P(EachToggle, ToggleCommand, ::testing::ValuesIn(toggles()),
                         [](const ::testing::TestParamInfo<Toggle> &i) {
                             return i.param.facts ? std::string(i.param.facts->name)
                                                  : "Unlisted" + std::to_string(i.param.row->id);
                         });

SCENARIO(ToggleCommand, StartMarksAgreeWithTheSettings)
{
    // The program shows its readout from the start, and the colours as the
    // eye sees them: the spectrum shifted by the exact factor.
    EXPECT_EQ(view.effects, TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL);
    EXPECT_EQ(tarvGetEffects(), TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL);
    EXPECT_EQ(view.readout, 1);
    EXPECT_EQ(view.legend, 0);
    EXPECT_EQ(view.restShape, 0);
    for (const Toggle &t : toggles()) {
        SCOPED_TRACE(t.row->label);
        ASSERT_NE(t.facts, nullptr);
        EXPECT_EQ(marked(t.row->id), t.facts->initiallyMarked);
        EXPECT_EQ(setting(*t.row), t.facts->initiallyMarked);
    }
}

namespace {

// The diffuse colour that the library hands to OpenGL for one orange vertex
// of a frame moving at 0.3 c: it depends on the library's Doppler band.
std::array<GLfloat, 4> dopplerShiftedOrange()
{
    const GLfloat orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    tarvSetSpeed(0.3);
    tarvLoadIdentity();
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, orange);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, orange);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, orange);
    glBegin(GL_POINTS);
    tarvVertex3f(0.0f, 0.0f, -20.0f);
    glEnd();
    std::array<GLfloat, 4> shifted{};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, shifted.data());
    tarvSetSpeed(muboSpeed);
    return shifted;
}

} // namespace

// The band belongs to the hue shift: while the spectral colours are on (the
// start) Options > Doppler is greyed and does nothing, however it arrives.
SCENARIO(DopplerCommand, IsGreyedWhileTheSpectralColoursAreOn)
{
    auto greyed = [] { return scenario::greyed(IDM_DOPPLER); };
    EXPECT_TRUE(greyed());
    EXPECT_FALSE(choose(IDM_DOPPLER)) << "the menu let a greyed item be chosen";
    command(IDM_DOPPLER);
    EXPECT_TRUE(marked(IDM_DOPPLER)) << "a greyed band choice was taken";
    EXPECT_EQ(view.narrowDoppler, 1);
    command(IDM_SPECTRAL);
    EXPECT_FALSE(greyed()) << "the hue shift's band is not offered";
    command(IDM_DOPPLER);
    EXPECT_FALSE(marked(IDM_DOPPLER));
    EXPECT_EQ(view.narrowDoppler, 0);
    command(IDM_DOPPLER);
    command(IDM_SPECTRAL);
    EXPECT_TRUE(greyed());
}

SCENARIO(DopplerCommand, SwitchesTheLibrarysBand)
{
    // The band is the hue shift's: spectral colours off.
    command(IDM_SPECTRAL);
    EXPECT_FALSE(marked(IDM_SPECTRAL));
    const auto atStart = dopplerShiftedOrange();
    command(IDM_DOPPLER);
    EXPECT_FALSE(marked(IDM_DOPPLER));
    const auto cleared = dopplerShiftedOrange();
    EXPECT_NE(cleared, atStart) << "clearing Doppler left the colour shift as it was";
    command(IDM_DOPPLER);
    EXPECT_TRUE(marked(IDM_DOPPLER));
    EXPECT_EQ(dopplerShiftedOrange(), atStart);
    // The bands themselves: the mark means the narrow (visible) band.
    tarvSetDoppler(1);
    EXPECT_EQ(dopplerShiftedOrange(), atStart);
    tarvSetDoppler(0);
    EXPECT_EQ(dopplerShiftedOrange(), cleared);
}

// ---- Groups of exclusive choices ------------------------------------------

namespace {

struct Choice {
    const char *name;
    unsigned id;
    std::vector<unsigned> group; // in id order
    bool initiallyMarked;
    bool negatesSpeed; // a frame switch
};

const std::vector<unsigned> frameGroup = {IDM_FRAME_WORLD, IDM_FRAME_OBJECT};
const std::vector<unsigned> objectGroup = {IDM_LATTICE, IDM_SPHERE};
const std::vector<unsigned> detailGroup = {IDM_VERY_HIGH, IDM_HIGH, IDM_MEDIUM, IDM_LOW, IDM_VERY_LOW};
const std::vector<unsigned> drawingGroup = {IDM_DRAW_ARRAYS, IDM_DRAW_IMMEDIATE, IDM_DRAW_SHADER};

const Choice choices[] = {
    {"World", IDM_FRAME_WORLD, frameGroup, true, true},
    {"ObjectFrame", IDM_FRAME_OBJECT, frameGroup, false, true},
    {"Lattice", IDM_LATTICE, objectGroup, true, false},
    {"Sphere", IDM_SPHERE, objectGroup, false, false},
    {"VeryHigh", IDM_VERY_HIGH, detailGroup, false, false},
    {"High", IDM_HIGH, detailGroup, false, false},
    {"Medium", IDM_MEDIUM, detailGroup, true, false},
    {"Low", IDM_LOW, detailGroup, false, false},
    {"VeryLow", IDM_VERY_LOW, detailGroup, false, false},
    {"DrawArrays", IDM_DRAW_ARRAYS, drawingGroup, true, false},
    {"DrawImmediate", IDM_DRAW_IMMEDIATE, drawingGroup, false, false},
};
void PrintTo(const Choice &c, std::ostream *os) { *os << c.name; }

const Choice *currentChoice = nullptr;

size_t markIndex(unsigned id)
{
    for (size_t i = 0; i < markable.size(); ++i)
        if (markable[i] == id) return i;
    return markable.size();
}

// Choosing an item moves the group's one mark to it, touches nothing else,
// and redraws at once, so the picture shows the choice; choosing the marked
// item does nothing at all.
void choiceScript()
{
    const Choice &c = *currentChoice;
    view.speed = 0.3; // as the Speed Control would leave it
    pictureApply(&view);
    const std::vector<bool> start = allMarks();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool wasMarked = marked(c.id);
        EXPECT_EQ(wasMarked, round == 1 ? c.initiallyMarked : true);
        const std::vector<bool> before = allMarks();
        const double speedBefore = muboSpeed;
        const unsigned paintsBefore = paints();
        command(c.id);
        std::vector<bool> expected = before;
        if (!wasMarked)
            for (unsigned id : c.group) expected[markIndex(id)] = id == c.id;
        EXPECT_EQ(allMarks(), expected);
        EXPECT_EQ(muboSpeed, !wasMarked && c.negatesSpeed ? -speedBefore : speedBefore);
        EXPECT_EQ(paints(), paintsBefore + (wasMarked ? 0u : 1u));
        unsigned marksInGroup = 0;
        for (unsigned id : c.group) marksInGroup += marked(id) ? 1 : 0;
        EXPECT_EQ(marksInGroup, 1u);
    }
    if (c.initiallyMarked) {
        EXPECT_EQ(allMarks(), start);
    }
}

class ChoiceCommand : public ::testing::TestWithParam<Choice> {};

} // namespace

TEST_P(ChoiceCommand, MovesTheGroupsMarkOrDoesNothing)
{
    currentChoice = &GetParam();
    EXPECT_SCENARIO(choiceScript);
}

INSTANTIATE_TEST_SUITE_P(EachChoice, ChoiceCommand, ::testing::ValuesIn(choices),
                         [](const ::testing::TestParamInfo<Choice> &i) { return std::string(i.param.name); });

SCENARIO(FrameCommand, ObjectThenWorldRestoresSpeedAndMarks)
{
    view.speed = 0.46;
    const std::vector<bool> start = allMarks();
    command(IDM_FRAME_OBJECT);
    EXPECT_EQ(muboSpeed, -0.46);
    EXPECT_TRUE(marked(IDM_FRAME_OBJECT));
    EXPECT_FALSE(marked(IDM_FRAME_WORLD));
    command(IDM_FRAME_WORLD);
    EXPECT_EQ(muboSpeed, 0.46);
    EXPECT_EQ(allMarks(), start);
    // The frames really are swapped: after a picture the library was last
    // set to the moving frame's speed, whichever frame that is.
    command(IDM_FRAME_OBJECT);
    RequestPaint();
    settle();
    EXPECT_EQ(tarvGetSpeed(), -0.46);
}

SCENARIO(DetailCommand, EveryLevelLeavesExactlyOneMark)
{
    const unsigned levels[] = {IDM_VERY_LOW, IDM_VERY_HIGH, IDM_LOW, IDM_HIGH, IDM_MEDIUM, IDM_VERY_LOW};
    for (unsigned level : levels) {
        SCOPED_TRACE("detail item " + std::to_string(level));
        command(level);
        for (unsigned id : detailGroup) EXPECT_EQ(marked(id), id == level) << "item " << id;
        // The renderer draws at the new level without trouble.
        const unsigned before = paints();
        RequestPaint();
        settle();
        EXPECT_EQ(paints(), before + 1);
    }
}

// The shader drawing is taken where the context offers it; elsewhere one
// message box says why, and the drawing and its mark stay.
SCENARIO(DrawingCommand, ShaderTakenWhereOfferedElseRefusedWithTheReason)
{
    ui::test::clearBoxes();
    const unsigned before = paints();
    command(IDM_DRAW_SHADER);
    const unsigned after = paints();
    std::vector<std::string> drawingBoxes;
    for (const ui::test::BoxShown &b : ui::test::boxes()) drawingBoxes.push_back(b.text);
    const std::string why = pictureDrawingWhyNot(VIEW_DRAW_SHADER);
    if (why.empty()) {
        EXPECT_TRUE(marked(IDM_DRAW_SHADER));
        EXPECT_FALSE(marked(IDM_DRAW_ARRAYS));
        EXPECT_EQ(view.drawing, VIEW_DRAW_SHADER);
        EXPECT_TRUE(drawingBoxes.empty());
        EXPECT_EQ(after, before + 1);
    } else {
        EXPECT_TRUE(marked(IDM_DRAW_ARRAYS));
        EXPECT_FALSE(marked(IDM_DRAW_SHADER));
        EXPECT_EQ(view.drawing, VIEW_DRAW_ARRAYS);
        ASSERT_EQ(drawingBoxes.size(), 1u);
        EXPECT_NE(drawingBoxes[0].find(why), std::string::npos) << drawingBoxes[0];
        EXPECT_EQ(after, before);
    }
    command(IDM_DRAW_ARRAYS);
    EXPECT_TRUE(marked(IDM_DRAW_ARRAYS));
    EXPECT_EQ(view.drawing, VIEW_DRAW_ARRAYS);
}

// ---- Ids that are no command ----------------------------------------------

SCENARIO(CommandIds, UnknownIdsAndSubmenusDoNothing)
{
    struct Unknown {
        const char *name;
        unsigned id;
    };
    const Unknown unknown[] = {
        {"zero", 0},           {"Control submenu", IDM_CONTROL}, {"Options submenu", IDM_OPTIONS},
        {"Frame submenu", IDM_FRAME}, {"Object submenu", IDM_OBJECT}, {"Graphics submenu", IDM_GRAPHICS},
        {"Detail submenu", IDM_DETAIL}, {"Help submenu", IDM_HELP},  {"after Very Low", 1039},
        {"after Product information", 1055}, {"a dialog's button", 2102}, {"9999", 9999},
        {"65535", 0xFFFF},
    };
    view.speed = 0.2;
    for (const Unknown &u : unknown) {
        SCOPED_TRACE(u.name);
        const std::vector<bool> marks = allMarks();
        const unsigned paintsBefore = paints();
        const std::vector<ui::Dialog *> dialogs = ui::test::dialogs();
        const unsigned helpPanel = ui::test::lastHelpPanel();
        const bool helpShown = ui::test::helpShown();
        const double p0 = pos[0], p1 = pos[1], p2 = pos[2], t = localTime(), a = angle;
        command(u.id);
        EXPECT_EQ(allMarks(), marks);
        EXPECT_EQ(paints(), paintsBefore);
        EXPECT_EQ(ui::test::dialogs(), dialogs);
        EXPECT_EQ(ui::test::lastHelpPanel(), helpPanel);
        EXPECT_EQ(ui::test::helpShown(), helpShown);
        EXPECT_TRUE(ui::test::boxes().empty());
        EXPECT_EQ(view.speed, 0.2);
        EXPECT_EQ(muboLoop, 0);
        EXPECT_EQ(pos[0], p0);
        EXPECT_EQ(pos[1], p1);
        EXPECT_EQ(pos[2], p2);
        EXPECT_EQ(angle, a);
        EXPECT_EQ(localTime(), t);
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

// Commands carry no packed parameters any more (where a command came from
// was the high half of one): the menu, the shortcut and the delivered
// command are one and the same.
SCENARIO(CommandIds, TheMenuItsShortcutAndTheCommandAreOne)
{
    EXPECT_TRUE(choose(IDM_FOG));
    EXPECT_TRUE(marked(IDM_FOG));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    command(IDM_FOG);
    EXPECT_FALSE(marked(IDM_FOG));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // Every item with a shortcut: the key does what choosing the item does.
    for (const Action &a : actions()) {
        if (a.shortcut.none() || a.kind != ActionKind::Toggle || greyed(a.id)) continue;
        SCOPED_TRACE(a.label);
        const bool before = marked(a.id);
        ui::KeyPress k;
        k.key = a.shortcut.key;
        k.character = char32_t(static_cast<unsigned char>(a.shortcut.character));
        k.modifiers = a.shortcut.modifiers;
        ui::test::press(k);
        EXPECT_NE(marked(a.id), before) << "the shortcut did not reach the command";
        EXPECT_TRUE(choose(a.id));
        EXPECT_EQ(marked(a.id), before);
    }
}

// ---- Animation timer and time loop ----------------------------------------

SCENARIO(Animation, EachTickAddsOneUnitOfTimeUntilFrozen)
{
    const unsigned paintsBefore = paints();
    command(IDM_FREEZE); // clear the mark: the timer runs
    EXPECT_FALSE(marked(IDM_FREEZE));
    passTimerTime(530); // five ticks of 100 ms
    command(IDM_FREEZE); // set the mark: the timer stops
    EXPECT_TRUE(marked(IDM_FREEZE));
    settle();
    const double ticks = localTime();
    EXPECT_EQ(ticks, std::floor(ticks)) << "time moved by a fraction of a tick";
    EXPECT_EQ(ticks, 5.0);
    // Every tick asked for exactly one picture (nothing else asked here).
    EXPECT_EQ(double(paints() - paintsBefore), ticks);
    // Frozen: time for several more ticks if the timer still ran.
    passTimerTime(600);
    EXPECT_EQ(localTime(), ticks) << "time still advances with Freeze marked";
}

SCENARIO(Animation, TickStepDoesNotDependOnSpeed)
{
    view.speed = -0.9;
    command(IDM_FREEZE);
    passTimerTime(300);
    command(IDM_FREEZE);
    settle();
    EXPECT_EQ(localTime(), 3.0);
}

SCENARIO(Animation, LoopWindsTimeBeyondOneHundredBackToZero)
{
    struct Case {
        const char *name;
        bool loop;
        double start, afterPicture;
    };
    const Case cases[] = {
        {"looping, past the end", true, 150.0, 0.0},
        {"looping, just past the end", true, 100.5, 0.0},
        {"looping, at the end", true, 100.0, 100.0},
        {"looping, before the end", true, 42.0, 42.0},
        {"not looping, past the end", false, 150.0, 150.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (marked(IDM_LOOP) != c.loop) command(IDM_LOOP);
        ASSERT_EQ(muboLoop != 0, c.loop);
        view.localTime = c.start;
        RequestPaint();
        settle();
        EXPECT_EQ(localTime(), c.afterPicture);
    }
}

// ---- The clock's rate and its steps -----------------------------------------

// Every rate of Control > Time Rate, from the action table.
std::vector<const Action *> rateRows()
{
    std::vector<const Action *> rows;
    for (const Action &a : actions())
        if (a.kind == ActionKind::Choice && a.realField == &viewSettings::timeRate) rows.push_back(&a);
    return rows;
}

const Action *chosenRate = nullptr;

void eachTickAndStepIsTheChosenRate()
{
    const double rate = chosenRate->realValue;
    command(chosenRate->id);
    for (const Action *a : rateRows()) EXPECT_EQ(marked(a->id), a == chosenRate) << a->label;
    EXPECT_EQ(view.timeRate, rate);
    command(IDM_FREEZE); // the clock runs
    passTimerTime(300);
    command(IDM_FREEZE);
    settle();
    const double ticks = localTime() / rate;
    EXPECT_NEAR(ticks, 3.0, 1e-9) << "three ticks did not move the time by three rates";
    // Frozen, the steps move it by one tick either way.
    const double frozenAt = localTime();
    command(IDM_STEP_FORWARD);
    EXPECT_EQ(localTime(), frozenAt + rate);
    command(IDM_STEP_BACK);
    command(IDM_STEP_BACK);
    EXPECT_NEAR(localTime(), frozenAt - rate, 1e-12);
    passTimerTime(600);
    EXPECT_NEAR(localTime(), frozenAt - rate, 1e-12) << "frozen: no tick";
}

class TimeRate : public ::testing::TestWithParam<const Action *> {};

TEST_P(TimeRate, EachTickAndEachStepAddsTheChosenRate)
{
    chosenRate = GetParam();
    EXPECT_SCENARIO(eachTickAndStepIsTheChosenRate);
}

INSTANTIATE_TEST_SUITE_P(EachRate, TimeRate, ::testing::ValuesIn(rateRows()), [](const auto &info) {
    std::string name;
    for (const char *p = info.param->label; *p && *p != ' '; ++p) name += *p == '.' ? '_' : *p;
    return "per_tick_" + name;
});

SCENARIO(TimeRate, StartsAtOneUnitPerTick)
{
    EXPECT_EQ(view.timeRate, 1.0);
    for (const Action *a : rateRows()) EXPECT_EQ(marked(a->id), a->realValue == 1.0) << a->label;
}
