// The data files of the program and every way a file can be wrong, as
// rows for the scenarios that start the program with one of them faulty
// (data_files_test.cpp on the recording back end, data_files_e2e_test.cpp
// with the real binary), and the check of what it then says: exactly one
// line that names the file and the reason, or none.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace data_faults {

namespace fs = std::filesystem;

struct DataFile {
    const char *name; // in test names
    const char *file;
    bool help;        // the help library, else a texture
};
const DataFile kDataFiles[] = {
    {"ObjectTexture", "object.tex", false},
    {"GrassTexture", "grass.tex", false},
    {"HelpLibrary", "Quarvel-SR.hlp", true},
};
// The files whose faults the program itself reads and tells.
const DataFile kTextures[] = {kDataFiles[0], kDataFiles[1]};

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline bool writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}
inline bool sparseFile(const std::string &path, long long size)
{
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ftruncate(fd, off_t(size)) == 0; // no disk used
    close(fd);
    return ok;
}

// Each fault turns the good copy at `path` (its bytes in `good`) into the
// faulty file; a reason of nullptr means that no message is due, and a '*'
// in a reason stands for any text.
struct Fault {
    const char *name;
    bool (*make)(const std::string &path, const std::string &good, bool help);
    const char *textureReason;
    const char *helpReason;
    bool heldToPermissions = false; // the program reads as root would without its override
};

const Fault kFaults[] = {
    {"Missing", [](const std::string &p, const std::string &, bool) { return fs::remove(p); },
     "No such file or directory", "No such file or directory"},
    {"Empty", [](const std::string &p, const std::string &, bool) { return writeBytes(p, ""); },
     "file too short (0 bytes, need 49172)", "the library is empty: it has no :panel line"},
    {"Truncated",
     [](const std::string &p, const std::string &good, bool) { return writeBytes(p, good.substr(0, good.size() / 2)); },
     "file too short (24586 bytes, need 49172)", "line *"},
    // A texture has no signature: bytes of the right length are texels.
    {"Random",
     [](const std::string &p, const std::string &, bool) {
         std::mt19937 gen(20240613);
         std::string bytes(49172, '\0');
         for (char &c : bytes) c = char(gen() & 0xFF);
         return writeBytes(p, bytes);
     },
     nullptr, "line *: the text is not valid UTF-8"},
    {"Huge",
     [](const std::string &p, const std::string &, bool help) {
         return sparseFile(p, help ? 4LL << 30 : 64LL * 1024 * 1024 + 1);
     },
     "file too large (67108865 bytes, limit 67108864)", "file too large (4294967296 bytes, limit 4194304)"},
    {"Directory", [](const std::string &p, const std::string &, bool) { return fs::remove(p) && fs::create_directory(p); },
     "a directory, not a texture file", "a directory, not a help library"},
    {"Fifo", [](const std::string &p, const std::string &, bool) { return fs::remove(p) && mkfifo(p.c_str(), 0644) == 0; },
     "a FIFO, not a texture file", "a FIFO, not a help library"},
    {"LinkToDevZero",
     [](const std::string &p, const std::string &, bool) { return fs::remove(p) && symlink("/dev/zero", p.c_str()) == 0; },
     "a character device, not a texture file", "a character device, not a help library"},
    {"DanglingLink",
     [](const std::string &p, const std::string &, bool) { return fs::remove(p) && symlink("gone", p.c_str()) == 0; },
     "No such file or directory", "No such file or directory"},
    {"LoopingLink",
     [](const std::string &p, const std::string &, bool) {
         const std::string name = fs::path(p).filename().string();
         return fs::remove(p) && symlink((name + ".loop").c_str(), p.c_str()) == 0 &&
                symlink(name.c_str(), (p + ".loop").c_str()) == 0;
     },
     "Too many levels of symbolic links", "Too many levels of symbolic links"},
    {"Unreadable", [](const std::string &p, const std::string &, bool) { return chmod(p.c_str(), 0) == 0; },
     "Permission denied", "Permission denied", true},
};

using Row = std::tuple<Fault, DataFile>;

// Rows print as their names, not their bytes.
inline void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }
inline void PrintTo(const DataFile &f, std::ostream *os) { *os << f.name; }

// `text` matches `pattern`, in which '*' stands for any run of characters.
inline bool matchesPattern(const std::string &text, const std::string &pattern)
{
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos) return text == pattern;
    const std::string head = pattern.substr(0, star);
    if (text.compare(0, head.size(), head) != 0) return false;
    const std::string rest = pattern.substr(star + 1);
    for (std::size_t at = head.size(); at <= text.size(); ++at)
        if (matchesPattern(text.substr(at), rest)) return true;
    return false;
}

// The child's standard error holds exactly the program's lines that are due:
// one naming the file and the reason, or none.
class SaysItOnce : public testing::MatcherInterface<const std::string &> {
public:
    SaysItOnce(std::string expected) : expected_(std::move(expected)) {}
    bool MatchAndExplain(const std::string &err, testing::MatchResultListener *listener) const override
    {
        std::vector<std::string> said;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Quarvel - SR: ", 0) == 0) said.push_back(line);
        if (expected_.empty()) {
            *listener << said.size() << " messages";
            return said.empty();
        }
        if (said.size() != 1) {
            *listener << said.size() << " messages";
            return false;
        }
        *listener << "said: " << said[0];
        return matchesPattern(said[0], expected_);
    }
    void DescribeTo(std::ostream *os) const override
    {
        if (expected_.empty()) *os << "has no line of the program's";
        else *os << "has exactly one line of the program's, matching: " << expected_;
    }

private:
    std::string expected_;
};


} // namespace data_faults
