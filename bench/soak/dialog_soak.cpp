// Soak of the control dialogs: the real program (its real start-up and
// event loop, in this process, on the recording back end ui/null: no X
// server) opens and closes each of its four control dialogs ROUNDS times
// (default 1,000), through the menu command and a click on OK as a user
// would, and prints its memory (RSS and heap) and the window objects the
// back end holds at the start and at the end, and the time per dialog in
// the first and the last hundred rounds. A dialog that is closed but kept
// shows as growth of all of them.
//
//   build/bench/soak/dialog_soak [ROUNDS]
//
// Run by hand; the test suite runs it for 20 rounds (dialog_soak_smoke),
// which shows that it still runs, not its figures.
#include "program.h"

#include "Quarvel-SR.h"
#include "soak_support.h"
#include "ui_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct ControlDialog {
    const char *name;
    unsigned command, dialog, ok;
};
const ControlDialog dialogs[] = {
    {"Translation Control", IDM_TRANSLATE, DLG_TRANSLATE, IDC_TR_OK},
    {"Rotation Control", IDM_ROTATE, DLG_ROTATE, IDC_RO_OK},
    {"Time Control", IDM_TIME, DLG_TIME, IDC_TI_OK},
    {"Speed Control", IDM_SPEED, DLG_SPEED, IDC_SP_OK},
};
constexpr int dialogKinds = int(sizeof dialogs / sizeof dialogs[0]);

int rounds = 1000;
int failures = 0;

using Clock = std::chrono::steady_clock;

struct Reading {
    long rssKiB;
    long heapKiB;
    long windows;
};

Reading read()
{
    ui::test::settle();
    return {residentKiB(), heapInUseKiB(), long(ui::test::windowObjects())};
}

// One round: each dialog opened from its menu command and closed with OK.
void oneRound()
{
    for (const ControlDialog &d : dialogs) {
        ui::test::choose(d.command);
        ui::Dialog *dlg = ui::test::dialog(d.dialog);
        if (!dlg || !ui::test::click(*dlg, d.ok)) {
            if (++failures < 5) std::fprintf(stderr, "%s did not open or close\n", d.name);
            continue;
        }
    }
}

double msPerDialog(Clock::duration t, int roundsRun)
{
    return std::chrono::duration<double, std::milli>(t).count() / (roundsRun * dialogKinds);
}

void soak()
{
    const Reading start = read();
    const int window = rounds < 100 ? rounds : 100;
    Clock::duration first{}, last{};
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        oneRound();
        const auto t = Clock::now() - t0;
        if (r < window) first += t;
        if (r >= rounds - window) last += t;
    }
    const Reading end = read();
    if (!ui::test::dialogs().empty()) {
        ++failures;
        std::fprintf(stderr, "%zu dialogs are still open\n", ui::test::dialogs().size());
    }

    const long dialogsOpened = long(rounds) * dialogKinds;
    std::printf("Dialog soak: %d rounds of the %d control dialogs, %ld dialogs opened and closed\n", rounds,
                dialogKinds, dialogsOpened);
    std::printf("%-22s %12s %12s %12s %14s\n", "", "start", "end", "change", "per dialog");
    std::printf("%-22s %12.1f %12.1f %+12.1f %11.2f KiB\n", "resident memory (MiB)", start.rssKiB / 1024.0,
                end.rssKiB / 1024.0, (end.rssKiB - start.rssKiB) / 1024.0,
                double(end.rssKiB - start.rssKiB) / double(dialogsOpened));
    std::printf("%-22s %12.1f %12.1f %+12.1f %11.2f KiB\n", "heap in use (MiB)", start.heapKiB / 1024.0,
                end.heapKiB / 1024.0, (end.heapKiB - start.heapKiB) / 1024.0,
                double(end.heapKiB - start.heapKiB) / double(dialogsOpened));
    std::printf("%-22s %12ld %12ld %+12ld %14.3f\n", "window objects", start.windows, end.windows,
                end.windows - start.windows, double(end.windows - start.windows) / double(dialogsOpened));
    std::printf("time per dialog: %.3f ms in the first %d rounds, %.3f ms in the last %d (ratio %.2f)\n",
                msPerDialog(first, window), window, msPerDialog(last, window), window,
                msPerDialog(last, window) / msPerDialog(first, window));
    if (failures) std::printf("%d dialogs did not open or close\n", failures);
    std::fflush(stdout);
    ui::test::closeMainWindow();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
    // The program reads its data files from the current directory.
    if (chdir(QUARVEL_DATA_DIR) != 0) std::fprintf(stderr, "dialog_soak: cannot enter %s\n", QUARVEL_DATA_DIR);
    // A user who put the welcome card away: no dialog but the soak's.
    ui::test::setSettingForTest(welcomeSetting, "1");
    ui::test::setScript(soak);
    static char name[] = "QUARVEL-SR";
    char *args[] = {name, nullptr};
    const int rc = QuarvelMain(1, args);
    return rc == 0 && failures == 0 ? 0 : 1;
}
