// The real program's start-up with each of its textures (object.tex,
// grass.tex) wrong in each way a file can be wrong: the program starts (a
// watchdog of a few seconds ends a start that blocks), says so in exactly
// one line that names the file and the reason, and runs: it draws, its
// commands work, and help is asked for its panels.
//
// Each row is a folder of its own with good copies of the shipped files and
// the faulty one, and the program runs in a child process from there on the
// recording back end. The test binary lives away from bin/, so the program
// finds no other copy in its data folder.
//
// The help library is read by the window layer's help viewer, not by the
// program, and the recording back end has no viewer: the same rows for
// Quarvel-SR.hlp run the real binary on the Qt back end
// (data_files_e2e_test.cpp).
#include "data_faults.h"
#include "file_access.h"
#include "scenario.h"

#include "Quarvel-SR.h"
#include "ui_test.h"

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

using namespace data_faults;

void runsOnScript()
{
    EXPECT_GT(paints(), 0u) << "nothing was drawn";
    // Texturing draws with or without a texture in the slot.
    const unsigned before = paints();
    command(IDM_TEXTURE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_GT(paints(), before);
    command(IDM_HELP_GENERAL);
    EXPECT_EQ(ui::test::lastHelpPanel(), 100u) << "general help asks for panel 100";
    EXPECT_EQ(ui::test::helpLibrary(), "Quarvel-SR.hlp");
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

INSTANTIATE_TEST_SUITE_P(Table, DataFileFault, testing::Combine(testing::ValuesIn(kFaults), testing::ValuesIn(kTextures)),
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

INSTANTIATE_TEST_SUITE_P(Table, DataFolderFifo, testing::ValuesIn(kTextures),
                         [](const testing::TestParamInfo<DataFile> &i) { return std::string(i.param.name); });
