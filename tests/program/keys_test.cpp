// Help > Keys and ? in the picture: one sheet with every menu shortcut and
// every key the picture takes, made from the tables the keys work by.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "actions.h"

#include <sstream>
#include <string>
#include <vector>

using namespace scenario;

namespace {

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The sheet's rows as the dialog shows them: key and what it does.
std::vector<std::pair<std::string, std::string>> sheetRows(ui::Dialog *d)
{
    const std::vector<std::string> keys = lines(textOf(d, IDC_KE_KEYS)), does = lines(textOf(d, IDC_KE_DOES));
    EXPECT_EQ(keys.size(), does.size()) << "the columns do not pair up";
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t i = 0; i < keys.size() && i < does.size(); ++i) rows.push_back({keys[i], does[i]});
    return rows;
}

bool listed(const std::vector<std::pair<std::string, std::string>> &rows, const std::string &key,
            const std::string &part = "")
{
    for (const auto &r : rows)
        if (r.first == key && r.second.find(part) != std::string::npos) return true;
    return false;
}

// The picture's named keys as a person reads them on a keyboard: written
// here, not taken from the program.
struct NamedKey {
    ui::Key key;
    const char *name;
};
const NamedKey namedKeys[] = {
    {ui::Key::Backspace, "Backspace"}, {ui::Key::Tab, "Tab"},     {ui::Key::Enter, "Enter"},
    {ui::Key::Space, "Space"},         {ui::Key::PageUp, "Page Up"}, {ui::Key::PageDown, "Page Down"},
    {ui::Key::End, "End"},             {ui::Key::Home, "Home"},   {ui::Key::Left, "Left"},
    {ui::Key::Up, "Up"},               {ui::Key::Right, "Right"}, {ui::Key::Down, "Down"},
    {ui::Key::Insert, "Insert"},       {ui::Key::Delete, "Delete"},
};

} // namespace

// Every shortcut of the menus is on the sheet with its item, and every key
// that changes the view in the picture is on it by name; the sheet opens
// from the menu and from ?, once.
SCENARIO(KeySheet, ListsEveryShortcutAndEveryKeyThePictureTakes)
{
    ASSERT_TRUE(settle());
    ui::Dialog *d = openDialog(IDM_KEYS);
    ASSERT_NE(d, nullptr);
    const auto rows = sheetRows(d);
    unsigned shortcuts = 0;
    for (const Action &a : actions()) {
        if (a.shortcut.none()) continue;
        ++shortcuts;
        std::string label;
        for (const char *p = a.label; *p; ++p)
            if (*p != '~') label += *p;
        while (label.back() == '.') label.pop_back();
        EXPECT_TRUE(listed(rows, actionShortcut(a), label)) << actionShortcut(a) << " " << label << " is not on the sheet";
    }
    EXPECT_GE(shortcuts, 10u);
    EXPECT_TRUE(listed(rows, "Ctrl+Z", "Edit > Undo"));
    ui::test::closeDialog(*d);

    // Each key pressed in the picture: one that moves the view is listed.
    unsigned moving = 0;
    for (const NamedKey &k : namedKeys)
        for (unsigned mods : {0u, unsigned(ui::Shift)}) {
            if (k.key == ui::Key::Home) continue; // a menu shortcut, listed above
            const viewSettings before = view;
            ui::test::press(k.key, mods);
            if (viewShowsSame(&before, &view)) continue;
            ++moving;
            EXPECT_TRUE(listed(rows, k.name)) << k.name << " moves the view but is not on the sheet";
        }
    EXPECT_GE(moving, 6u);
    EXPECT_TRUE(listed(rows, "Ctrl", "ten times"));

    // ? in the picture opens it, and a second ? raises the same one.
    const std::size_t open = ui::test::dialogs().size();
    ui::test::type(U'?', ui::Shift);
    ASSERT_NE(ui::test::dialog(DLG_KEYS), nullptr) << "? did not open the sheet";
    ui::test::type(U'?', ui::Shift);
    EXPECT_EQ(ui::test::dialogs().size(), open + 1) << "a second sheet opened";
    ui::test::closeMainWindow();
}
