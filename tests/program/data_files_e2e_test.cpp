// The real binary's start-up with its help library (Quarvel-SR.hlp) wrong
// in each way a file can be wrong: the help viewer of the Qt back end reads
// it, so these rows run QUARVEL-SR itself (the textures' rows, which the
// program reads, run in-process: data_files_test.cpp). The program starts
// (a start that blocks meets the wait for its window), says so in exactly
// one line that names the library and the reason (or, where the name leads
// to no file, reads the shipped one from its data folder and says
// nothing), shows its window and its
// help viewer (with its panels or the page that says the library could not
// be read), and quits in order when its window is closed.
#include "data_faults.h"
#include "x_server.h"

#include "real_binary.h"

#include <linux/capability.h>
#include <sys/prctl.h>

#include <filesystem>
#include <string>

using namespace real_binary;
using namespace data_faults;

namespace {

const DataFile &helpLibrary() { return kDataFiles[2]; }

// Starts `binary` in `dir`, its output to `log`; with `heldToPermissions`
// it runs without root's power to read any file (the capabilities gone from
// what it may ever have, so that its exec does not give them back).
pid_t start(const std::string &binary, const std::string &dir, const std::string &log, bool heldToPermissions)
{
    if (!heldToPermissions) return spawn({binary}, dir, {}, log);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    _exit(Child(spawn({binary}, dir, {}, log)).wait(120000).value_or(125));
}

// A folder of the program's own: root/bin/QUARVEL-SR, an empty
// root/share/quarvel-sr, and root/work to run in with good copies of the
// data files.
struct Install {
    fs::path root, binary, data, work;
};
Install install()
{
    Install i;
    const std::string made = makeTempDir();
    if (made.empty()) return i;
    i.root = made;
    i.binary = i.root / "bin" / "QUARVEL-SR";
    i.data = i.root / "share" / "quarvel-sr";
    i.work = i.root / "work";
    fs::create_directories(i.root / "bin");
    fs::create_directories(i.data);
    fs::create_directories(i.work);
    fs::copy_file(QUARVEL_BINARY, i.binary);
    for (const DataFile &f : kDataFiles) fs::copy_file(std::string(QUARVEL_DATA_DIR) + "/" + f.file, i.work / f.file);
    return i;
}

void removeInstall(const Install &i)
{
    std::error_code ec;
    for (auto &e : fs::recursive_directory_iterator(i.root, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(i.root, ec);
}

// Runs the program of `in`, opens its help with F1 and closes its window;
// returns what it wrote on its standard error and output.
std::string runAndClose(const Install &in, bool heldToPermissions)
{
    Display *dpy = holdXServer();
    EXPECT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    if (!dpy) return "";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const std::string log = (in.root / "output.txt").string();
    Child program(start(in.binary.string(), in.work.string(), log, heldToPermissions));
    const Window main = waitForWindow(dpy, "Quarvel - SR", 60000, program);
    EXPECT_NE(main, 0u) << "no main window; output:\n" << readFile(log);
    if (!main) return readFile(log);
    // The help viewer comes, whatever the library holds.
    focus(dpy, main);
    EXPECT_EQ(xdotool({"key", "--clearmodifiers", "F1"}), 0);
    EXPECT_NE(waitForWindow(dpy, "Help for Quarvel - SR", 20000, program), 0u) << "F1 showed no help viewer";
    requestClose(dpy, main);
    const std::optional<int> status = program.wait(60000);
    EXPECT_TRUE(status.has_value()) << "the program did not end when its window was closed";
    EXPECT_EQ(status.value_or(-1), 0);
    return readFile(log);
}

class HelpLibraryFault : public testing::TestWithParam<Fault> {};

} // namespace

TEST_P(HelpLibraryFault, StartsSaysSoOnceAndQuits)
{
    const Fault &fault = GetParam();
    const Install in = install();
    ASSERT_FALSE(in.root.empty());
    const std::string path = (in.work / helpLibrary().file).string();
    ASSERT_TRUE(fault.make(path, readBytes(path), true)) << "could not make the faulty file";
    const std::string output = runAndClose(in, fault.heldToPermissions);
    const std::string expected = !fault.helpReason ? std::string()
                                                   : std::string("Quarvel - SR: cannot read help library \"") +
                                                         helpLibrary().file + "\": " + fault.helpReason;
    const testing::Matcher<const std::string &> saysIt = testing::MakeMatcher(new SaysItOnce(expected));
    EXPECT_TRUE(saysIt.Matches(output)) << "expected one line: " << expected << "\nthe program said:\n" << output;
    removeInstall(in);
}

INSTANTIATE_TEST_SUITE_P(Table, HelpLibraryFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault> &i) { return std::string(i.param.name); });

// A FIFO in the data folder, with no library in the current folder: named
// as a FIFO, in the data folder (a FIFO there was once passed by, and the
// bare name then said "No such file or directory").
TEST(HelpLibraryInTheDataFolder, AFifoIsNamedAsAFifo)
{
    const Install in = install();
    ASSERT_FALSE(in.root.empty());
    fs::remove(in.work / helpLibrary().file);
    ASSERT_EQ(mkfifo((in.data / helpLibrary().file).c_str(), 0644), 0);
    const std::string output = runAndClose(in, false);
    const std::string expected = "Quarvel - SR: cannot read help library \"" + (in.root / "bin").string() +
                                 "/../share/quarvel-sr/" + helpLibrary().file + "\": a FIFO, not a help library";
    const testing::Matcher<const std::string &> saysIt = testing::MakeMatcher(new SaysItOnce(expected));
    EXPECT_TRUE(saysIt.Matches(output)) << "expected one line: " << expected << "\nthe program said:\n" << output;
    removeInstall(in);
}
