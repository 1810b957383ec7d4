// Time to show Help > Index against the number of index terms, in the real
// help viewer (ui/qt): one panel whose :index lines hold N distinct terms, N from
// 5,000 to 50,000. Beside it, in the same run, the time to read and parse
// the same library, which is linear in its text: a ratio of the two that
// stays the same down the table is a display in time linear in the index.
// (Shown as rich text with lists, as the help window once did, the index
// took 1.7 s, 4.6 s, 18 s and 80 s for 5k, 10k, 20k and 40k terms.)
//
//   xvfb-run -a build/bench/help/help_display_bench [--quick]
#include "help_library.h"
#include "library_with_terms.h"
#include "ui.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const long sizes[] = {5000, 10000, 20000, 40000, 50000};
bool quick = false;
std::string path;
double firstPerTerm = 0;

double parse(const std::string &file)
{
    const auto start = Clock::now();
    const help::Library lib = help::loadLibrary(file);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return lib.ok ? ms : -1;
}

// Size `at` of the table: a viewer of its library shows the index, and the
// time runs until the work queued after it is reached, once the window
// system has handled what showing it posted (laid out and painted).
void measure(std::size_t at)
{
    if (at >= std::size(sizes) || (quick && sizes[at] > 5000)) {
        ui::quit();
        return;
    }
    const long n = sizes[at];
    std::ofstream(path) << libraryWithTerms(n);
    ui::setHelp("Help", path, {});
    const auto start = Clock::now();
    ui::showHelpIndex();
    ui::later([at, n, start] {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double perTerm = 1000.0 * ms / double(n);
        if (firstPerTerm == 0) firstPerTerm = perTerm;
        const double parsed = parse(path);
        std::printf("%8ld %12.1f %14.2f %12.1f %16.2f %14.2f\n", n, ms, perTerm, parsed, ms / parsed,
                    perTerm / firstPerTerm);
        std::fflush(stdout);
        measure(at + 1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    ui::Application app;
    app.name = "help_display_bench";
    if (!ui::start(argc, argv, app)) {
        std::fprintf(stderr, "help_display_bench: no X display; run under xvfb-run\n");
        return 1;
    }
    path = "/tmp/quarvel-help-bench-" + std::to_string(getpid()) + ".hlp";
    std::printf("%8s %12s %14s %12s %16s %14s\n", "terms", "index ms", "index us/term", "parse ms", "index / parse",
                "us/term to 5k");
    ui::later([] { measure(0); });
    ui::run();
    std::remove(path.c_str());
    ui::finish();
    return 0;
}
