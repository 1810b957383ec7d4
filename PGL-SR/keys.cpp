// Help > Keys: one sheet of every key, made from the tables that give the
// keys their meaning: the action table's shortcuts (with each item's menu
// path) and the picture's keys (navigation.cpp).
#include "program.h"

#include "Quarvel-SR.h"
#include "actions.h"
#include "resources.h"

#include <string>

namespace {

ui::Dialog *sheet = nullptr;

// A label as people read it: no mnemonic's tilde, no trailing dots.
std::string readable(const char *label)
{
    std::string s;
    for (const char *p = label; *p; ++p)
        if (*p != '~') s += *p;
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// "Menu > Item" for a row of the action table.
std::string menuPath(const Action &a)
{
    std::string path = readable(a.label);
    for (const Action *p = findAction(a.parent); p; p = findAction(p->parent))
        path = readable(p->label) + " > " + path;
    return path;
}

} // namespace

std::vector<PictureKey> KeySheet()
{
    std::vector<PictureKey> rows;
    for (const Action &a : actions()) {
        const std::string key = actionShortcut(a);
        if (!key.empty()) rows.push_back({key, menuPath(a)});
    }
    rows.push_back({"F1", "help on what has the keyboard or the menu item lit"});
    for (const PictureKey &k : PictureKeys()) rows.push_back(k);
    return rows;
}

void OpenKeySheet()
{
    if (sheet) {
        sheet->raise();
        return;
    }
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) {
        sheet = &d;
        std::string keys, does;
        for (const PictureKey &k : KeySheet()) {
            keys += k.name + "\n";
            does += k.does + "\n";
        }
        d.setText(IDC_KE_KEYS, keys);
        d.setText(IDC_KE_DOES, does);
    };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_KE_OK) d.close(1);
    };
    e.closed = [](ui::Dialog &) { sheet = nullptr; };
    ui::openDialog(DialogTemplate(DLG_KEYS), std::move(e));
}
