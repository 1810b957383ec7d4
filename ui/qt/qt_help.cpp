// Online help: the help viewer over the help library (ui/help), and the F1
// key, which picks the panel from the help tables for the highlighted menu
// item or the focused control of the active window.
#include "qt_help.h"

#include "qt_dialog.h"
#include "qt_side.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace ui::qt {

// The index as a list model: the view asks only for the rows in sight, so
// showing an index of any size takes time in proportion to its rows (made
// once per library), not the minutes rich-text lists took.
class IndexModel : public QAbstractListModel {
public:
    void setRows(std::vector<help::IndexRow> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int panelAt(int row) const { return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].panel : 0; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size())) return {};
        const help::IndexRow &r = rows_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(r.kind == help::IndexRow::Subentry ? "    " + r.text : r.text);
        case Qt::FontRole:
            if (r.kind == help::IndexRow::Heading) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            // Entries that lead to a panel look like the panels' links.
            if (r.panel) return QGuiApplication::palette().link();
            return {};
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return panelAt(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    }

private:
    std::vector<help::IndexRow> rows_;
};

namespace {

std::string missingPanelHtml(int id)
{
    return "<h2>Help</h2><p>The help library has no panel " + std::to_string(id) + ".</p>";
}

} // namespace

HelpViewer::HelpViewer(const std::string &title, const std::string &libraryName)
{
    path = findDataFile(libraryName);
    library = help::loadLibrary(path);
    // Said once, as for the texture files; the viewer repeats it in place of every panel.
    if (!library.ok) std::fputs(help::failureLine(path, library).c_str(), stderr);

    auto *w = new QWidget(nullptr, Qt::Window);
    w->setWindowTitle(QString::fromStdString(title.empty() ? std::string("Help") : title));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(w);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(bar->addAction(QStringLiteral("Index")), &QAction::triggered, w, [this] { show(IndexPage); });
    QObject::connect(bar->addAction(QStringLiteral("Back")), &QAction::triggered, w, [this] { back(); });
    QObject::connect(bar->addAction(QStringLiteral("Using help")), &QAction::triggered, w,
                     [this] { show(UsingHelpPage); });
    layout->addWidget(bar);
    browser = new QTextBrowser(w);
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, w, [this](const QUrl &url) {
        if (url.scheme() == QLatin1String("panel")) show(url.path().toInt());
    });
    index = new QListView(w);
    indexModel = new IndexModel;
    indexModel->setParent(index);
    index->setModel(indexModel);
    index->setUniformItemSizes(true); // no row is measured but those shown
    index->setEditTriggers(QAbstractItemView::NoEditTriggers);
    index->setAccessibleName(QStringLiteral("Help index"));
    // A click follows the entry, as a link does; so does Enter on the current one.
    QObject::connect(index, &QListView::clicked, w, [this](const QModelIndex &i) {
        if (const int panel = indexModel->panelAt(i.row())) show(panel);
    });
    auto *follow = new QAction(index);
    follow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    follow->setShortcutContext(Qt::WidgetShortcut);
    index->addAction(follow);
    QObject::connect(follow, &QAction::triggered, w, [this] {
        if (const int panel = indexModel->panelAt(index->currentIndex().row())) show(panel);
    });
    pages = new QStackedWidget(w);
    pages->addWidget(browser);
    pages->addWidget(index);
    layout->addWidget(pages);
    // Beside the program's window rather than on top of it: the right-hand
    // side of the screen, near the top.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    w->resize(std::min(520, avail.width() / 2), std::min(560, avail.height() * 2 / 3));
    w->move(avail.right() + 1 - w->width() - avail.width() / 40, avail.top() + avail.height() / 12);
    window = w;
}

HelpViewer::~HelpViewer() { delete window.data(); }

void HelpViewer::show(int page)
{
    history.push_back(page);
    render(page);
}

void HelpViewer::back()
{
    if (history.size() < 2) return;
    history.pop_back();
    render(history.back());
}

