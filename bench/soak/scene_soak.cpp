// Soak of File > Open Scene: the real program (its real start-up and
// event loop, in this process, on the recording back end ui/null) opens two
// scenes in turn ROUNDS times each (default 200), one with an unknown field
// that brings a warning box, and prints the heap in use and the resident
// memory after a warm-up and at the end, per scene opened. Memory kept per
// open shows as growth.
//
//   build/bench/soak/scene_soak [ROUNDS]
//
// Run by hand; the test suite only builds it.
#include "program.h"

#include "soak_support.h"
#include "ui_test.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int rounds = 200;
std::string sceneA, sceneB;

void openBoth()
{
    OpenSceneFile(sceneA.c_str());
    ui::test::settle();
    OpenSceneFile(sceneB.c_str());
    ui::test::settle();
    ui::test::clearBoxes(); // the warning boxes close by themselves here
}

void soak()
{
    for (int r = 0; r < 20; ++r) openBoth();  // warm-up: caches filled once
    ui::test::settle();
    const long heap0 = heapInUseKiB(), rss0 = residentKiB();
    for (int r = 0; r < rounds; ++r) openBoth();
    ui::test::settle();
    const long heap1 = heapInUseKiB(), rss1 = residentKiB();
    const double opens = 2.0 * rounds;
    std::printf("Scene soak: %d rounds of two scenes, %.0f scenes opened after a warm-up of 40\n", rounds, opens);
    std::printf("%-22s %12s %12s %12s %14s\n", "", "start", "end", "change", "per scene");
    std::printf("%-22s %12.1f %12.1f %+12.1f %11.2f KiB\n", "heap in use (MiB)", heap0 / 1024.0, heap1 / 1024.0,
                (heap1 - heap0) / 1024.0, double(heap1 - heap0) / opens);
    std::printf("%-22s %12.1f %12.1f %+12.1f %11.2f KiB\n", "resident memory (MiB)", rss0 / 1024.0, rss1 / 1024.0,
                (rss1 - rss0) / 1024.0, double(rss1 - rss0) / opens);
    std::fflush(stdout);
    ui::test::closeMainWindow();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
    if (chdir(QUARVEL_DATA_DIR) != 0) std::fprintf(stderr, "scene_soak: cannot enter %s\n", QUARVEL_DATA_DIR);
    char folder[] = "/tmp/scene-soak-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    sceneA = std::string(folder) + "/a.qsr";
    sceneB = std::string(folder) + "/b.qsr";
    std::ofstream(sceneA) << R"({"version": 1, "object": "sphere", "speed": 0.3, "readout": true, "legend": true})";
    std::ofstream(sceneB) << R"({"version": 1, "object": "lattice", "speed": -0.6, "fog": true, "colour": "red"})";
    // A user who put the welcome card away: no dialog but the soak's.
    ui::test::setSettingForTest(welcomeSetting, "1");
    ui::test::setScript(soak);
    static char name[] = "QUARVEL-SR";
    char *args[] = {name, nullptr};
    const int rc = QuarvelMain(1, args);
    unlink(sceneA.c_str());
    unlink(sceneB.c_str());
    rmdir(folder);
    return rc;
}
