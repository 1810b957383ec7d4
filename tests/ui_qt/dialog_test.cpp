// Dialogs from templates: every kind of control as its Qt widget, laid out
// in dialog units; values the program sets notify nobody, the user's hand
// does; ranges, enabling, the buttons' own keys; modal dialogs and their
// results, Escape, panes docked in the main window; title bars, copies set
// apart; and every dialog freed when it closes.
#include "fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDialog>
#include <QDockWidget>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace fx;
using namespace demo;

namespace {

std::vector<std::string> dialogEvents()
{
    std::vector<std::string> out;
    for (const std::string &h : heard())
        if (h.rfind("clicked", 0) == 0 || h.rfind("changed", 0) == 0 || h.rfind("closed", 0) == 0) out.push_back(h);
    return out;
}

std::string ev(const char *what, unsigned dialog, unsigned control)
{
    return std::string(what) + " " + std::to_string(dialog) + "/" + std::to_string(control);
}

// The close button of a pane's title bar.
QAbstractButton *closeButtonOf(ui::Dialog *d)
{
    return windowOf(d)->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
}

const ui::Control *templateControl(const ui::DialogTemplate &t, unsigned id)
{
    for (std::size_t i = 0; i < t.count; ++i)
        if (t.controls[i].id == id) return &t.controls[i];
    return nullptr;
}

// The place of a control in its dialog, in pixels from the top left, from
// the template: a dialog unit is a quarter of the font's average width
// across and an eighth of its height up, y counted up from the bottom.
QRect expectedPlace(const ui::DialogTemplate &t, unsigned id, const QWidget *dialog)
{
    const ui::Control *c = templateControl(t, id);
    const QFontMetrics fm(dialog->font());
    const double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
    const int h = int(std::lround(t.cy * uy));
    const int left = int(std::lround(c->x * ux)), right = int(std::lround((c->x + c->cx) * ux));
    const int top = h - int(std::lround((c->y + c->cy) * uy)), bottom = h - int(std::lround(c->y * uy));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TEST_F(UiQt, EveryControlKindIsItsWidgetInItsPlace)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_NE(d, nullptr);
    QWidget *dlg = windowOf(d);
    ASSERT_TRUE(qobject_cast<QDialog *>(dlg));
    EXPECT_EQ(dlg->windowTitle(), "Sample Dialog");
    struct Case {
        unsigned id;
        const char *qtClass;
    };
    const Case cases[] = {
        {C_OK, "QPushButton"},   {C_STEP, "QPushButton"}, {C_CHECK, "QCheckBox"}, {C_LEFT, "QLabel"},
        {C_MIDDLE, "QLabel"},    {C_ABOUT, "QLabel"},     {C_VSLIDER, "QSlider"}, {C_HSLIDER, "QSlider"},
        {C_DIAL, "QDial"},       {C_ICON, "QLabel"},      {C_NUMBER, "QSpinBox"}, {C_FIELD, "QLineEdit"},
        {C_RADIO_A, "QRadioButton"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QWidget *w = controlOf(d, c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.qtClass);
        // The dial's label sits below it in the same slot.
        QWidget *placed = c.id == C_DIAL ? w->parentWidget() : w;
        EXPECT_EQ(placed->geometry(), expectedPlace(sample, c.id, dlg));
    }
    EXPECT_TRUE(static_cast<QPushButton *>(controlOf(d, C_OK))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton *>(controlOf(d, C_STEP))->isDefault());
    EXPECT_EQ(static_cast<QSlider *>(controlOf(d, C_VSLIDER))->orientation(), Qt::Vertical);
    EXPECT_EQ(static_cast<QSlider *>(controlOf(d, C_VSLIDER))->maximum(), 9) << "10 positions";
    EXPECT_EQ(static_cast<QSlider *>(controlOf(d, C_HSLIDER))->maximum(), 49);
    EXPECT_EQ(static_cast<QSpinBox *>(controlOf(d, C_NUMBER))->maximum(), 500);
    EXPECT_EQ(static_cast<QLineEdit *>(controlOf(d, C_FIELD))->maxLength(), 8);
    EXPECT_EQ(static_cast<QLineEdit *>(controlOf(d, C_FIELD))->text(), "typed");
    EXPECT_TRUE(static_cast<QLabel *>(controlOf(d, C_ABOUT))->wordWrap());
    EXPECT_EQ(static_cast<QPushButton *>(controlOf(d, C_STEP))->text(), "Step");
    // A label's text is never markup.
    auto *left = static_cast<QLabel *>(controlOf(d, C_LEFT));
    EXPECT_EQ(left->textFormat(), Qt::PlainText);
    EXPECT_EQ(left->text(), "Left <b>bold</b>");
    EXPECT_EQ(d->text(C_LEFT), "Left <b>bold</b>");
    // The icon, whole, as large as its slot allows.
    auto *icon = static_cast<QLabel *>(controlOf(d, C_ICON));
    const QSize shown = icon->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(shown.width(), shown.height());
    EXPECT_EQ(shown.width(), std::min(icon->width(), icon->height()));
    // The keyboard starts on the first control that takes it.
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == controlOf(d, C_OK); }));
}

