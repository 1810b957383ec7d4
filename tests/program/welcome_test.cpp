// The first start: a welcome card over the start view, three ways to
// begin, and once put away it never comes again; the window's place.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "resources.h"

#include <string>

#include <unistd.h>

using namespace scenario;

namespace {

ui::Dialog *card() { return ui::test::dialog(DLG_WELCOME); }

// What each of the card's ways does, seen from outside.
struct Way {
    const char *name;
    unsigned button;
    void (*check)(const viewSettings &start);
};

const Way ways[] = {
    {"StartALesson", IDC_WE_LESSON, [](const viewSettings &) {
         EXPECT_NE(ui::test::dialog(DLG_LESSON), nullptr) << "no lesson panel";
     }},
    {"Explore", IDC_WE_EXPLORE, [](const viewSettings &) {
         EXPECT_EQ(view.speed, 0.5);
         EXPECT_EQ(view.frozen, 0) << "the clock does not run";
         const double t = localTime();
         ui::test::passTime(1000);
         EXPECT_GT(localTime(), t) << "the lattice does not pass";
         EXPECT_LT(t, 0.0) << "the lattice starts where it has passed already";
     }},
    {"AFirstLook", IDC_WE_FIRST_LOOK, [](const viewSettings &start) {
         EXPECT_EQ(ui::test::lastHelpPanel(), unsigned(PANEL_FIRST_LOOK));
         EXPECT_TRUE(viewShowsSame(&view, &start)) << "the first look changed the view";
     }},
    {"Close", IDC_WE_CLOSE, [](const viewSettings &start) {
         EXPECT_TRUE(viewShowsSame(&view, &start));
     }},
};

const Way *way = nullptr;

void firstStartScript()
{
    ASSERT_TRUE(settle());
    viewSettings start;
    viewSettingsInit(&start);
    ui::Dialog *c = card();
    ASSERT_NE(c, nullptr) << "no welcome card at the first start";
    EXPECT_EQ(ui::test::dialogTitle(*c), "Welcome");
    EXPECT_EQ(textOf(c, IDC_WE_LESSON), "Start a ~lesson");
    EXPECT_EQ(textOf(c, IDC_WE_EXPLORE), "~Explore: the lattice passing at 0.5 c");
    EXPECT_EQ(textOf(c, IDC_WE_FIRST_LOOK), "A ~first look");
    // Behind the card, the start view as specified.
    EXPECT_TRUE(viewShowsSame(&view, &start)) << "the card changed the start view";
    EXPECT_TRUE(ui::setting(welcomeSetting).empty()) << "put away before any click";
    click(c, way->button);
    EXPECT_EQ(card(), nullptr) << "one click did not put the card away";
    EXPECT_EQ(ui::setting(welcomeSetting), "1") << "the card would come again";
    way->check(start);
    ui::test::closeMainWindow();
}

class Welcome : public ::testing::TestWithParam<Way> {};
void PrintTo(const Way &w, std::ostream *os) { *os << w.name; }

TEST_P(Welcome, OneClickBeginsAndPutsTheCardAwayForGood)
{
    firstStart = true;
    way = &GetParam();
    EXPECT_SCENARIO(firstStartScript);
}
INSTANTIATE_TEST_SUITE_P(EachWay, Welcome, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way> &i) { return std::string(i.param.name); });

// Once put away (the harness's start), no card; and a card left open when
// the program ends comes again.
SCENARIO(Welcome, NoCardOnceItWasPutAway)
{
    ASSERT_TRUE(settle());
    EXPECT_EQ(card(), nullptr);
    ui::test::closeMainWindow();
}

// The program ended with the card open: the setting stays unset, so the
// next start shows the card again (exit 4: no card, 5: the program failed,
// 6: the card was put away by the end).
[[noreturn]] void endWithTheCardOpen()
{
    ui::test::setScript([] {
        settle();
        if (!card()) std::_Exit(4);
        ui::test::closeMainWindow();
    });
    static char name[] = "QUARVEL-SR";
    char *argv[] = {name, nullptr};
    if (chdir(scenario::dataDir) != 0 || QuarvelMain(1, argv) != 0) std::_Exit(5);
    if (!ui::setting(welcomeSetting).empty()) std::_Exit(6);
    std::_Exit(0);
}
TEST(Welcome, ACardLeftOpenAtTheEndComesAgain)
{
    EXPECT_EXIT(endWithTheCardOpen(), ::testing::ExitedWithCode(0), "");
}

// The window: a 4:3 picture in two thirds of the screen, and its size kept
// for the next run.
void placeScript()
{
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui::pictureWidth(), 960);
    EXPECT_EQ(ui::pictureHeight(), 720);
    ui::test::resize(800, 500);
    ui::test::closeMainWindow();
}
TEST(Window, OpensInTwoThirdsOfTheScreenWithItsAspect)
{
    ui::test::setScreen(1920, 1080);
    EXPECT_SCENARIO(placeScript);
}

} // namespace
