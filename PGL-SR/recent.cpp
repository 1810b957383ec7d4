// File > Open Recent: the model and scene files opened last, newest first,
// one path a line in a setting, so that the list outlives the run.
#include "program.h"

#include "Quarvel-SR.h"

#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

const char *const recentSetting = "recent/files";

std::string absolute(const std::string &path)
{
    char full[PATH_MAX];
    return realpath(path.c_str(), full) ? std::string(full) : path;
}

} // namespace

std::vector<std::string> RecentFiles()
{
    std::vector<std::string> files;
    std::istringstream in(ui::setting(recentSetting));
    for (std::string line; std::getline(in, line) && files.size() < RECENT_FILES;)
        if (!line.empty()) files.push_back(line);
    return files;
}

void NoteRecentFile(const std::string &path)
{
    const std::string file = absolute(path);
    std::string kept = file;
    std::size_t count = 1;
    for (const std::string &f : RecentFiles())
        if (f != file && count++ < RECENT_FILES) kept += "\n" + f;
    ui::setSetting(recentSetting, kept);
    RecentFilesFollow();
}

void RecentFilesFollow()
{
    const std::vector<std::string> files = RecentFiles();
    std::vector<ui::MenuItem> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ui::MenuItem m;
        m.id = IDM_RECENT_FIRST + unsigned(i);
        m.kind = ui::ItemKind::Command;
        // The number is the mnemonic; the name alone, the folder when it is needed.
        m.label = "~" + std::to_string(i + 1) + " " + files[i].substr(files[i].rfind('/') + 1);
        items.push_back(m);
    }
    ui::setSubmenuItems(IDM_RECENT, items);
    ui::setGreyed(IDM_RECENT, files.empty());
}

void OpenRecentFile(std::size_t index)
{
    const std::vector<std::string> files = RecentFiles();
    if (index >= files.size()) return;
    const std::string &f = files[index];
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".qsr") == 0)
        OpenSceneFile(f.c_str());
    else
        OpenModelFile(f.c_str());
}
