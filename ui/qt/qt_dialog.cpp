// Dialogs from templates: sizes in dialog units (a quarter of the average
// character width across, an eighth of the line height up), y counted up
// from the lower-left corner, placed from the picture's lower-left corner
// and kept on screen. A floating one is a QDialog over the main window with
// a title bar that has a close button only and shows the whole title; a new
// copy that would lie on another of its template moves by a title bar's
// height. A docked one is a QDockWidget, a pane of the main window. Closed,
// a dialog hides at once, hears `closed`, and its widgets and its object go
// from the event loop.
#include "qt_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui::qt {

namespace {

// Escape as the command the program asked for: true when it was that.
bool escapeIsCommand()
{
    State &s = state();
    if (!s.escapeCommand || !s.window.onCommand) return false;
    const unsigned id = s.escapeCommand;
    keepCurrent();
    s.window.onCommand(id);
    return true;
}

class TemplateDialog : public QDialog {
public:
    TemplateDialog(QtDialog *d, QWidget *parent) : QDialog(parent), d_(d) {}

protected:
    // Escape and the title bar's close button.
    void reject() override { d_->close(0); }
    // Escape is the program's command while it asks for one.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && escapeIsCommand()) return e->accept();
        QDialog::keyPressEvent(e);
    }

private:
    QtDialog *d_;
};

class PaneDock : public QDockWidget {
public:
    PaneDock(QtDialog *d, const QString &title, QWidget *parent) : QDockWidget(title, parent), d_(d) {}

protected:
    // Not by Qt: its close button closes the dialog (see build).
    void closeEvent(QCloseEvent *e) override { e->ignore(); }

private:
    QtDialog *d_;
};

// Height of a title bar in the title font: the window manager draws the
// title there, and its buttons are about as wide as the bar is high.
int titleBarHeight()
{
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), fm.height() * 3 / 2);
}

// The width in pixels that a title bar showing `title` whole needs. Window
// managers often set titles in bold, and some keep a window icon and
// minimise and maximise buttons on every dialog whatever it asks for
// (openbox does): room for the bold title and four buttons.
int titleBarWidth(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 4 * titleBarHeight();
}

double dialogUnitX(const QWidget *w) { return QFontMetrics(w->font()).averageCharWidth() / 4.0; }
double dialogUnitY(const QWidget *w) { return QFontMetrics(w->font()).height() / 8.0; }

