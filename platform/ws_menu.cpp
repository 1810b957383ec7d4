// The frame's menu bar and accelerators, built from the resource tables.
// Check marks live here, in the item records: Qt never toggles them; only
// MM_SETITEMATTR does, and the QAction just shows the record. So does the
// greying of an item (MIA_DISABLED): a greyed item cannot be chosen.
#include "ws_internal.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace ws {

namespace {

// Where a WM_COMMAND came from, in its mp2.
enum : unsigned { SOURCE_MENU = 2, SOURCE_ACCELERATOR = 3 };

MenuItem *findItem(MenuWin *m, unsigned id, bool deep)
{
    for (MenuItem &it : m->items)
        if (it.kind != WS_MENU_SEPARATOR && it.id == id && (deep || it.parent == 0)) return &it;
    return nullptr;
}

// Only a marked item is checkable, so unmarked items show no empty box.
void showMark(const MenuItem &it)
{
    if (!it.action) return;
    it.action->setCheckable(it.checked);
    it.action->setChecked(it.checked);
}

void postCommand(FrameWin *f, unsigned id, unsigned source)
{
    if (f->alive && f->client && f->client->alive) post(f->client, WM_COMMAND, wsMP2(id, 0), wsMP2(source, 0));
}

} // namespace

std::string menuText(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (*p == '~') out += '&';
        else if (*p == '&') out += "&&";
        else out += *p;
    }
    return out;
}

MenuWin *buildMenu(FrameWin *f, QMainWindow *mw, unsigned resId)
{
    const wsResources *res = state().res;
    if (!res || res->menuId != resId || !res->menu) return nullptr;
    MenuWin *m = adopt(std::make_unique<MenuWin>());
    m->id = resId;
    m->frame = f;
    QMenuBar *bar = mw->menuBar();
    m->bar = bar;

    std::map<unsigned, QMenu *> submenus;
    for (std::size_t i = 0; i < res->menuCount; ++i) {
        const wsMenuItem &src = res->menu[i];
        QMenu *in = src.parent ? submenus[src.parent] : nullptr;
        if (src.parent && !in) continue; // lies in a submenu that does not exist
        MenuItem it;
        it.id = src.id;
        it.parent = src.parent;
        it.kind = src.kind;
        it.checked = src.checked;
        const QString text = QString::fromStdString(menuText(src.text));
        switch (src.kind) {
        case WS_MENU_SUBMENU: {
            auto *sub = in ? new QMenu(text, in) : new QMenu(text, bar);
            if (in) in->addMenu(sub);
            else bar->addMenu(sub);
            submenus[src.id] = sub;
            it.submenu = sub;
            it.action = sub->menuAction();
            break;
        }
        case WS_MENU_COMMAND: {
            auto *a = in ? new QAction(text, in) : new QAction(text, bar);
            if (in) in->addAction(a);
            else bar->addAction(a);
            it.action = a;
            const unsigned id = src.id;
            QObject::connect(a, &QAction::triggered, a, [m, id] {
                if (!m->alive) return;
                if (MenuItem *hit = findItem(m, id, true)) showMark(*hit); // undo Qt's own toggle
                postCommand(m->frame, id, SOURCE_MENU);
            });
            break;
        }
        case WS_MENU_SEPARATOR:
            it.action = in ? in->addSeparator() : bar->addSeparator();
            break;
        }
        m->items.push_back(it);
        if (src.kind == WS_MENU_COMMAND) showMark(m->items.back());
    }
    return m;
}

void installAccelerators(FrameWin *f, QMainWindow *mw, unsigned resId)
{
    const wsResources *res = state().res;
    if (!res || res->menuId != resId || !res->accels) return;
    for (std::size_t i = 0; i < res->accelCount; ++i) {
        const wsAccel &acc = res->accels[i];
        const QKeySequence seq = acceleratorKeys(acc);
        if (seq.isEmpty()) continue;
        auto *a = new QAction(mw);
        a->setShortcut(seq);
        a->setShortcutContext(Qt::WindowShortcut);
        mw->addAction(a);
        f->accelerators.push_back(a);
        const unsigned cmd = acc.command;
        QObject::connect(a, &QAction::triggered, a, [f, cmd] { postCommand(f, cmd, SOURCE_ACCELERATOR); });
    }
}

void shareAccelerators(FrameWin *f, QWidget *w)
{
    // A window shortcut fires in every window that holds its action.
    for (QAction *a : f->accelerators)
        if (a) w->addAction(a);
}

MRESULT menuMessage(MenuWin *m, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case MM_QUERYITEMATTR: {
        const MenuItem *it = findItem(m, wsLow(mp1), wsHigh(mp1) != 0);
        if (!it) return 0;
        return ((it->checked ? MIA_CHECKED : 0u) | (it->disabled ? MIA_DISABLED : 0u)) & wsLow(mp2);
    }
    case MM_SETITEMATTR: {
        MenuItem *it = findItem(m, wsLow(mp1), wsHigh(mp1) != 0);
        if (!it) return 0;
        if (wsLow(mp2) & MIA_CHECKED) {
            it->checked = (wsHigh(mp2) & MIA_CHECKED) != 0;
            showMark(*it);
        }
        if (wsLow(mp2) & MIA_DISABLED) {
            it->disabled = (wsHigh(mp2) & MIA_DISABLED) != 0;
            if (it->action) it->action->setEnabled(!it->disabled);
        }
        return 1;
    }
    default: return 0;
    }
}

const MenuItem *menuItemOf(const MenuWin *m, const QAction *a)
{
    for (const MenuItem &it : m->items)
        if (a && it.action == a && it.kind != WS_MENU_SEPARATOR) return &it;
    return nullptr;
}

} // namespace ws
