// Finding the program's data files: the current directory, then the data
// folder the program named (wsResources.dataFolder), relative to the folder
// of the executable. Works before any QApplication exists (the executable is
// found through /proc/self/exe).
#include "ws_internal.h"

#include <climits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whatever is there - a file, a FIFO, a folder, a device - is the one the
// program reads (as quarvel-render does), so that its reader names it and
// says what is wrong with it, instead of the search passing it by for a
// name that does not exist.
bool isThere(const std::string &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::string executablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string executableDir()
{
    const std::string path = executablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Returned paths must stay valid; each distinct one is kept once.
const char *keep(const std::string &s)
{
    static std::set<std::string> kept;
    return kept.insert(s).first->c_str();
}

} // namespace

namespace ws {

std::string executableName()
{
    const std::string path = executablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace ws

const char *wsFindDataFile(const char *name)
{
    if (!name || !*name) return name;
    if (isThere(name)) return name;
    const wsResources *res = ws::state().res;
    if (name[0] != '/' && res && res->dataFolder && *res->dataFolder) {
        const std::string dir = executableDir();
        if (!dir.empty()) {
            const std::string p = dir + "/" + res->dataFolder + "/" + name;
            if (isThere(p)) return keep(p);
        }
    }
    return name;
}
