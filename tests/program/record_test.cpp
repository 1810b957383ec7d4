// Recording a video in the real program: the Record Video dialog and the
// file dialog answered as a user would, the clip decoded with FFmpeg's own
// decoders and compared with a still of the same settings drawn off screen,
// the window's picture untouched by the recording, Cancel half-way and
// failing writes leaving nothing behind.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "clip_reader.h"
#include "diagram.h"
#include "media.h"
#include "offscreen.h"
#include "record.h"
#include "tarv.h"
#include "ui_test.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace scenario;
using namespace view_support;

namespace {

void removeFolder(const std::string &dir)
{
    for (const std::string &n : entries(dir)) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
}

// How the Record Video dialog is answered, from inside its modal loop.
struct Answer {
    int pictures = 5;
    int byTime = 0;          // > 0: the length in local time instead of pictures
    int width = 160, height = 120;
    bool webm = false;
    unsigned shows = 0;      // the button of what it shows to click, 0: as offered
    bool shown = false;      // the dialog came up
    int rateAtFirst = 0;     // pictures per second it offered
};
Answer answer;

// The Record Video dialog answered as `answer` says; on OK the file dialog
// that follows is answered with `file`.
void answerDialog(ui::Dialog &dlg, const std::string &file)
{
    answer.shown = dlg.id() == DLG_RECORD_VIDEO;
    if (!answer.shown) return;
    answer.rateAtFirst = dlg.value(IDC_RV_RATE);
    // Typing the numbers chooses a length in pictures and another size.
    ui::test::setValue(dlg, IDC_RV_PICTURES, answer.pictures);
    if (answer.byTime > 0) {
        ui::test::click(dlg, IDC_RV_BY_TIME);
        ui::test::setValue(dlg, IDC_RV_TIME, answer.byTime);
    }
    ui::test::setValue(dlg, IDC_RV_WIDTH, answer.width);
    ui::test::setValue(dlg, IDC_RV_HEIGHT, answer.height);
    ui::test::click(dlg, answer.webm ? IDC_RV_WEBM : IDC_RV_MP4);
    if (answer.shows) ui::test::click(dlg, answer.shows);
    ui::test::answerFileDialog(file);
    ui::test::click(dlg, IDC_RV_OK);
}

// The texts of the message boxes shown since the last clearBoxes(), each
// an error box.
std::vector<std::string> boxTexts()
{
    std::vector<std::string> texts;
    for (const ui::test::BoxShown &b : ui::test::boxes()) {
        EXPECT_EQ(b.kind, ui::Box::Error) << b.text;
        texts.push_back(b.text);
    }
    return texts;
}
std::vector<std::string> boxes;

// The recording's chunks, one a tick of its timer, until it ended (it
// writes through the encoders, on the machine's time); bounded.
void recordUntilDone(const ui::Dialog *dlg)
{
    for (int i = 0; i < 200000 && RecordVideoProgress(dlg, nullptr, nullptr); ++i) passTimerTime(10);
    EXPECT_FALSE(RecordVideoProgress(dlg, nullptr, nullptr)) << "the recording did not end";
}

// Record Video... as a user, answered by `a` and the file `file`; the
// messages come back in `boxes`. Returns the progress dialog (null when
// none came up). With `wait`, moves the clock on until the recording ended.
ui::Dialog *record(const Answer &a, const std::string &file, bool wait = true)
{
    answer = a;
    ui::test::clearBoxes();
    ui::test::answerNextDialog([file](ui::Dialog &d) { answerDialog(d, file); });
    choose(IDM_RECORD_VIDEO);
    // The dialogs, then the progress dialog comes (or a message instead).
    ui::Dialog *dlg = ui::test::dialog(DLG_RECORD_PROGRESS);
    if (wait && dlg) recordUntilDone(dlg);
    if (wait) quiet();
    boxes = boxTexts();
    EXPECT_TRUE(answer.shown) << "Record Video... showed no dialog";
    return dlg;
}

// A still of `settings` at width x height, drawn off screen as the window's
// scene; the window's size and settings are put back.
std::vector<unsigned char> still(viewSettings settings, int width, int height)
{
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    ui::makeCurrent();
    {
        ui::Offscreen off(width, height);
        EXPECT_TRUE(off.ready());
        if (!off.ready()) return rgb;
        pictureResize(width, height);
        picturePaint(&settings);
        EXPECT_TRUE(off.read(rgba.data()));
    }
    pictureResize(ui::pictureWidth(), ui::pictureHeight());
    pictureApply(&view);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

// The spacetime diagram of `settings` as its own rasteriser draws it, RGB.
std::vector<unsigned char> diagramRgb(const viewSettings &settings, int width, int height)
{
    const std::vector<std::uint8_t> rgba = diagramRaster(diagramLayout(diagramCompute(settings)), width, height);
    std::vector<unsigned char> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
    return rgb;
}

// A scene that changes from one picture to the next: the lattice moving
// past at 0.6 c, seen from a turned view.
void movingScene()
{
    // The hue shift's colours, rods white where out of band, whose 4:2:0
    // chroma loss the tolerance below was measured on.
    view.effects = TARV_DEFAULT_EFFECTS;
    view.speed = 0.6;
    view.localTime = -20.0;
    viewTurn(&view, 25.0, -8.0);
    RequestPaint();
    quiet();
}

// Codec tolerance: mean absolute difference per channel, levels of 255.
constexpr double tolerance = 4.0;

} // namespace

SCENARIO(RecordVideo, ClipsHoldThePicturesAskedForAndStartWithTheStill)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    movingScene();
    const Picture screenBefore = shownPicture();
    const viewSettings before = view;
    const std::vector<unsigned char> first = still(view, 160, 120);
    viewSettings later = view;
    later.localTime += 12.0;
    const std::vector<unsigned char> other = still(later, 160, 120);
    // The comparison tells pictures of this scene apart.
    ASSERT_GT(meanAbsoluteDifference(first, other), 3 * tolerance);
    struct Case {
        const char *name;
        bool webm;
        const char *typed, *file, *codec;
    } cases[] = {
        {"MP4", false, "clip", "clip.mp4", "h264"},
        {"WebM", true, "clip", "clip.webm", "vp9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        a.webm = c.webm;
        record(a, dir + "/" + c.typed);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(answer.rateAtFirst, 10) << "not the animation's rate at first";
        ASSERT_TRUE(entries(dir).count(c.file)) << "the suffix was not added from the format";
        const Clip clip = readClip(dir + "/" + c.file);
        EXPECT_EQ(clip.error, "");
        EXPECT_EQ(clip.codec, c.codec);
        EXPECT_EQ(clip.pictures, 5);
        EXPECT_EQ(clip.width, 160);
        EXPECT_EQ(clip.height, 120);
        EXPECT_NEAR(clip.fps, 10.0, 1e-6);
        EXPECT_LT(meanAbsoluteDifference(clip.firstRgb, first), tolerance);
    }
    EXPECT_EQ(entries(dir), (std::set<std::string>{"clip.mp4", "clip.webm"})) << "more was written";
    // The program's own settings and picture are as they were.
    EXPECT_EQ(view.localTime, before.localTime);
    EXPECT_TRUE(shownPicture() == screenBefore) << "the recording changed the window's picture";
    RequestPaint();
    EXPECT_TRUE(shownPicture() == screenBefore) << "the window's next picture is not drawn as before";
    removeFolder(dir);
}

SCENARIO(RecordVideo, BothSideBySideInEveryPicture)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    movingScene();
    const int w = 320, h = 240, diagramWidth = 288; // 1.2 times the height, beside the picture
    const std::vector<unsigned char> picture = still(view, w, h);
    const std::vector<unsigned char> diagram = diagramRgb(view, diagramWidth, h);
    // The comparison tells the two parts apart, and the diagram of this
    // moment from that of a later one.
    const std::vector<unsigned char> pictureAtDiagramWidth = still(view, diagramWidth, h);
    ASSERT_GT(meanAbsoluteDifference(pictureAtDiagramWidth, diagram), 3 * tolerance);
    viewSettings later = view;
    later.localTime += 12.0;
    ASSERT_GT(meanAbsoluteDifference(diagramRgb(later, diagramWidth, h), diagram), 2 * tolerance);
    Answer a;
    a.width = w;
    a.height = h;
    a.shows = IDC_RV_SHOWS_BOTH;
    record(a, dir + "/both.mp4");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const Clip clip = readClip(dir + "/both.mp4");
    EXPECT_EQ(clip.error, "");
    EXPECT_EQ(clip.pictures, 5);
    ASSERT_EQ(clip.width, w + diagramWidth);
    ASSERT_EQ(clip.height, h);
    std::vector<unsigned char> left, right;
    for (int y = 0; y < h; ++y) {
        const auto row = clip.firstRgb.begin() + std::ptrdiff_t(y) * clip.width * 3;
        left.insert(left.end(), row, row + w * 3);
        right.insert(right.end(), row + w * 3, row + clip.width * 3);
    }
    EXPECT_LT(meanAbsoluteDifference(left, picture), tolerance) << "the left part is not the picture";
    EXPECT_LT(meanAbsoluteDifference(right, diagram), tolerance) << "the right part is not the diagram";
    removeFolder(dir);
}