// Shows page `page` without touching the history.
void HelpViewer::render(int page)
{
    std::string html;
    int shown = page;
    if (page == UsingHelpPage) {
        html = help::usingHelpHtml(); // needs no library
    } else if (!library.ok) {
        html = help::unreadableLibraryHtml(path, library.error);
        shown = UnreadablePage;
    } else if (page == IndexPage) {
        if (!indexMade) {
            indexModel->setRows(help::indexRows(library));
            indexMade = true;
        }
        index->scrollToTop();
        pages->setCurrentWidget(index);
    } else if (const help::Panel *p = library.find(page)) {
        html = p->html;
    } else {
        html = missingPanelHtml(page);
    }
    if (shown != IndexPage) {
        browser->setHtml(QString::fromStdString(html));
        pages->setCurrentWidget(browser);
    }
    shownPage = shown;
    if (QWidget *w = window) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

namespace {

// The panel for `item` in window `windowId` of the help tables: the item's
// own, else the window's; 0 when the tables name neither.
unsigned tablePanel(unsigned windowId, unsigned item)
{
    const auto &tables = state().helpTables;
    auto t = tables.find(windowId);
    if (t == tables.end()) return 0;
    if (item) {
        auto it = t->second.items.find(item);
        if (it != t->second.items.end()) return it->second;
    }
    return t->second.panel;
}

unsigned menuItemPanel(const BuiltItem *it)
{
    const unsigned mainWindow = state().window.helpWindow;
    if (!it) return tablePanel(mainWindow, 0);
    if (it->row.helpPanel) return it->row.helpPanel;
    return tablePanel(mainWindow, it->row.id);
}

// The panel F1 asks for, from what Qt says is active; 0 when none.
unsigned contextPanel(QObject *receiver)
{
    State &s = state();
    if (QWidget *popup = QApplication::activePopupWidget()) {
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu) return 0;
        const BuiltItem *active = itemOf(menu->activeAction());
        return menuItemPanel(active ? active : itemOf(menu->menuAction()));
    }
    // The key goes to the widget with the keyboard first: it is the receiver.
    QWidget *focus = qobject_cast<QWidget *>(receiver);
    QWidget *top = focus ? focus->window() : nullptr;
    if (!top && receiver && receiver == static_cast<QObject *>(s.surface.data())) top = s.frame;
    if (!top) return 0;
    // A dialog, floating or a pane of the main window, with its focused control.
    if (QtDialog *d = dialogOf(focus)) return tablePanel(d->templateId, controlOfWidget(d, focus));
    auto it = s.owners.find(top);
    if (it == s.owners.end()) return 0;
    if (it->second.kind == Owner::Side) return tablePanel(sideHelpWindow(it->second.side), 0);
    if (it->second.kind != Owner::Main) return 0;
    // A menu title highlighted on the bar, with its menu still closed.
    if (s.frame && s.frame->menuWidget())
        if (auto *bar = qobject_cast<QMenuBar *>(s.frame->menuWidget()))
            if (const BuiltItem *item = itemOf(bar->activeAction())) return menuItemPanel(item);
    return tablePanel(s.window.helpWindow, 0);
}

class HelpKeyFilter : public QObject {
protected:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_F1) return false;
        State &s = state();
        if (!s.help) return false;
        const unsigned panel = contextPanel(receiver);
        if (!panel) return false;
        // The help viewer comes up instead of the menu.
        while (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        if (s.frame)
            if (auto *bar = qobject_cast<QMenuBar *>(s.frame->menuWidget())) bar->setActiveAction(nullptr);
        s.help->show(int(panel));
        return true;
    }
};

} // namespace

void installHelpKey()
{
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new HelpKeyFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void destroyHelp()
{
    state().help.reset();
    state().helpTables.clear();
}

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

void setHelp(const std::string &title, const std::string &library, std::vector<HelpWindow> windows)
{
    State &s = state();
    if (!haveApp()) return;
    s.help = std::make_unique<HelpViewer>(title, library);
    s.helpTables.clear();
    for (const HelpWindow &w : windows) {
        HelpTable &t = s.helpTables[w.window];
        t.panel = w.panel;
        for (const HelpItem &i : w.items) t.items[i.item] = i.panel;
    }
}

void showHelp(unsigned panel)
{
    if (HelpViewer *h = state().help.get()) h->show(panel ? int(panel) : HelpViewer::UsingHelpPage);
}

void showHelpIndex()
{
    if (HelpViewer *h = state().help.get()) h->show(HelpViewer::IndexPage);
}

} // namespace ui