TEST_F(UiQt, ValuesSetByTheProgramNotifyNobody)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    struct Case {
        unsigned id;
        int value;
    };
    const Case cases[] = {
        {C_VSLIDER, 7}, {C_HSLIDER, 33}, {C_DIAL, 64}, {C_NUMBER, 321}, {C_CHECK, 1},
        {C_RADIO_B, 1}, {C_RADIO_D, 1},  {C_CHECK, 0}, {C_RADIO_D, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " = " << c.value);
        d->setValue(c.id, c.value);
        EXPECT_EQ(d->value(c.id), c.value);
    }
    EXPECT_EQ(d->value(C_RADIO_A), 0) << "B took the mark from A";
    EXPECT_EQ(d->value(C_RADIO_C), 0);
    d->setText(C_FIELD, "set");
    EXPECT_EQ(d->text(C_FIELD), "set");
    d->setText(C_STEP, "~Walk");
    EXPECT_EQ(static_cast<QPushButton *>(controlOf(d, C_STEP))->text(), "Walk");
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{});
}

TEST_F(UiQt, TheUsersHandReachesTheProgram)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(activate(windowOf(d)));
    struct Case {
        const char *name;
        unsigned id;
        std::function<void(QWidget *)> hand;
        const char *event;
        int value; // after
    };
    const Case cases[] = {
        {"a button", C_STEP, [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }, "clicked", 0},
        {"a check box", C_CHECK, [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }, "clicked", 1},
        {"a radio", C_RADIO_B, [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }, "clicked", 1},
        {"a horizontal slider", C_HSLIDER, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Right); }, "changed", 1},
        {"a vertical slider", C_VSLIDER, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }, "changed", 1},
        {"the dial", C_DIAL, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }, "changed", 1},
        {"a number", C_NUMBER, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }, "changed", 1},
        {"a field", C_FIELD, [](QWidget *w) { QTest::keyClick(w, Qt::Key_X); }, "changed", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHeard();
        QWidget *w = controlOf(d, c.id);
        w->setFocus();
        c.hand(w);
        settle();
        EXPECT_EQ(dialogEvents(), std::vector<std::string>{ev(c.event, DLG_SAMPLE, c.id)});
        if (c.id != C_FIELD && c.id != C_STEP) {
            EXPECT_EQ(d->value(c.id), c.value);
        }
    }
    EXPECT_EQ(d->text(C_FIELD), "typedx");
    EXPECT_EQ(d->value(C_RADIO_A), 0);
    // The default button, by Enter.
    clearHeard();
    controlOf(d, C_HSLIDER)->setFocus();
    QTest::keyClick(controlOf(d, C_HSLIDER), Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogEvents(), (std::vector<std::string>{ev("clicked", DLG_SAMPLE, C_OK), "closed 500"}));
}