QPoint pictureLowerLeft()
{
    State &s = state();
    if (QWidget *c = s.container) return c->mapToGlobal(QPoint(0, c->height()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(screen.left(), screen.bottom() + 1);
}

bool covers(const QRect &a, const QRect &b, int tolerance)
{
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance;
}

// Where `r` goes so as not to cover another open copy of `d`'s template
// exactly: moved by a title bar's height as often as needed, within `avail`.
QRect placeApart(const QtDialog *d, const QRect &r, const QRect &avail)
{
    std::vector<QRect> open;
    int step = 0;
    for (const QtDialog *other : state().dialogsOfTemplate[d->templateId]) {
        const QWidget *w = other->window;
        if (other == d || other->closing || other->place != Place::Floating || !w || !w->isVisible()) continue;
        open.push_back(w->geometry());
        // Under a window manager its own title bar tells the height.
        step = std::max(step, w->geometry().top() - w->frameGeometry().top());
    }
    if (open.empty()) return r;
    if (step <= 0) step = titleBarHeight();
    auto taken = [&](const QRect &c) {
        for (const QRect &o : open)
            if (covers(o, c, (step + 1) / 2)) return true;
        return false;
    };
    if (!taken(r)) return r;
    // Down and to the right, or up and to the left where the screen ends.
    const int dx = r.right() + step <= avail.right() ? step : -step;
    const int dy = r.bottom() + step <= avail.bottom() ? step : -step;
    for (QRect c = r.translated(dx, dy); avail.contains(c); c.translate(dx, dy))
        if (!taken(c)) return c;
    return r; // the screen is full of copies: this one joins them
}

void activateMainWindow()
{
    if (QWidget *w = state().frame; w && w->isVisible()) w->activateWindow();
}

void forget(QtDialog *d)
{
    State &s = state();
    if (d->window) s.owners.erase(d->window.data());
    auto &same = s.dialogsOfTemplate[d->templateId];
    same.erase(std::remove(same.begin(), same.end(), d), same.end());
    if (same.empty()) s.dialogsOfTemplate.erase(d->templateId);
}

} // namespace

QtDialog::QtDialog(const DialogTemplate &t, DialogEvents ev, Place p, bool m)
    : templateId(t.id), place(p), modal(m), events(std::move(ev)), tally(std::make_unique<QObject>())
{
    tally->setObjectName(QStringLiteral("ui::Dialog"));
    tally->setParent(QCoreApplication::instance());
}

QtDialog::~QtDialog()
{
    delete window.data();
    tally->setParent(nullptr);
}

QtDialog::Ctl *QtDialog::find(unsigned id)
{
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : &controls[it->second];
}
const QtDialog::Ctl *QtDialog::find(unsigned id) const { return const_cast<QtDialog *>(this)->find(id); }

bool QtDialog::build(const DialogTemplate &t)
{
    State &s = state();
    const QString title = QString::fromUtf8(t.title ? t.title : "");
    QWidget *body = nullptr;
    int widened = 0;
    if (place == Place::Floating) {
        auto *dlg = new TemplateDialog(this, s.frame);
        // Customised: only what is named here, so no minimise or maximise
        // button and no window menu take room from the title.
        dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dlg->setWindowTitle(title);
        shareShortcuts(dlg);
        window = dlg;
        body = dlg;
    } else {
        auto *dock = new PaneDock(this, title, s.frame);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        dock->setAllowedAreas(place == Place::DockRight ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
        body = new QWidget(dock);
        dock->setWidget(body);
        // Its close button closes the dialog: Qt would only hide the pane.
        if (auto *button = dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton")))
            QObject::connect(button, &QAbstractButton::clicked, dock, [this] { close(0); });
        window = dock;
    }
    this->body = body;
    lineHeight = QFontMetrics(body->font()).height();
    const double ux = dialogUnitX(body), uy = dialogUnitY(body);
    // As wide as the title needs; a wider dialog keeps its controls centred.
    const int templateWidth = int(std::lround(t.cx * ux)), h = int(std::lround(t.cy * uy));
    const int w = place == Place::Floating ? std::max(templateWidth, titleBarWidth(title)) : templateWidth;
    widened = (w - templateWidth) / 2;
    body->setFixedSize(w, h);

    QWidget *previous = nullptr, *firstFocus = nullptr;
    controls.reserve(t.count);
    for (std::size_t i = 0; i < t.count; ++i) {
        const Control &src = t.controls[i];
        makeControl(src, body);
        Ctl &c = controls.back();
        const int left = int(std::lround(src.x * ux));
        const int right = int(std::lround((src.x + src.cx) * ux));
        const int top = h - int(std::lround((src.y + src.cy) * uy));
        const int bottom = h - int(std::lround(src.y * uy));
        c.outer->setGeometry(widened + left, top, right - left, bottom - top);
        QWidget *focusable = c.widget && c.widget->focusPolicy() != Qt::NoFocus ? c.widget.data() : nullptr;
        if (!focusable) continue;
        if (previous) QWidget::setTabOrder(previous, focusable);
        else firstFocus = focusable;
        previous = focusable;
    }
    if (firstFocus) firstFocus->setFocus(Qt::OtherFocusReason);

    if (place != Place::Floating) {
        // A pane has no dialog's keys of its own: Enter presses its default
        // button and Escape closes it while the keyboard is in it.
        auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), body);
        auto *enterPad = new QShortcut(QKeySequence(Qt::Key_Enter), body);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), body);
        for (QShortcut *k : {enter, enterPad, escape}) k->setContext(Qt::WidgetWithChildrenShortcut);
        auto pressDefault = [this] {
            for (const Ctl &c : controls)
                if (c.kind == ControlKind::DefaultButton && c.outer && c.outer->isEnabled())
                    if (auto *b = qobject_cast<QPushButton *>(c.widget.data())) return b->click();
        };
        QObject::connect(enter, &QShortcut::activated, body, pressDefault);
        QObject::connect(enterPad, &QShortcut::activated, body, pressDefault);
        QObject::connect(escape, &QShortcut::activated, body, [this] {
            if (!escapeIsCommand()) close(0);
        });
        s.frame->addDockWidget(place == Place::DockRight ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea,
                               static_cast<QDockWidget *>(window.data()));
        window->hide();
        return true;
    }
    const QPoint ll = pictureLowerLeft();
    QRect r(ll.x() + int(std::lround(t.x * ux)) - widened, ll.y() - int(std::lround(t.y * uy)) - h, w, h);
    QScreen *screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect avail = screen->availableGeometry();
    r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - w)));
    r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - h)));
    window->setGeometry(placeApart(this, r, avail));
    return true;
}

void QtDialog::showNow()
{
    if (closing || !window) return;
    if (modal) window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    if (place == Place::Floating) window->activateWindow();
}

void QtDialog::clickedBy(unsigned control)
{
    if (closing || !events.clicked) return;
    keepCurrent();
    events.clicked(*this, control);
}

void QtDialog::changedBy(unsigned control)
{
    if (closing || !events.changed) return;
    keepCurrent();
    events.changed(*this, control);
}

bool QtDialog::shown() const { return !closing && window && window->isVisible(); }

void QtDialog::raise()
{
    if (closing || !window) return;
    hiddenWithOwned = false;
    window->show();
    window->raise();
    if (place == Place::Floating) window->activateWindow();
}

void QtDialog::setTitle(const std::string &title)
{
    if (window) window->setWindowTitle(QString::fromStdString(title));
}

