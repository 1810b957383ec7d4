// The window around a dialog, as the window manager shows it: a title bar
// with a close button only, wide enough for the whole title, and a new copy
// of a dialog set apart from the copies already open, so that it is seen to
// open.
#include "ws_internal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

#include <cstdlib>

namespace ws {

namespace {

// Height of a title bar in the title font: the window manager draws the
// title there, and its buttons are about as wide as the bar is high.
int titleBarHeight()
{
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), fm.height() * 3 / 2);
}

bool covers(const QRect &a, const QRect &b, int tolerance)
{
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance;
}

} // namespace

void decorateDialog(QDialog *dlg)
{
    // Customised: only what is named here, so no minimise or maximise
    // button and no window menu take room from the title.
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

int titleBarWidth(const QString &title)
{
    // Window managers often set titles in bold, and some keep a window
    // icon and minimise and maximise buttons on every dialog whatever it
    // asks for (openbox does): room for the bold title and four buttons,
    // each a little wider than the bar is high with its margins.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 4 * titleBarHeight();
}

QRect placeApart(const DialogWin *d, const QRect &r, const QRect &avail)
{
    std::vector<QRect> open;
    int step = 0;
    for (auto &rec : state().windows) {
        if (!rec->alive || rec->kind != Kind::Dialog || rec.get() == d || rec->id != d->id) continue;
        auto *other = static_cast<const DialogWin *>(rec.get());
        const QDialog *w = other->widget;
        if (!w || other->dismissed || !w->isVisible()) continue;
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

} // namespace ws
