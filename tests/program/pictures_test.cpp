// Saving and copying the picture in the real program: the Save Picture
// dialog and the file dialog answered as a user would, the files read back
// and compared with what the screen shows, and every way a write can fail
// leaving nothing behind and saying so.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "diagram.h"
#include "ui_test.h"

#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace scenario;
using namespace view_support;

namespace {

// How the Save Picture dialog is to be answered, from inside its modal loop.
struct SizeAnswer {
    bool ok = true;        // OK, else Cancel
    bool otherSize = false;
    int width = 0, height = 0;
    unsigned shows = 0;    // the button of what the picture shows to click, 0: as offered
    bool shown = false;    // the dialog came up
    unsigned showsAtFirst = 0; // the button of what it shows that was checked
    bool asShownAtFirst = false;
    int widthAtFirst = 0, heightAtFirst = 0;
};
SizeAnswer sizeAnswer;

// The Save Picture dialog answered as `sizeAnswer` says, from inside its
// modal loop; on OK the file dialog that follows is answered with `file`
// ("" cancels it).
void answerSizeDialog(ui::Dialog &dlg, const std::string &file)
{
    sizeAnswer.shown = dlg.id() == DLG_SAVE_PICTURE;
    if (!sizeAnswer.shown) return;
    sizeAnswer.asShownAtFirst = dlg.value(IDC_PIC_AS_SHOWN) == 1;
    sizeAnswer.widthAtFirst = dlg.value(IDC_PIC_WIDTH);
    sizeAnswer.heightAtFirst = dlg.value(IDC_PIC_HEIGHT);
    for (unsigned id : {IDC_PIC_SHOWS_PICTURE, IDC_PIC_SHOWS_DIAGRAM, IDC_PIC_SHOWS_BOTH})
        if (dlg.value(id) == 1) sizeAnswer.showsAtFirst = id;
    if (sizeAnswer.shows) ui::test::click(dlg, sizeAnswer.shows);
    if (sizeAnswer.otherSize) {
        // Typing the numbers is enough to choose "Other size".
        ui::test::setValue(dlg, IDC_PIC_WIDTH, sizeAnswer.width);
        ui::test::setValue(dlg, IDC_PIC_HEIGHT, sizeAnswer.height);
    }
    if (sizeAnswer.ok) ui::test::answerFileDialog(file);
    ui::test::click(dlg, sizeAnswer.ok ? IDC_PIC_OK : IDC_PIC_CANCEL);
}

// Save Picture... as a user: the size dialog answered by `size`, the file
// dialog by `file` (null: cancelled). Returns the texts of the message
// boxes shown, each an error box.
std::vector<std::string> savePicture(const SizeAnswer &size, const char *file)
{
    sizeAnswer = size;
    ui::test::clearBoxes();
    const std::string answer = file ? file : "";
    ui::test::answerNextDialog([answer](ui::Dialog &d) { answerSizeDialog(d, answer); });
    command(IDM_SAVE_PICTURE);
    EXPECT_TRUE(sizeAnswer.shown) << "Save Picture... showed no dialog";
    std::vector<std::string> said;
    for (const ui::test::BoxShown &b : ui::test::boxes()) {
        EXPECT_EQ(b.kind, ui::Box::Error) << b.text;
        said.push_back(b.text);
    }
    return said;
}

std::size_t fileDialogs() { return ui::test::fileQuestions().size(); }

// What the clipboard holds as a picture, RGB rows from the top.
bool clipboardPicture(Picture *p)
{
    const std::vector<unsigned char> rgba = ui::test::clipboardPicture(&p->width, &p->height);
    p->rgb.clear();
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) p->rgb.insert(p->rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return !rgba.empty();
}

// Each pixel's kind: background, lattice, grass, or something between.
char kindOf(const unsigned char *p)
{
    if (p[0] < 24 && p[1] < 24 && p[2] < 24) return 'k';
    if (p[0] > 90 && p[0] > p[1] + 25 && p[1] > p[2] + 10) return 'o';
    if (p[1] > 50 && p[1] > p[0] + 15 && p[1] > p[2] + 15) return 'g';
    return '?';
}

// The spacetime diagram of `settings` as the diagram's own rasteriser
// draws it at width x height, as RGB.
Picture diagramOf(const viewSettings &settings, int width, int height)
{
    const std::vector<std::uint8_t> rgba = diagramRaster(diagramLayout(diagramCompute(settings)), width, height);
    Picture p;
    p.width = width;
    p.height = height;
    for (std::size_t i = 0; i < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), &rgba[i], &rgba[i] + 3);
    return p;
}

