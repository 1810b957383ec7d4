// Finding the program's data files: the current directory, then
// share/quarvel-sr beside the executable's bin/ folder. Works before any
// QApplication exists (the executable is found through /proc/self/exe).
#include "ws_internal.h"

#include <climits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFile(const std::string &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableDir()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, size_t(n));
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

const char *wsFindDataFile(const char *name)
{
    if (!name || !*name) return name;
    if (isFile(name)) return name;
    if (name[0] != '/') {
        const std::string dir = executableDir();
        if (!dir.empty()) {
            const std::string p = dir + "/../share/quarvel-sr/" + name;
            if (isFile(p)) return keep(p);
        }
    }
    return name;
}