TEST_F(UiQt, RangesHoldTheValues)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    d->setRange(C_DIAL, -180, 180);
    d->setValue(C_DIAL, -90);
    EXPECT_EQ(d->value(C_DIAL), -90);
    EXPECT_EQ(static_cast<QDial *>(controlOf(d, C_DIAL))->minimum(), -180);
    d->setValue(C_NUMBER, 300);
    d->setRange(C_NUMBER, 5, 10);
    EXPECT_EQ(d->value(C_NUMBER), 10) << "held within the new range";
    auto *spin = static_cast<QSpinBox *>(controlOf(d, C_NUMBER));
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(d->value(C_NUMBER), 10);
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{}) << "a range set, and the top held, tell nobody";
}

TEST_F(UiQt, ADisabledControlIsNotWorkedByHandOrKey)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(activate(windowOf(d)));
    EXPECT_TRUE(d->enabled(C_STEP));
    // The button's own keys (PageDown, PageUp) click it while its dialog is active.
    QTest::keyClick(windowOf(d), Qt::Key_PageDown);
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{ev("clicked", DLG_SAMPLE, C_KEYED)});
    clearHeard();
    d->setEnabled(C_STEP, false);
    d->setEnabled(C_KEYED, false);
    EXPECT_FALSE(d->enabled(C_STEP));
    EXPECT_FALSE(controlOf(d, C_STEP)->isEnabled());
    QTest::mouseClick(controlOf(d, C_STEP), Qt::LeftButton);
    QTest::keyClick(windowOf(d), Qt::Key_PageDown);
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{});
}

TEST_F(UiQt, AModalDialogGivesItsResult)
{
    struct Case {
        const char *name;
        std::function<void(QDialog *)> answer;
        int result;
    };
    const Case cases[] = {
        {"OK closes with 42", [](QDialog *w) { w->findChildren<QPushButton *>().first()->click(); }, 42},
        {"Escape", [](QDialog *w) { QTest::keyClick(w, Qt::Key_Escape); }, 0},
        {"the close button", [](QDialog *w) { w->close(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHeard();
        // Queued work goes on while it is up; the answer comes from the loop.
        ui::later([] { heard().push_back("later"); });
        ui::DialogEvents events = loggingEvents();
        bool wasModal = false;
        events.opened = [&](ui::Dialog &d) {
            QTimer::singleShot(0, [&, w = windowOf(&d)] {
                ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
                wasModal = QApplication::activeModalWidget() == w;
                c.answer(static_cast<QDialog *>(w));
            });
        };
        const int before = dialogsAlive();
        EXPECT_EQ(ui::runDialog(narrow, events), c.result);
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(demo::countOf("later"), 1);
        EXPECT_EQ(demo::countOf("closed 800"), 1);
        EXPECT_TRUE(waitFor([&] { return dialogsAlive() == before; })) << "freed once closed";
    }
}

TEST_F(UiQt, EscapeClosesADialogAndTheMainWindowTakesTheKeyboardBack)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(activate(windowOf(d)));
    QTest::keyClick(controlOf(d, C_HSLIDER), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{"closed 500"});
    EXPECT_TRUE(waitFor([] { return QApplication::activeWindow() == mainWidget(); }));
}

// While the program asks for it, Escape in a dialog or a pane is its
// command and closes neither.
TEST_F(UiQt, EscapeIsTheCommandAskedForInADialogAndAPane)
{
    ui::setEscapeCommand(M_OPEN);
    for (const ui::Place place : {ui::Place::Floating, ui::Place::DockBottom}) {
        clearHeard();
        ui::Dialog *d = ui::openDialog(place == ui::Place::Floating ? sample : pane, loggingEvents(), place);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(waitFor([d] { return d->shown(); }));
        QWidget *inside = controlOf(d, place == ui::Place::Floating ? C_OK : C_PANE_OK);
        if (place == ui::Place::Floating) ASSERT_TRUE(activate(windowOf(d)));
        inside->setFocus();
        QTest::keyClick(inside, Qt::Key_Escape);
        settle();
        const std::vector<std::string> all = heard();
        EXPECT_NE(std::find(all.begin(), all.end(), "command " + std::to_string(M_OPEN)), all.end());
        EXPECT_TRUE(dialogEvents().empty()) << "Escape closed it";
        EXPECT_TRUE(d->shown());
        d->close();
        settle();
    }
    ui::setEscapeCommand(0);
}

TEST_F(UiQt, APaneIsDockedInTheMainWindow)
{
    struct Case {
        ui::Place place;
        Qt::DockWidgetArea area;
    };
    for (const Case c : {Case{ui::Place::DockRight, Qt::RightDockWidgetArea}, Case{ui::Place::DockBottom, Qt::BottomDockWidgetArea}}) {
        clearHeard();
        ui::Dialog *d = ui::openDialog(pane, loggingEvents(), c.place);
        ASSERT_NE(d, nullptr);
        auto *dock = qobject_cast<QDockWidget *>(windowOf(d));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), "Sample Pane");
        EXPECT_EQ(mainWidget()->dockWidgetArea(dock), c.area);
        EXPECT_TRUE(waitFor([d] { return d->shown(); }));
        EXPECT_FALSE(dock->isFloating());
        // Enter presses its default button while the keyboard is in it.
        controlOf(d, C_PANE_OK)->setFocus();
        QTest::keyClick(controlOf(d, C_PANE_OK), Qt::Key_Return);
        settle();
        EXPECT_EQ(dialogEvents(), (std::vector<std::string>{ev("clicked", DLG_PANE, C_PANE_OK), "closed 900"}));
    }
    // Its close button too.
    clearHeard();
    ui::Dialog *d = ui::openDialog(pane, loggingEvents(), ui::Place::DockRight);
    ASSERT_NE(closeButtonOf(d), nullptr);
    closeButtonOf(d)->click();
    settle();
    EXPECT_EQ(dialogEvents(), std::vector<std::string>{"closed 900"});
}