// Columns [left, left + width) of `p`.
Picture columns(const Picture &p, int left, int width)
{
    Picture part;
    part.width = width;
    part.height = p.height;
    for (int y = 0; y < p.height; ++y) part.rgb.insert(part.rgb.end(), pixelAt(p, left, y), pixelAt(p, left, y) + 3 * width);
    return part;
}

} // namespace

SCENARIO(SavePicture, AsShownWritesTheVeryPixelsOfTheScreen)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    // Not the start view, and fog on: the file must show what is shown.
    viewTurn(&view, 20.0, -10.0);
    command(IDM_FOG);
    const Picture screen = shownPicture();
    ASSERT_EQ(screen.width, ui::pictureWidth());
    const std::size_t dialogs = fileDialogs();
    const std::vector<std::string> said = savePicture(SizeAnswer{}, (dir + "/picture").c_str());
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_EQ(fileDialogs(), dialogs + 1);
    EXPECT_TRUE(sizeAnswer.asShownAtFirst) << "the dialog does not offer the picture as shown first";
    EXPECT_EQ(entries(dir), std::set<std::string>{"picture.png"}) << "the suffix was not added, or more was written";
    const Picture file = readPng(dir + "/picture.png");
    ASSERT_EQ(file.width, screen.width);
    ASSERT_EQ(file.height, screen.height);
    EXPECT_TRUE(file == screen) << "the file's pixels are not the screen's";
    unlink((dir + "/picture.png").c_str());
    rmdir(dir.c_str());
}

SCENARIO(SavePicture, AnotherSizeDrawsTheSameSceneAtThatSize)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    const Picture screen = shownPicture();
    // Twice the size each way: the same scene through the same eye, so every
    // pixel on the screen matches the four it covers in the file, apart from
    // the edges of rods and strips, which the larger picture draws finer.
    const int w = 2 * screen.width, h = 2 * screen.height;
    SizeAnswer twice;
    twice.otherSize = true;
    twice.width = w;
    twice.height = h;
    EXPECT_TRUE(savePicture(twice, (dir + "/big.png").c_str()).empty());
    const Picture big = readPng(dir + "/big.png");
    ASSERT_EQ(big.width, w);
    ASSERT_EQ(big.height, h);
    long same = 0, finer = 0, pixels = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            ++pixels;
            const char k = kindOf(pixelAt(screen, x, y));
            int agree = 0;
            bool uniform = true;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char *b = pixelAt(big, 2 * x + dx, 2 * y + dy);
                    agree += kindOf(b) == k;
                    uniform = uniform && std::memcmp(b, pixelAt(big, 2 * x, 2 * y), 3) == 0;
                }
            same += agree >= 2;
            finer += !uniform;
        }
    EXPECT_GT(same, pixels * 95 / 100) << "the larger picture is not of the same scene";
    // Not the small picture enlarged: many blocks of four are not one colour.
    EXPECT_GT(finer, pixels / 20);
    // The dialog offers the size chosen last the next time.
    SizeAnswer cancel;
    cancel.ok = false;
    savePicture(cancel, nullptr);
    EXPECT_FALSE(sizeAnswer.asShownAtFirst);
    EXPECT_EQ(sizeAnswer.widthAtFirst, w);
    EXPECT_EQ(sizeAnswer.heightAtFirst, h);
    unlink((dir + "/big.png").c_str());
    rmdir(dir.c_str());
}

