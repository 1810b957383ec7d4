// The real program's start-up with each of its data files (object.tex,
// grass.tex, Quarvel-SR.hlp) wrong in each way a file can be wrong: the
// program starts (a watchdog of a few seconds ends a start that blocks),
// says so in exactly one line that names the file and the reason, and runs:
// it draws, its commands work, and help shows either its panels or the page
// that says the library could not be read.
//
// Each row is a folder of its own with good copies of the shipped files and
// the faulty one, and the program runs in a child process from there. The
// test binary lives away from bin/, so the program finds no other copy in
// its data folder.
#include "file_access.h"
#include "scenario.h"

#include "Quarvel-SR.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace scenario;

namespace {

// A normal start takes well under a second; a start that blocks meets this.
constexpr unsigned kStartWatchdogSeconds = 30;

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

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
bool writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}
bool sparseFile(const std::string &path, long long size)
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
[[maybe_unused]] void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }
[[maybe_unused]] void PrintTo(const DataFile &f, std::ostream *os) { *os << f.name; }

// `text` matches `pattern`, in which '*' stands for any run of characters.
bool matchesPattern(const std::string &text, const std::string &pattern)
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

bool helpUnreadable = false; // set by the row, read by the script in the child

void runsOnScript()
{
    EXPECT_GT(paints(), 0u) << "nothing was drawn";
    // Texturing draws with or without a texture in the slot.
    const unsigned before = paints();
    command(IDM_TEXTURE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_GT(paints(), before);
    command(IDM_HELP_GENERAL);
    EXPECT_EQ(wsTestLastHelpPanel(), helpUnreadable ? -3 : 100)
        << "general help shows panel 100, or the page that says the library could not be read";
}

bool inDeathTestChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

// The row's folder: made by the parent, handed to the child (which runs the
// test's body again) through the environment.
constexpr const char *kRowDirVariable = "QUARVEL_DATA_ROW_DIR";

class DataFileFault : public testing::TestWithParam<Row> {
protected:
    void TearDown() override
    {
        if (dir_.empty() || inDeathTestChild()) return;
        std::error_code ec;
        for (auto &e : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

} // namespace

TEST_P(DataFileFault, StartsSaysSoOnceAndRuns)
{
    const Fault &fault = std::get<0>(GetParam());
    const DataFile &file = std::get<1>(GetParam());
    helpUnreadable = file.help;
    if (inDeathTestChild()) {
        const char *d = std::getenv(kRowDirVariable);
        ASSERT_NE(d, nullptr);
        dir_ = d;
    } else {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        for (const DataFile &f : kDataFiles)
            fs::copy_file(std::string(dataDir) + "/" + f.file, dir_ + "/" + f.file);
        const std::string path = dir_ + "/" + file.file;
        ASSERT_TRUE(fault.make(path, readBytes(path), file.help)) << "could not make the faulty file";
        setenv(kRowDirVariable, dir_.c_str(), 1);
    }
    const char *reason = file.help ? fault.helpReason : fault.textureReason;
    const std::string expected =
        !reason ? std::string()
                : std::string("Quarvel - SR: cannot read ") + (file.help ? "help library" : "texture") + " \"" +
                      file.file + "\": " + reason;
    EXPECT_EXIT(
        {
            if (fault.heldToPermissions && !holdToFilePermissions()) std::_Exit(9);
            run(runsOnScript, dir_.c_str(), kStartWatchdogSeconds);
        },
        testing::ExitedWithCode(0), testing::MakeMatcher(new SaysItOnce(expected)));
}

INSTANTIATE_TEST_SUITE_P(Table, DataFileFault, testing::Combine(testing::ValuesIn(kFaults), testing::ValuesIn(kDataFiles)),
                         [](const testing::TestParamInfo<Row> &i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// ---- A faulty file in the data folder, with none in the current folder ------
//
// The program looks in its data folder (beside bin/) when the current folder
// has no such file. A FIFO there was once passed by, and the reader then
// looked for the bare name and said "No such file or directory". The test
// binary runs as a copy of itself in a folder of its own, bin/ beside a
// share/quarvel-sr that holds the FIFO, so that the row's data folder is its
// alone.

namespace {

constexpr const char *kCopyVariable = "QUARVEL_DATA_FOLDER_COPY";

std::string commandOutput(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class DataFolderFifo : public testing::TestWithParam<DataFile> {};

} // namespace

TEST_P(DataFolderFifo, IsNamedAsAFifo)
{
    const DataFile &file = GetParam();
    helpUnreadable = file.help;
    if (const char *cwd = std::getenv(kCopyVariable)) run(runsOnScript, cwd, kStartWatchdogSeconds); // in the copy
    std::string tmpl = (fs::temp_directory_path() / "quarvel-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/quarvel-sr");
    fs::create_directories(root / "work"); // the current folder: no data files
    const fs::path copy = root / "bin" / "data_files_test";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
    for (const DataFile &f : kDataFiles)
        if (f.file != std::string(file.file))
            fs::copy_file(std::string(dataDir) + "/" + f.file, root / "share/quarvel-sr" / f.file);
    const fs::path fifo = root / "share/quarvel-sr" / file.file;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    const std::string filter = std::string("--gtest_filter=") +
                               testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string err = commandOutput(std::string(kCopyVariable) + "='" + (root / "work").string() + "' '" +
                                          copy.string() + "' '" + filter + "' 2>&1 >/dev/null");
    const std::string expected = std::string("Quarvel - SR: cannot read ") + (file.help ? "help library" : "texture") +
                                 " \"" + (root / "bin").string() + "/../share/quarvel-sr/" + file.file +
                                 "\": a FIFO, not " + (file.help ? "a help library" : "a texture file");
    const testing::Matcher<const std::string &> saysIt = testing::MakeMatcher(new SaysItOnce(expected));
    EXPECT_TRUE(saysIt.Matches(err)) << "expected one line: " << expected << "\nthe copy said:\n" << err;
    std::error_code ec;
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Table, DataFolderFifo, testing::ValuesIn(kDataFiles),
                         [](const testing::TestParamInfo<DataFile> &i) { return std::string(i.param.name); });