// A larger text size: the words' line is that many device pixels high, and
// the controls keep their places relative to the grown dialog; 0 gives the
// desktop's size back.
TEST_F(UiQt, ATextSizeGrowsTheWordsAndTheControlsWithThem)
{
    for (const ui::Place place : {ui::Place::Floating, ui::Place::DockBottom}) {
        ui::Dialog *d = ui::openDialog(pane, loggingEvents(), place);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(waitFor([d] { return d->shown(); }));
        QWidget *text = controlOf(d, C_PANE_TEXT), *ok = controlOf(d, C_PANE_OK);
        QWidget *body = text->parentWidget();
        const int usualLine = QFontMetrics(text->font()).height();
        const QRect usualText = text->geometry(), usualBody = body->geometry();
        const double ratio = body->devicePixelRatioF();
        const int wanted = int(std::lround(3 * usualLine * ratio));
        d->setTextSize(wanted);
        settle();
        const int line = QFontMetrics(text->font()).height();
        EXPECT_NEAR(line * ratio, wanted, 2 * ratio) << "the words are not the size asked";
        const double f = double(line) / usualLine;
        EXPECT_NEAR(body->width(), usualBody.width() * f, 2);
        EXPECT_NEAR(body->height(), usualBody.height() * f, 2);
        EXPECT_NEAR(text->geometry().top(), usualText.top() * f, 2);
        EXPECT_NEAR(text->geometry().height(), usualText.height() * f, 2);
        EXPECT_EQ(QFontMetrics(ok->font()).height(), line) << "the button kept the small words";
        d->setTextSize(0);
        settle();
        EXPECT_EQ(QFontMetrics(text->font()).height(), usualLine);
        EXPECT_NEAR(body->height(), usualBody.height(), 2);
        d->close();
        settle();
    }
}