SCENARIO(SavePicture, TheLargestSizeIsFourK)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    SizeAnswer largest;
    largest.otherSize = true;
    largest.width = 9999; // the spin buttons stop at the largest picture
    largest.height = 9999;
    EXPECT_TRUE(savePicture(largest, (dir + "/4k.png").c_str()).empty());
    const Picture file = readPng(dir + "/4k.png");
    EXPECT_EQ(file.width, 3840);
    EXPECT_EQ(file.height, 2160);
    long lattice = 0;
    for (std::size_t i = 0; i < file.rgb.size(); i += 3) lattice += kindOf(&file.rgb[i]) == 'o';
    EXPECT_GT(lattice, long(file.rgb.size() / 3 / 50)) << "no lattice in the large picture";
    // And the window is drawn as before.
    EXPECT_EQ(shownPicture().width, ui::pictureWidth());
    unlink((dir + "/4k.png").c_str());
    rmdir(dir.c_str());
}

SCENARIO(SavePicture, CancellingEitherDialogWritesNothing)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    SizeAnswer cancel;
    cancel.ok = false;
    const std::size_t dialogs = fileDialogs();
    EXPECT_TRUE(savePicture(cancel, (dir + "/no.png").c_str()).empty());
    EXPECT_EQ(fileDialogs(), dialogs) << "a file dialog came after Cancel";
    EXPECT_TRUE(savePicture(SizeAnswer{}, nullptr).empty()) << "cancelling the file dialog said something";
    EXPECT_EQ(fileDialogs(), dialogs + 1);
    EXPECT_TRUE(entries(dir).empty());
    rmdir(dir.c_str());
}

namespace {

struct Failure {
    const char *name;
    const char *file;       // inside the test's folder
    bool fileSizeLimit;     // writes beyond 4 KiB fail, as on a full disk
    const char *reason;     // the system's words in the message
};

} // namespace

SCENARIO(SavePicture, AFailedWriteLeavesNothingBehindAndSaysWhichFileAndWhy)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/plain-file") << "a file, not a folder";
    std::ofstream(dir + "/kept.png") << "an older file";
    const Failure failures[] = {
        {"no such folder", "missing/picture.png", false, "No such file or directory"},
        {"a file as the folder", "plain-file/picture.png", false, "Not a directory"},
        {"a full disk", "picture.png", true, "File too large"},
        {"a full disk over an older file", "kept.png", true, "File too large"},
    };
    const std::set<std::string> before = entries(dir);
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        const std::string path = dir + "/" + f.file;
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        void (*oldSignal)(int) = SIG_DFL;
        if (f.fileSizeLimit) {
            oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit tight = old;
            tight.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        }
        const std::vector<std::string> said = savePicture(SizeAnswer{}, path.c_str());
        if (f.fileSizeLimit) {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        }
        ASSERT_EQ(said.size(), 1u) << "no message, or more than one";
        EXPECT_NE(said[0].find("\"" + path + "\""), std::string::npos) << "the message does not name the file: "
                                                                        << said[0];
        EXPECT_NE(said[0].find(f.reason), std::string::npos) << "the message does not say why: " << said[0];
        EXPECT_EQ(entries(dir), before) << "something was left behind";
    }
    std::ifstream kept(dir + "/kept.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an older file");
    // The program goes on, and a good write works after the failures.
    EXPECT_TRUE(savePicture(SizeAnswer{}, (dir + "/good.png").c_str()).empty());
    EXPECT_EQ(readPng(dir + "/good.png").width, ui::pictureWidth());
    for (const std::string &n : entries(dir)) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
}