// A clip moves the time on by the clock's rate per picture, as the window's
// clock does: 4 units of local time at half a unit a tick are 8 pictures,
// the second one drawn half a unit after the first.
SCENARIO(RecordVideo, ALengthInTimeIsTicksOfTheClocksRate)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    movingScene();
    view.timeRate = 0.5;
    Answer a;
    a.byTime = 4;
    record(a, dir + "/rate");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const Clip clip = readClip(dir + "/rate.mp4");
    EXPECT_EQ(clip.error, "");
    EXPECT_EQ(clip.pictures, 8);
    EXPECT_LT(meanAbsoluteDifference(clip.firstRgb, still(view, 160, 120)), tolerance);
    removeFolder(dir);
}

SCENARIO(RecordVideo, AnOddSizeForMp4IsRoundedDownToEven)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    Answer a;
    a.pictures = 2;
    a.width = 161;
    a.height = 121;
    record(a, dir + "/odd.mp4");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const Clip clip = readClip(dir + "/odd.mp4");
    EXPECT_EQ(clip.error, "");
    EXPECT_EQ(clip.width, 160);
    EXPECT_EQ(clip.height, 120);
    EXPECT_EQ(clip.pictures, 2);
    removeFolder(dir);
}

SCENARIO(RecordVideo, CancelHalfWayLeavesNoFileAndTheWindowWorks)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    Answer a;
    a.pictures = 2000;
    ui::Dialog *dlg = record(a, dir + "/long.mp4", false);
    ASSERT_NE(dlg, nullptr);
    int done = 0, total = 0;
    for (int i = 0; i < 100000 && RecordVideoProgress(dlg, &done, &total) && done < 12; ++i) passTimerTime(10);
    ASSERT_TRUE(RecordVideoProgress(dlg, &done, &total)) << "the recording ended by itself";
    EXPECT_GE(done, 12);
    EXPECT_EQ(total, 2000);
    EXPECT_LT(done, total);
    // The window is drawn meanwhile: the recording gives way to it.
    const unsigned paintsBefore = paints();
    RequestPaint();
    settle();
    EXPECT_GT(paints(), paintsBefore);
    EXPECT_TRUE(RecordVideoProgress(dlg, &done, &total)) << "the recording stopped by itself";
    click(dlg, IDC_RP_CANCEL);
    EXPECT_FALSE(RecordVideoProgress(dlg, nullptr, nullptr));
    EXPECT_FALSE(isOpen(dlg)) << "the progress dialog stays";
    quiet();
    EXPECT_TRUE(ui::test::boxes().empty()) << ui::test::boxes().front().text;
    EXPECT_TRUE(entries(dir).empty()) << "something was left behind: " << *entries(dir).begin();
    rmdir(dir.c_str());
}

