// The menu bar, built from the program's rows: a QAction per item, a
// QActionGroup per radio group (Qt's own radio marks), check marks and
// greying on the actions. The marks are the program's: the records here
// hold them, and a toggle Qt makes by itself when an item is chosen is
// undone before the program hears the command and sets them.
#include "qt_internal.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <utility>

namespace ui::qt {

namespace {

BuiltItem *find(unsigned id)
{
    auto &items = state().items;
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

bool shownAsMark(const BuiltItem &it) { return it.row.kind == ItemKind::Check || it.row.kind == ItemKind::Radio; }

// The action shows the record: checkable for checks and radios (their
// native marks), for a marked command too.
void showMark(const BuiltItem &it)
{
    if (!it.action) return;
    it.action->setCheckable(shownAsMark(it) || it.marked);
    it.action->setChecked(it.marked);
}

void showGroup(QActionGroup *group)
{
    for (QAction *a : group->actions())
        if (const BuiltItem *it = itemOf(a)) showMark(*it);
}

// Whether `it` lies (at any depth) in the submenu `submenu`.
bool liesIn(const BuiltItem &it, unsigned submenu)
{
    for (const BuiltItem *p = find(it.row.parent); p; p = p->row.parent ? find(p->row.parent) : nullptr)
        if (p->row.id == submenu) return true;
    return false;
}

// Greyed itself, or in a greyed submenu.
bool unreachable(const BuiltItem &it)
{
    for (const BuiltItem *p = &it; p; p = p->row.parent ? find(p->row.parent) : nullptr)
        if (p->greyed) return true;
    return false;
}

void chosen(unsigned id)
{
    BuiltItem *it = find(id);
    if (!it) return;
    // Qt has toggled the mark (and its group's): the program's marks again.
    if (it->group) showGroup(it->group);
    else showMark(*it);
    if (it->greyed) return;
    // After the menu has closed, in turn with the work queued before.
    enqueue([id] {
        if (state().window.onCommand) state().window.onCommand(id);
    });
}

} // namespace

QString menuLabel(const std::string &label, QString *hint)
{
    std::string text;
    std::string after;
    const std::size_t tab = label.find('\t');
    const std::string before = label.substr(0, tab);
    if (tab != std::string::npos) after = label.substr(tab + 1);
    for (char c : before) {
        if (c == '~') text += '&';
        else if (c == '&') text += "&&";
        else text += c;
    }
    if (hint) *hint = QString::fromStdString(after);
    QString out = QString::fromStdString(text);
    if (!after.empty()) out += QLatin1Char('\t') + QString::fromStdString(after);
    return out;
}

const BuiltItem *itemOf(const QAction *a)
{
    if (!a) return nullptr;
    const QVariant id = a->property("uiItem");
    if (!id.isValid()) return nullptr;
    return find(id.toUInt());
}

void buildMenu(QMainWindow *mw, const std::vector<MenuItem> &rows)
{
    State &s = state();
    s.items.clear();
    s.shortcutActions.clear();
    QMenuBar *bar = mw->menuBar();
    std::map<std::pair<unsigned, int>, QActionGroup *> groups;
    for (const MenuItem &row : rows) {
        QMenu *in = nullptr;
        if (row.parent) {
            BuiltItem *p = find(row.parent);
            if (!p || !p->submenu) continue; // lies in a submenu that does not exist
            in = p->submenu;
        }
        BuiltItem it;
        it.row = row;
        const QString text = menuLabel(row.label, &it.hint);
        QWidget *holder = in ? static_cast<QWidget *>(in) : bar;
        switch (row.kind) {
        case ItemKind::Separator:
            if (in) in->addSeparator();
            else bar->addSeparator();
            continue; // nothing to find it by
        case ItemKind::Submenu: {
            auto *sub = new QMenu(text, holder);
            if (in) in->addMenu(sub);
            else bar->addMenu(sub);
            it.submenu = sub;
            it.action = sub->menuAction();
            break;
        }
        case ItemKind::Command:
        case ItemKind::Check:
        case ItemKind::Radio: {
            auto *a = new QAction(text, holder);
            holder->addAction(a);
            it.action = a;
            if (row.kind == ItemKind::Radio) {
                QActionGroup *&g = groups[{row.parent, row.group}];
                if (!g) {
                    g = new QActionGroup(holder);
                    // Qt's radio marks; none marked until the program says.
                    g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                g->addAction(a);
                it.group = g;
            }
            const unsigned id = row.id;
            QObject::connect(a, &QAction::triggered, a, [id] { chosen(id); });
            break;
        }
        }
        it.action->setProperty("uiItem", row.id);
        if (!row.shortcut.none()) {
            const QKeySequence keys = sequenceOf(row.shortcut);
            if (!keys.isEmpty() && row.kind != ItemKind::Submenu) {
                it.action->setShortcut(keys);
                it.action->setShortcutContext(Qt::WindowShortcut);
                // Held by the window itself too: its shortcut works while the
                // menu bar is hidden (full screen), and in every window that
                // is given it (shareShortcuts).
                mw->addAction(it.action);
                s.shortcutActions.push_back(it.action);
            }
        }
        s.items[row.id] = it;
        showMark(s.items[row.id]);
    }
}

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

void setSubmenuItems(unsigned submenu, const std::vector<MenuItem> &items)
{
    State &s = state();
    BuiltItem *p = find(submenu);
    if (!p || !p->submenu) return;
    QMenu *menu = p->submenu;
    for (auto it = s.items.begin(); it != s.items.end();)
        it = it->second.row.parent == submenu ? s.items.erase(it) : std::next(it);
    menu->clear(); // the actions it owns go with it
    for (MenuItem row : items) {
        row.parent = submenu;
        if (row.kind == ItemKind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (row.kind != ItemKind::Command) continue;
        BuiltItem it;
        it.row = row;
        auto *a = new QAction(menuLabel(row.label, &it.hint), menu);
        menu->addAction(a);
        it.action = a;
        a->setProperty("uiItem", row.id);
        const unsigned id = row.id;
        QObject::connect(a, &QAction::triggered, a, [id] { chosen(id); });
        s.items[row.id] = it;
    }
}

void setMarked(unsigned id, bool on)
{
    BuiltItem *it = find(id);
    if (!it || it->marked == on) return;
    it->marked = on;
    // A radio marked takes the mark from the others of its group, as Qt shows it.
    if (on && it->group)
        for (QAction *a : it->group->actions())
            if (a != it->action)
                if (BuiltItem *other = find(a->property("uiItem").toUInt())) other->marked = false;
    if (it->group) showGroup(it->group);
    else showMark(*it);
}

bool marked(unsigned id)
{
    const BuiltItem *it = find(id);
    return it && it->marked;
}

void setGreyed(unsigned id, bool greyed)
{
    BuiltItem *it = find(id);
    if (!it || it->greyed == greyed) return;
    it->greyed = greyed;
    // The item and what lies in it: the shortcut of an item in a greyed
    // submenu cannot be reached either, as its row cannot.
    for (auto &[other, item] : state().items)
        if (item.action && (other == id || liesIn(item, id))) item.action->setEnabled(!unreachable(item));
}

bool greyed(unsigned id)
{
    const BuiltItem *it = find(id);
    return it && it->greyed;
}

void setLabel(unsigned id, const std::string &label)
{
    BuiltItem *it = find(id);
    if (!it || !it->action) return;
    std::string kept = label.substr(0, label.find('\t'));
    if (!it->hint.isEmpty()) kept += "\t" + it->hint.toStdString();
    it->action->setText(menuLabel(kept, nullptr));
}

void popUpMenu()
{
    qt::State &s = qt::state();
    if (!s.frame) return;
    // The bar's own actions: marks, greying and shortcuts are theirs.
    auto *popup = new QMenu(s.frame);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("ui::popUpMenu"));
    for (QAction *a : s.frame->menuBar()->actions()) popup->addAction(a);
    popup->popup(QCursor::pos());
}

} // namespace ui