SCENARIO(SavePicture, TheDiagramAloneOrBesideThePicture)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    // A moving lattice, so the diagram has tilted world lines and the
    // picture a scene of its own.
    view.speed = 0.6;
    view.localTime = 30.0;
    viewTurn(&view, 15.0, -5.0);
    RequestPaint();
    quiet();
    const Picture screen = shownPicture();
    const int w = 400, h = 300;
    struct Case {
        const char *name, *file;
        unsigned shows;
    } cases[] = {
        {"picture", "picture.png", IDC_PIC_SHOWS_PICTURE},
        {"diagram", "diagram.png", IDC_PIC_SHOWS_DIAGRAM},
        {"both", "both.png", IDC_PIC_SHOWS_BOTH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SizeAnswer a;
        a.otherSize = true;
        a.width = w;
        a.height = h;
        a.shows = c.shows;
        const std::vector<std::string> said = savePicture(a, (dir + "/" + c.file).c_str());
        EXPECT_TRUE(said.empty()) << said.front();
    }
    const Picture picture = readPng(dir + "/picture.png"), diagram = readPng(dir + "/diagram.png"),
                  both = readPng(dir + "/both.png");
    ASSERT_EQ(picture.width, w);
    EXPECT_TRUE(diagram == diagramOf(app.screen.shown, w, h)) << "the file is not the diagram of the record shown";
    EXPECT_FALSE(diagram == picture);
    // Both: the picture on the left, as saved alone, and the diagram of the
    // same height on the right, about 1.2 times as wide as high.
    ASSERT_EQ(both.height, h);
    const int right = both.width - w;
    EXPECT_NEAR(right, 1.2 * h, 1.0) << "the image is " << both.width << " wide";
    ASSERT_GT(right, 0);
    EXPECT_TRUE(columns(both, 0, w) == picture) << "the left part is not the picture saved alone";
    EXPECT_TRUE(columns(both, w, right) == diagramOf(app.screen.shown, right, h)) << "the right part is not the diagram";
    // The dialog offers what was chosen last, and Copy Picture copies it:
    // the window's picture with the diagram beside it.
    SizeAnswer cancel;
    cancel.ok = false;
    savePicture(cancel, nullptr);
    EXPECT_EQ(sizeAnswer.showsAtFirst, unsigned(IDC_PIC_SHOWS_BOTH));
    command(IDM_COPY_PICTURE);
    Picture copied;
    ASSERT_TRUE(clipboardPicture(&copied));
    ASSERT_EQ(copied.height, screen.height);
    const int copiedRight = copied.width - screen.width;
    EXPECT_NEAR(copiedRight, 1.2 * screen.height, 1.0);
    ASSERT_GT(copiedRight, 0);
    EXPECT_TRUE(columns(copied, 0, screen.width) == screen) << "the copy's left part is not the screen's picture";
    EXPECT_TRUE(columns(copied, screen.width, copiedRight) == diagramOf(app.screen.shown, copiedRight, screen.height));
    for (const std::string &n : entries(dir)) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
}

SCENARIO(CopyPicture, PutsTheVeryPixelsOfTheScreenOnTheClipboard)
{
    viewTurn(&view, -35.0, 15.0);
    RequestPaint();
    quiet();
    const Picture screen = shownPicture();
    command(IDM_COPY_PICTURE);
    Picture copied;
    ASSERT_TRUE(clipboardPicture(&copied));
    EXPECT_EQ(copied.width, screen.width);
    EXPECT_EQ(copied.height, screen.height);
    EXPECT_TRUE(copied.rgb == screen.rgb) << "the clipboard's pixels are not the screen's";
}

SCENARIO(CopyPicture, SaysSoInTheTitleForAMomentAndNothingElseChanges)
{
    settle();
    const std::string title = "Quarvel - SR";
    ASSERT_EQ(ui::test::title(), title);
    command(IDM_COPY_PICTURE);
    EXPECT_EQ(ui::test::title(), title + " \u2014 Picture copied");
    passTimerTime(1000);
    EXPECT_EQ(ui::test::title(), title + " \u2014 Picture copied") << "the notice went too soon";
    // It is a moment, not for good: the title comes back by itself.
    passTimerTime(1100);
    EXPECT_EQ(ui::test::title(), title) << "the title stays";
}

SCENARIO(SavePicture, WritesNothingUnlessAsked)
{
    // A session of looking around, dialogs and options writes no file into
    // the folder the program runs in, nor into the one it was started from.
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::set<std::string> here = entries(cwd);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    command(IDM_FOG);
    command(IDM_RESET_VIEW);
    command(IDM_RESET_TIME);
    openDialog(IDM_ROTATE);
    command(IDM_COPY_PICTURE);
    settle();
    EXPECT_TRUE(entries(dir).empty());
    EXPECT_EQ(entries(cwd), here);
    ASSERT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
}