SCENARIO(RecordVideo, AFailedWriteSaysWhichFileAndWhyAndLeavesNothing)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/plain-file") << "a file, not a folder";
    struct Failure {
        const char *name, *file;
        bool webm, fileSizeLimit;
        const char *reason;
    } failures[] = {
        {"no such folder", "missing/clip.mp4", false, false, "No such file or directory"},
        {"a file as the folder", "plain-file/clip.webm", true, false, "Not a directory"},
        {"a full disk", "clip.mp4", false, true, "File too large"},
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
        Answer a;
        a.webm = f.webm;
        a.pictures = 20;
        a.width = 320;
        a.height = 240;
        record(a, path);
        if (f.fileSizeLimit) {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        }
        ASSERT_EQ(boxes.size(), 1u) << "no message, or more than one";
        EXPECT_NE(boxes[0].find("\"" + path + "\""), std::string::npos) << "the message does not name the file: "
                                                                         << boxes[0];
        EXPECT_NE(boxes[0].find(f.reason), std::string::npos) << "the message does not say why: " << boxes[0];
        EXPECT_EQ(entries(dir), before) << "something was left behind";
    }
    removeFolder(dir);
}

namespace {

// The clip as the pictures read back one at a time would make it: each
// picture drawn off screen and read at once, the diagram beside it or
// alone, handed to a writer of the same format, size and rate, the time
// moved on by the clock's rate after each.
void synchronousClip(viewSettings settings, offscreen::Shows shows, int width, int height, int pictures,
                     const std::string &path)
{
    const int diagramWidth = shows == offscreen::Shows::Both ? offscreen::diagramBesideWidth(height) : width;
    const int frameWidth = offscreen::imageWidth(shows, width, height);
    VideoWriter writer;
    ASSERT_TRUE(writer.open(path, frameWidth, height, 10.0)) << writer.error();
    std::vector<unsigned char> picture(std::size_t(width) * std::size_t(height) * 4);
    std::vector<unsigned char> frame(std::size_t(frameWidth) * std::size_t(height) * 4);
    ui::makeCurrent();
    {
        ui::Offscreen off(width, height);
        ASSERT_TRUE(off.ready());
        pictureResize(width, height);
        for (int k = 0; k < pictures; ++k) {
            picturePaint(&settings);
            ASSERT_TRUE(off.read(picture.data()));
            const std::vector<std::uint8_t> diagram =
                diagramRaster(diagramLayout(diagramCompute(settings)), diagramWidth, height);
            if (shows == offscreen::Shows::Picture) frame = picture;
            else if (shows == offscreen::Shows::Diagram) frame = diagram;
            else offscreen::placeSideBySide(picture.data(), width, diagram.data(), diagramWidth, height, frame.data());
            ASSERT_TRUE(writer.addPicture(frame.data())) << writer.error();
            settings.localTime += settings.timeRate;
        }
    }
    pictureResize(ui::pictureWidth(), ui::pictureHeight());
    pictureApply(&view);
    ASSERT_TRUE(writer.finish()) << writer.error();
}

} // namespace