void QtDialog::setTextSize(int pixels)
{
    if (!body || lineHeight <= 0) return;
    // The pixel size whose line is `pixels` device pixels high, from the
    // desktop's font's own line height at its own pixel size.
    QFont font = QApplication::font(body);
    if (pixels > 0) {
        const double logical = pixels / body->devicePixelRatioF();
        const QFontMetrics usual(font);
        const int usualPixels = QFontInfo(font).pixelSize();
        font.setPixelSize(std::max(1, int(std::lround(logical * usualPixels / std::max(1, usual.height())))));
    }
    const int height = QFontMetrics(font).height();
    if (height == lineHeight) return;
    // The controls were laid out in dialog units of the old font: they and
    // the body grow with the line.
    const double f = double(height) / lineHeight;
    auto scaled = [f](int v) { return int(std::lround(v * f)); };
    body->setFont(font);
    body->setFixedSize(scaled(body->width()), scaled(body->height()));
    for (const Ctl &c : controls)
        if (c.outer) {
            const QRect g = c.outer->geometry();
            c.outer->setGeometry(scaled(g.left()), scaled(g.top()), scaled(g.width()), scaled(g.height()));
        }
    lineHeight = height;
    if (place == Place::Floating && window) window->adjustSize();
}

void QtDialog::close(int r)
{
    if (closing) return;
    closing = true;
    result = r;
    if (QWidget *w = window) {
        const bool wasActive = w->isActiveWindow() && place == Place::Floating;
        w->hide();
        // The main window takes the keyboard back, window manager or not.
        if (wasActive) activateMainWindow();
    }
    if (modalResult) *modalResult = r;
    if (modalLoop) modalLoop->exit();
    forget(this);
    if (events.closed) events.closed(*this);
    // The widgets and this object go from the event loop: the call may come
    // from one of their own handlers (a button's click).
    QtDialog *self = this;
    if (QWidget *w = window) {
        QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [self] { state().dialogs.erase(self); });
        window = nullptr;
        w->deleteLater();
    } else {
        enqueue([self] { state().dialogs.erase(self); });
    }
}

void closeAllDialogs()
{
    State &s = state();
    std::vector<QtDialog *> open;
    for (auto &d : s.dialogs) open.push_back(d.first);
    for (QtDialog *d : open)
        if (s.dialogs.count(d)) d->close(0);
    // Not from a handler of theirs: they go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.dialogs.clear();
}

int showOwnedDialogs(bool show)
{
    int changed = 0;
    for (auto &entry : state().dialogs) {
        QtDialog *d = entry.first;
        QWidget *w = d->window;
        if (!w || d->closing || d->modal) continue;
        if (!show && w->isVisible()) {
            w->hide();
            d->hiddenWithOwned = true;
            ++changed;
        } else if (show && d->hiddenWithOwned) {
            d->hiddenWithOwned = false;
            w->show();
            ++changed;
        }
    }
    return changed;
}

QtDialog *dialogOf(const QWidget *w)
{
    const auto &owners = state().owners;
    for (; w; w = w->parentWidget()) {
        auto it = owners.find(w);
        if (it != owners.end()) return it->second.kind == Owner::Dialog ? it->second.dialog : nullptr;
    }
    return nullptr;
}

unsigned dialogTemplateId(const QtDialog *d) { return d ? d->templateId : 0; }

unsigned controlOfWidget(const QtDialog *d, const QWidget *w)
{
    for (; w && w != d->window; w = w->parentWidget()) {
        const QVariant id = w->property("uiControl");
        if (id.isValid()) return id.toUInt();
    }
    return 0;
}

namespace {

QtDialog *makeDialog(const DialogTemplate &t, DialogEvents events, Place place, bool modal)
{
    State &s = state();
    if (!haveApp() || !s.frame || !t.controls || t.count == 0) return nullptr;
    auto owned = std::make_unique<QtDialog>(t, std::move(events), place, modal);
    QtDialog *d = owned.get();
    s.dialogs.emplace(d, std::move(owned));
    d->build(t);
    s.owners[d->window.data()] = Owner{Owner::Dialog, d, nullptr};
    s.dialogsOfTemplate[t.id].push_back(d);
    if (d->events.opened) d->events.opened(*d);
    // The program may close it already while it opens.
    d->showNow();
    return d;
}

} // namespace

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

Dialog *openDialog(const DialogTemplate &dialog, DialogEvents events, Place place)
{
    // One closed as it opened is still there until the event loop frees it.
    return makeDialog(dialog, std::move(events), place, false);
}

int runDialog(const DialogTemplate &dialog, DialogEvents events)
{
    int result = 0;
    QtDialog *d = makeDialog(dialog, std::move(events), Place::Floating, true);
    if (!d) return 0;
    if (d->closing) return d->result;
    QEventLoop loop;
    d->modalLoop = &loop;
    d->modalResult = &result;
    // Queued work goes on meanwhile: it is events of this loop too.
    loop.exec(QEventLoop::DialogExec);
    return result;
}

} // namespace ui