TEST_F(UiQt, ATitleBarShowsTheWholeTitleAndACloseButtonOnly)
{
    for (const ui::DialogTemplate *t : {&sample, &narrow}) {
        SCOPED_TRACE(t->title);
        ui::Dialog *d = ui::openDialog(*t, loggingEvents());
        QWidget *w = windowOf(d);
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "Qt's own choice of buttons";
        EXPECT_TRUE(f & Qt::WindowTitleHint);
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
        // The title in the title font, a close button about as wide as the
        // bar is high (a line of that font at least), and the ends.
        const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        EXPECT_GE(w->width(), title.horizontalAdvance(w->windowTitle()) + 2 * title.height());
    }
    // The narrow one was widened, its button kept in the middle.
    ui::Dialog *d = ui::openDialog(narrow, loggingEvents());
    QWidget *ok = controlOf(d, C_NARROW_OK);
    const QRect expected = expectedPlace(narrow, C_NARROW_OK, windowOf(d));
    const int templateWidth = int(std::lround(narrow.cx * QFontMetrics(windowOf(d)->font()).averageCharWidth() / 4.0));
    EXPECT_NEAR(ok->x(), expected.x() + (windowOf(d)->width() - templateWidth) / 2, 1);
}

TEST_F(UiQt, ASecondCopyOfADialogOpensApartFromTheFirst)
{
    ui::Dialog *first = ui::openDialog(sample, loggingEvents());
    ui::Dialog *second = ui::openDialog(sample, loggingEvents());
    ui::Dialog *third = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first, second);
    const QPoint step = windowOf(second)->pos() - windowOf(first)->pos();
    EXPECT_NE(step.x(), 0) << "the second one hides the first";
    EXPECT_EQ(std::abs(step.x()), std::abs(step.y())) << "moved along the diagonal";
    EXPECT_NE(windowOf(third)->pos(), windowOf(first)->pos());
    EXPECT_NE(windowOf(third)->pos(), windowOf(second)->pos());
    EXPECT_TRUE(first->shown() && second->shown() && third->shown());
    // Another template is not moved for them.
    ui::Dialog *other = ui::openDialog(narrow, loggingEvents());
    const QPoint ll = container()->mapToGlobal(QPoint(0, container()->height()));
    const QFontMetrics fm(windowOf(other)->font());
    EXPECT_NEAR(windowOf(other)->geometry().bottom() + 1, ll.y() - std::lround(narrow.y * fm.height() / 8.0), 1);
}

TEST_F(UiQt, AThousandDialogsOpenedAndClosedLeaveNothingBehind)
{
    // Once, so that Qt's own lazily made widgets exist before counting.
    ui::openDialog(sample, loggingEvents())->close();
    ui::openDialog(pane, loggingEvents(), ui::Place::DockRight)->close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int widgets = widgetsAlive(), dialogs = dialogsAlive();
    EXPECT_EQ(dialogs, 0);
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
        case 0: ui::openDialog(sample, loggingEvents())->close(); break;
        case 1: QTest::keyClick(windowOf(ui::openDialog(narrow, loggingEvents())), Qt::Key_Escape); break;
        case 2: closeButtonOf(ui::openDialog(pane, loggingEvents(), ui::Place::DockBottom))->click(); break;
        case 3: static_cast<QPushButton *>(controlOf(ui::openDialog(sample, loggingEvents()), C_OK))->click(); break;
        }
        if (i % 50 == 49) settle();
    }
    settle();
    EXPECT_EQ(demo::countOf("closed"), 1000 + 2);
    EXPECT_TRUE(waitFor([&] { return dialogsAlive() == dialogs && widgetsAlive() == widgets; }))
        << dialogsAlive() << " dialogs, " << widgetsAlive() - widgets << " widgets more than before" << demo::countOf("closed");
}

TEST_F(UiQt, TheTabOrderIsTheTemplatesOrder)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    std::vector<QWidget *> expected;
    for (std::size_t i = 0; i < sample.count; ++i) {
        QWidget *w = controlOf(d, sample.controls[i].id);
        if (w->focusPolicy() & Qt::TabFocus) expected.push_back(w);
    }
    ASSERT_EQ(expected.size(), 13u) << "buttons, check box, sliders, dial, number, field, radios";
    std::vector<QWidget *> chain{expected.front()};
    for (QWidget *w = expected.front()->nextInFocusChain(); w != expected.front() && chain.size() < 80;
         w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
    EXPECT_EQ(chain, expected);
}

