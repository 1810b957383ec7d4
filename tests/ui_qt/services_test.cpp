// The desktop's services: message boxes as plain text, Qt's real file
// dialog answered as a user would, the clipboard, timers, settings, data
// files, and a start without a display.
#include "fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace fx;
using namespace demo;

namespace {

// Runs `look` on the next modal widget of type T once it shows.
template <class T> void whenShown(std::function<void(T *)> look)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        look(w);
    });
    poll->start();
}

} // namespace

TEST_F(UiQt, AMessageBoxShowsItsTextAsPlainText)
{
    struct Case {
        ui::Box kind;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {ui::Box::Error, QMessageBox::Critical},
        {ui::Box::Warning, QMessageBox::Warning},
        {ui::Box::Information, QMessageBox::Information},
    };
    const std::string text = "Cannot read \"<b>not bold</b> & <i>x</i>.png\".";
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        clearHeard();
        QString shown, title, labelText;
        Qt::TextFormat format = Qt::RichText, labelFormat = Qt::RichText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            title = box->windowTitle();
            format = box->textFormat();
            icon = box->icon();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                labelText = label->text();
                labelFormat = label->textFormat();
            }
            box->button(QMessageBox::Ok)->click();
        });
        // Queued work goes on while it is up.
        ui::later([] { heard().push_back("later"); });
        ui::messageBox(text, c.kind);
        EXPECT_EQ(shown.toStdString(), text);
        EXPECT_EQ(labelText.toStdString(), text);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(labelFormat, Qt::PlainText) << "the <b> stays literal";
        EXPECT_EQ(title, "Demo Program");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(demo::countOf("later"), 1);
    }
}

namespace {

// As a user: the name typed into the name field, then Save or Open; Yes
// should the dialog ask whether to replace a file.
void answerFileDialog(const QString &typed, bool *asked = nullptr, QString *title = nullptr)
{
    whenShown<QFileDialog>([=](QFileDialog *dlg) {
        if (title) *title = dlg->windowTitle();
        if (typed.isEmpty()) {
            dlg->reject();
            return;
        }
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        whenShown<QMessageBox>([asked](QMessageBox *box) {
            if (asked) *asked = true;
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog *>(dlg)->accept(); // the Save or Open button's slot: checks and takes the name
    });
}

} // namespace

TEST_F(UiQt, TheFileDialogGivesBackTheFileChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath("there.png");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    struct Case {
        const char *name;
        bool save;
        QString typed;
        QString expected;
        bool replaceAsked;
    };
    const Case cases[] = {
        {"saved under a new name, with the suffix added", true, dir.filePath("chosen"), dir.filePath("chosen.png"), false},
        {"saved over a file, asked first", true, existing, existing, true},
        {"an existing file opened", false, existing, existing, false},
        {"cancelled", true, QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        QString title;
        answerFileDialog(c.typed, &asked, &title);
        ui::FileQuestion q;
        q.save = c.save;
        q.title = "Save Something";
        q.type = "PNG picture (*.png)";
        q.defaultSuffix = "png";
        q.start = dir.filePath("suggested.png").toStdString();
        EXPECT_EQ(ui::chooseFile(q), c.expected.toStdString());
        EXPECT_EQ(asked, c.replaceAsked);
        EXPECT_EQ(title, "Save Something");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"there.png"}) << "the dialog itself wrote something";
}

TEST_F(UiQt, TheClipboardTakesTextAndPictures)
{
    ASSERT_TRUE(ui::copyText("quarvel-render --speed 0.5 \"<b>\""));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "quarvel-render --speed 0.5 \"<b>\"");
    // A picture of its own: each pixel's colour from its place, the fourth byte no transparency.
    const int w = 33, h = 17;
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 13);
            p[2] = static_cast<unsigned char>((x * y) & 0xFF);
            p[3] = static_cast<unsigned char>(x); // not an alpha
        }
    ASSERT_TRUE(ui::copyPicture(w, h, rgba.data()));
    const QImage back = QGuiApplication::clipboard()->image();
    ASSERT_EQ(back.size(), QSize(w, h));
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = back.pixelColor(x, y);
            const unsigned char *p = &rgba[(std::size_t(y) * w + x) * 4];
            differ += c.red() != p[0] || c.green() != p[1] || c.blue() != p[2] || c.alpha() != 255;
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(UiQt, TimersTickUntilStoppedAndARestartTakesTheNewTick)
{
    int first = 0, second = 0;
    ui::startTimer(7, 1, [&first] { ++first; });
    ASSERT_TRUE(waitFor([&] { return first >= 3; }));
    ui::startTimer(7, 1, [&second] { ++second; });
    const int firstThen = first;
    ASSERT_TRUE(waitFor([&] { return second >= 3; }));
    EXPECT_EQ(first, firstThen) << "the restarted timer still ran the old tick";
    // A tick may stop its own timer; no tick comes after, queued or not.
    int third = 0;
    ui::startTimer(8, 1, [&third] {
        ++third;
        ui::stopTimer(8);
    });
    ui::stopTimer(7);
    const int secondThen = second;
    ASSERT_TRUE(waitFor([&] { return third == 1; }));
    bool looked = false;
    QTimer::singleShot(100, [&looked] { looked = true; });
    waitFor([&looked] { return looked; });
    settle();
    EXPECT_EQ(third, 1);
    EXPECT_EQ(second, secondThen);
}

TEST_F(UiQt, SettingsAreKeptAndAnUnknownKeyReadsEmpty)
{
    EXPECT_EQ(ui::setting("never/set"), "");
    ui::setSetting("pictures/last", "/tmp/a picture \xC3\xA9.png");
    EXPECT_EQ(ui::setting("pictures/last"), "/tmp/a picture \xC3\xA9.png");
    ui::setSetting("pictures/last", "");
    EXPECT_EQ(ui::setting("pictures/last"), "");
}

TEST_F(UiQt, DataFilesAreFoundHereFirst)
{
    std::ofstream("here.txt") << "x";
    EXPECT_EQ(ui::findDataFile("here.txt"), "here.txt");
    EXPECT_EQ(ui::findDataFile("nowhere.txt"), "nowhere.txt");
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder = exe;
    folder.resize(folder.rfind('/'));
    EXPECT_EQ(ui::executableFolder(), folder);
}

namespace {

void startWithoutDisplay()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "ui_qt_test";
    static char *argv[] = {name, nullptr};
    const bool started = ui::start(argc, argv, demo::application());
    ui::messageBox("No display at all.");
    std::exit(started ? 1 : 0);
}

} // namespace

TEST(UiQtStart, WithoutADisplayStartFailsAndBoxesGoToStandardError)
{
    // A fresh process: this one may have its QApplication already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutDisplay(), ::testing::ExitedWithCode(0), "Demo Program: No display at all.");
}