// The recording reads each picture back while it draws the next; its clip
// decodes to the very pictures of one read back picture by picture, for
// the picture, the diagram and both side by side.
SCENARIO(RecordVideo, ThePicturesReadBackWhileDrawingAreTheOnesDrawn)
{
    const std::string dir = makeFolder();
    ASSERT_FALSE(dir.empty());
    movingScene();
    view.timeRate = 2.0; // pictures that differ from one to the next
    struct Case {
        const char *name;
        unsigned button;
        offscreen::Shows shows;
    } cases[] = {
        {"picture", IDC_RV_SHOWS_PICTURE, offscreen::Shows::Picture},
        {"diagram", IDC_RV_SHOWS_DIAGRAM, offscreen::Shows::Diagram},
        {"both", IDC_RV_SHOWS_BOTH, offscreen::Shows::Both},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        a.pictures = 6;
        a.shows = c.button;
        const std::string recorded = dir + "/" + c.name + ".mp4", reference = dir + "/" + c.name + "-one-by-one.mp4";
        record(a, recorded);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        synchronousClip(view, c.shows, a.width, a.height, a.pictures, reference);
        const Clip got = readClip(recorded, true), expected = readClip(reference, true);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(expected.error, "");
        ASSERT_EQ(got.pictures, 6);
        ASSERT_EQ(expected.pictures, 6);
        ASSERT_EQ(got.everyRgb.size(), expected.everyRgb.size());
        // The comparison tells the pictures apart.
        EXPECT_GT(meanAbsoluteDifference(expected.everyRgb[0], expected.everyRgb[5]), tolerance);
        for (std::size_t k = 0; k < got.everyRgb.size(); ++k)
            EXPECT_TRUE(got.everyRgb[k] == expected.everyRgb[k]) << "picture " << k << " differs by "
                                                                 << meanAbsoluteDifference(got.everyRgb[k], expected.everyRgb[k]);
    }
    removeFolder(dir);
}
