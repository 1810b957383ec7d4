// Pictures off screen, picture files, the clipboard and the file dialog: a
// picture drawn off screen is the window's scene, a file is complete or not
// there at all, and the dialog gives back what was chosen.
#include "ws_fixture.h"

#include "ws_testinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>

#include <GL/gl.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace fx;

namespace {

class PictureTest : public WsTest {
protected:
    void SetUp() override
    {
        WsTest::SetUp();
        if (HasFatalFailure()) return;
        const int attribs[] = {PGL_DOUBLEBUFFER, PGL_RGBA, PGL_None};
        hgc = glbCreateContext(hab, glbChooseConfig(hab, attribs), nullptr, true);
        ASSERT_NE(hgc, nullptr);
        ASSERT_TRUE(glbMakeCurrent(hab, hgc, client));
        width = int(clientWindow()->width() * clientWindow()->devicePixelRatio());
        height = int(clientWindow()->height() * clientWindow()->devicePixelRatio());
        ASSERT_GT(width, 16);
        ASSERT_GT(height, 16);
    }
    HGC hgc = nullptr;
    int width = 0, height = 0;
};

// Two triangles through each other with smooth colours and a depth test:
// shading, depth and edges all decide pixels.
void drawScene(int w, int h)
{
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex3f(-0.9f, -0.8f, -0.5f);
    glColor3f(0, 1, 0);
    glVertex3f(0.8f, -0.7f, 0.5f);
    glColor3f(0, 0, 1);
    glVertex3f(0.1f, 0.9f, 0.0f);
    glColor3f(1, 1, 0);
    glVertex3f(-0.7f, 0.6f, 0.6f);
    glColor3f(0, 1, 1);
    glVertex3f(0.9f, 0.2f, -0.6f);
    glColor3f(1, 0, 1);
    glVertex3f(-0.2f, -0.9f, 0.1f);
    glEnd();
    glDisable(GL_DEPTH_TEST);
}

// The back buffer of the window, rows from the top, red, green, blue.
std::vector<unsigned char> readWindow(int w, int h)
{
    std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4), rgb(std::size_t(w) * std::size_t(h) * 3);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(c)] =
                    rgba[(std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)];
    return rgb;
}

std::vector<unsigned char> drawOffscreen(HAB hab, HWND client, int w, int h)
{
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3);
    HOFFSCREEN off = glbCreateOffscreen(hab, client, w, h);
    EXPECT_NE(off, nullptr);
    if (!off) return {};
    drawScene(w, h);
    EXPECT_TRUE(glbReadOffscreen(hab, off, rgb.data()));
    EXPECT_TRUE(glbDestroyOffscreen(hab, off));
    return rgb;
}

// A picture of its own: a diagonal gradient in red and green, noise in blue
// (so that it does not compress to nothing).
std::vector<unsigned char> pattern(int w, int h)
{
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3);
    std::uint32_t noise = 2463534242u; // xorshift32
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<unsigned char>(noise >> 24);
        }
    return rgb;
}

