// Inside ui/qt only: the help viewer (index, back, help on using help, and a
// browser showing one panel of the help library at a time, or the index as
// a list).
#pragma once

#include "qt_internal.h"

#include "help_library.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QListView;
class QStackedWidget;
class QTextBrowser;

namespace ui::qt {

class IndexModel;

class HelpViewer {
public:
    HelpViewer(const std::string &title, const std::string &library);
    ~HelpViewer();
    // Shows page `page` (a panel, or one of the pages below) and keeps it for Back.
    void show(int page);
    void back();

    enum : int { IndexPage = 0, UsingHelpPage = -1, UnreadablePage = -3 };
    QPointer<QWidget> window;
    int shownPage = 0; // what shows now (a panel, IndexPage, UsingHelpPage or UnreadablePage)

private:
    void render(int page);
    QStackedWidget *pages = nullptr; // the browser, or the index
    QTextBrowser *browser = nullptr;
    QListView *index = nullptr;
    IndexModel *indexModel = nullptr;
    bool indexMade = false;
    help::Library library;
    std::string path;
    std::vector<int> history; // pages shown, the current one last
};

} // namespace ui::qt