TEST_F(UiQt, DialogsStayOnTheScreenAndCopiesInItsCornerMoveTheOtherWay)
{
    // Placed at (-5000, -5000) dialog units: held in the lower left corner.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<QWidget *> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(windowOf(ui::openDialog(farAway, loggingEvents())));
    for (QWidget *w : copies) EXPECT_TRUE(avail.contains(w->geometry()));
    EXPECT_EQ(copies[0]->geometry().left(), avail.left());
    EXPECT_EQ(copies[0]->geometry().bottom(), avail.bottom());
    const QPoint step = copies[1]->pos() - copies[0]->pos();
    EXPECT_GT(step.x(), 0) << "right: there is room on the right";
    EXPECT_LT(step.y(), 0) << "up: the screen ends below";
    EXPECT_EQ(copies[2]->pos(), copies[0]->pos() + 2 * step);
}

TEST_F(UiQt, ADialogClosedAsItOpensIsNeverShown)
{
    ui::DialogEvents events = loggingEvents();
    events.opened = [](ui::Dialog &d) { d.close(7); };
    ui::Dialog *d = ui::openDialog(sample, events);
    ASSERT_NE(d, nullptr) << "there until the event loop frees it";
    EXPECT_FALSE(d->shown());
    EXPECT_EQ(ui::runDialog(narrow, events), 7);
    for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QDialog *>(w) && w->isVisible());
    settle();
    EXPECT_EQ(demo::countOf("closed"), 2);
    ui::DialogTemplate empty = sample;
    empty.count = 0;
    EXPECT_EQ(ui::openDialog(empty, loggingEvents()), nullptr) << "a template without controls";
}

TEST_F(UiQt, AFieldTakesWhatIsTypedUpToItsLimitAndEnterPressesTheDefaultButton)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(activate(windowOf(d)));
    auto *field = static_cast<QLineEdit *>(controlOf(d, C_FIELD));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "0.25c and more");
    EXPECT_EQ(d->text(C_FIELD), "0.25c an") << "8 characters at most";
    EXPECT_EQ(demo::countOf("changed 500/511"), 8);
    d->setText(C_FIELD, "\xCE\xB3 = 2");
    EXPECT_EQ(d->text(C_FIELD), "\xCE\xB3 = 2") << "UTF-8 both ways";
    clearHeard();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogEvents(), (std::vector<std::string>{ev("clicked", DLG_SAMPLE, C_OK), "closed 500"}));
}

TEST_F(UiQt, RadiosInARowClearEachOtherAndANewGroupStandsApart)
{
    ui::Dialog *d = ui::openDialog(sample, loggingEvents());
    ASSERT_TRUE(activate(windowOf(d)));
    struct Step {
        unsigned clicked;
        std::vector<unsigned> on;
    };
    const Step steps[] = {
        {C_RADIO_A, {C_RADIO_A}},
        {C_RADIO_C, {C_RADIO_A, C_RADIO_C}},
        {C_RADIO_B, {C_RADIO_B, C_RADIO_C}},
        {C_RADIO_D, {C_RADIO_B, C_RADIO_D}},
        {C_RADIO_D, {C_RADIO_B, C_RADIO_D}}, // again: stays
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.clicked);
        QWidget *w = controlOf(d, s.clicked);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
        for (unsigned id : {C_RADIO_A, C_RADIO_B, C_RADIO_C, C_RADIO_D})
            EXPECT_EQ(d->value(id), std::count(s.on.begin(), s.on.end(), id) ? 1 : 0) << id;
    }
}

TEST_F(UiQt, QuittingEndsAModalDialogAndTheBoxesAsCancelled)
{
    // The program's own modal dialog, a message box and the file dialog.
    std::vector<std::function<void()>> modals = {
        [] { EXPECT_EQ(ui::runDialog(narrow, loggingEvents()), 0); },
        [] { ui::messageBox("Up while the program ends."); },
        [] { EXPECT_EQ(ui::chooseFile({}), ""); },
    };
    for (const auto &modal : modals) {
        bool quitting = false;
        QTimer::singleShot(0, [&quitting] {
            ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            quitting = true;
            ui::quit();
        });
        modal();
        EXPECT_TRUE(quitting);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ui::run(); // returns at once: quit was asked
    }
    EXPECT_EQ(demo::countOf("closed 800"), 1);
}