std::vector<unsigned char> rgbOf(const QImage &image)
{
    const QImage i = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb(std::size_t(i.width()) * std::size_t(i.height()) * 3);
    for (int y = 0; y < i.height(); ++y)
        std::memcpy(&rgb[std::size_t(y) * std::size_t(i.width()) * 3], i.constScanLine(y), std::size_t(i.width()) * 3);
    return rgb;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST_F(PictureTest, APictureOffScreenIsTheWindowsSceneBarTheEdges)
{
    drawScene(width, height);
    const std::vector<unsigned char> onScreen = readWindow(width, height);
    const std::vector<unsigned char> offScreen = drawOffscreen(hab, client, width, height);
    ASSERT_EQ(offScreen.size(), onScreen.size());
    // Pixels on the very edge of a triangle may fall either way.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < onScreen.size(); i += 3)
        differ += std::memcmp(&onScreen[i], &offScreen[i], 3) != 0;
    EXPECT_LT(differ, onScreen.size() / 3 / 200);
    // The scene is really there: the clear colour and the triangles' colours.
    std::size_t background = 0;
    for (std::size_t i = 0; i < onScreen.size(); i += 3)
        background += std::abs(onScreen[i] - 26) < 2 && std::abs(onScreen[i + 1] - 51) < 2 &&
                      std::abs(onScreen[i + 2] - 77) < 2;
    EXPECT_GT(background, onScreen.size() / 3 / 10);
    EXPECT_LT(background, onScreen.size() / 3 * 9 / 10);
}

TEST_F(PictureTest, AfterThePictureOffScreenDrawingGoesToTheWindowAgain)
{
    drawOffscreen(hab, client, 64, 48);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> window = readWindow(width, height);
    const std::size_t middle = (std::size_t(height / 2) * std::size_t(width) + std::size_t(width / 2)) * 3;
    EXPECT_EQ(window[middle], 0);
    EXPECT_EQ(window[middle + 1], 255);
    EXPECT_EQ(window[middle + 2], 0);
}

TEST_F(PictureTest, PicturesLargerThanTheWindowAreDrawnAtTheirOwnSize)
{
    // 4K: the same scene, scaled, not a scaled-up window picture: at the
    // corresponding points of both the colours agree.
    const std::vector<unsigned char> big = drawOffscreen(hab, client, 3840, 2160);
    const std::vector<unsigned char> small = drawOffscreen(hab, client, 384, 216);
    ASSERT_EQ(big.size(), std::size_t(3840) * 2160 * 3);
    ASSERT_EQ(small.size(), std::size_t(384) * 216 * 3);
    int agree = 0, looked = 0;
    for (int y = 5; y < 216; y += 10)
        for (int x = 5; x < 384; x += 10) {
            const unsigned char *s = &small[(std::size_t(y) * 384 + std::size_t(x)) * 3];
            const unsigned char *b = &big[(std::size_t(y * 10 + 5) * 3840 + std::size_t(x * 10 + 5)) * 3];
            ++looked;
            agree += std::abs(s[0] - b[0]) < 8 && std::abs(s[1] - b[1]) < 8 && std::abs(s[2] - b[2]) < 8;
        }
    EXPECT_GT(agree, looked * 95 / 100);
}

TEST_F(PictureTest, NoPictureOffScreenWhereNoneCanBeMade)
{
    EXPECT_EQ(glbCreateOffscreen(hab, client, 0, 10), nullptr);
    EXPECT_EQ(glbCreateOffscreen(hab, client, 10, -1), nullptr);
    EXPECT_EQ(glbCreateOffscreen(hab, client, 1 << 20, 8), nullptr);
    EXPECT_EQ(glbCreateOffscreen(hab, frame, 10, 10), nullptr) << "a frame has no context";
    EXPECT_FALSE(glbReadOffscreen(hab, nullptr, nullptr));
    EXPECT_FALSE(glbDestroyOffscreen(hab, nullptr));
}

// ---- Picture files --------------------------------------------------------

TEST(PictureFile, IsWrittenCompleteAsPng)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("picture.png");
    const std::vector<unsigned char> rgb = pattern(37, 23); // odd widths: rows are not padded
    char reason[256] = "untouched";
    ASSERT_TRUE(wsSavePicture(path.toUtf8().constData(), 37, 23, rgb.data(), reason, sizeof reason)) << reason;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage back(path, "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.width(), 37);
    EXPECT_EQ(back.height(), 23);
    EXPECT_TRUE(rgbOf(back) == rgb);
    EXPECT_EQ(entries(dir.path()), QStringList{"picture.png"}) << "something else was left beside it";
}

TEST(PictureFile, ReplacesAnOldFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("old.png");
    const std::vector<unsigned char> first = pattern(20, 10), second = pattern(11, 30);
    ASSERT_TRUE(wsSavePicture(path.toUtf8().constData(), 20, 10, first.data(), nullptr, 0));
    ASSERT_TRUE(wsSavePicture(path.toUtf8().constData(), 11, 30, second.data(), nullptr, 0));
    EXPECT_TRUE(rgbOf(QImage(path, "PNG")) == second);
    EXPECT_EQ(entries(dir.path()), QStringList{"old.png"});
}

namespace {

struct BadTarget {
    const char *name;
    const char *path;      // inside the test's folder
    const char *reasonHas; // in the reason given
};
void PrintTo(const BadTarget &b, std::ostream *os) { *os << b.name; }

class PictureFileFailure : public ::testing::TestWithParam<BadTarget> {};

} // namespace

TEST_P(PictureFileFailure, LeavesNothingBehindAndSaysWhy)
{
    const BadTarget &b = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile plain(dir.filePath("plain-file"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("not a folder");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder"));
    {
        QFile keep(dir.filePath("a-folder/keep.txt"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    }
    const QStringList before = entries(dir.path()), beforeInside = entries(dir.filePath("a-folder"));
    const std::vector<unsigned char> rgb = pattern(16, 16);
    char reason[256] = "";
    const QString target = *b.path ? dir.filePath(b.path) : QString();
    EXPECT_FALSE(wsSavePicture(target.toUtf8().constData(), 16, 16, rgb.data(), reason, sizeof reason));
    EXPECT_NE(std::string(reason).find(b.reasonHas), std::string::npos) << "reason: " << reason;
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(entries(dir.filePath("a-folder")), beforeInside);
    QFile plain(dir.filePath("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("not a folder"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFileFailure,
                         ::testing::Values(BadTarget{"NoSuchFolder", "missing/picture.png", "No such file"},
                                           BadTarget{"FolderIsAFile", "plain-file/picture.png", "Not a directory"},
                                           BadTarget{"TargetIsAFolder", "a-folder", "directory"},
                                           BadTarget{"NoName", "", "no file name"}),
                         [](const ::testing::TestParamInfo<BadTarget> &i) { return std::string(i.param.name); });

TEST(PictureFile, AFullDiskLeavesNothingBehindAndTheOldFileAsItWas)
{
    // A file size limit stands in for a full disk: writes beyond it fail.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("picture.png");
    const std::vector<unsigned char> small = pattern(4, 4), big = pattern(400, 300);
    ASSERT_TRUE(wsSavePicture(path.toUtf8().constData(), 4, 4, small.data(), nullptr, 0));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    char reason[256] = "";
    const bool saved = wsSavePicture(path.toUtf8().constData(), 400, 300, big.data(), reason, sizeof reason);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved) << QFileInfo(path).size();
    EXPECT_NE(std::string(reason).find("too large"), std::string::npos) << "reason: " << reason;
    EXPECT_EQ(entries(dir.path()), QStringList{"picture.png"});
    EXPECT_TRUE(rgbOf(QImage(path, "PNG")) == small) << "the old file was touched";
}

// ---- Clipboard ------------------------------------------------------------

TEST_F(PictureTest, ACopiedPictureIsOnTheClipboard)
{
    const std::vector<unsigned char> rgb = pattern(33, 17);
    ASSERT_TRUE(wsCopyPicture(33, 17, rgb.data()));
    int w = 0, h = 0;
    std::vector<unsigned char> back;
    ASSERT_TRUE(wsTestClipboardPicture(&w, &h, &back));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 17);
    EXPECT_TRUE(back == rgb);
}

// ---- File dialog ----------------------------------------------------------

namespace {

FILEDLG saveDialog(const QString &start)
{
    FILEDLG f{};
    f.cbSize = sizeof f;
    f.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    f.pszTitle = "Save Something";
    f.pszIType = "PNG picture (*.png)";
    f.pszDefaultSuffix = "png";
    const QByteArray s = start.toUtf8();
    std::memcpy(f.szFullFile, s.constData(), std::size_t(s.size()));
    return f;
}

} // namespace

TEST_F(WsTest, TheFileDialogGivesBackTheFileChosenWithItsSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FILEDLG f = saveDialog(dir.filePath("suggested.png"));
    const unsigned shown = wsTestFileDlgCount();
    wsTestSetFileDlgAnswer(dir.filePath("chosen").toUtf8().constData());
    // Posted messages keep being handled while the dialog is up.
    ASSERT_TRUE(wsPostMsg(client, MSG_TEST, 7, 0));
    ASSERT_TRUE(wsFileDlg(HWND_DESKTOP, client, &f));
    EXPECT_EQ(wsTestFileDlgCount(), shown + 1);
    EXPECT_EQ(f.lReturn, DID_OK);
    EXPECT_EQ(std::string(f.szFullFile), dir.filePath("chosen.png").toStdString());
    EXPECT_EQ(countOf(clientLog(), MSG_TEST), 1u);
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << "the dialog itself wrote something";
}

TEST_F(WsTest, ACancelledFileDialogGivesBackNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString start = dir.filePath("suggested.png");
    FILEDLG f = saveDialog(start);
    wsTestSetFileDlgAnswer(nullptr);
    ASSERT_TRUE(wsFileDlg(HWND_DESKTOP, client, &f));
    EXPECT_EQ(f.lReturn, DID_CANCEL);
    EXPECT_EQ(std::string(f.szFullFile), start.toStdString());
}
