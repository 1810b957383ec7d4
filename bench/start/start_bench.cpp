// Why this exists: to show how long a start takes to its first picture, as
// a person waits for it. QUARVEL-SR runs in the X server of $DISPLAY (run
// this under xvfb-run) with first_swap preloaded, which reports the moment
// of the first buffer swap; quarvel-render is timed to its exit after one
// picture of the start settings written as PNG. Each is started warm (the
// driver's shader cache filled by the run before) and with an empty shader
// cache (MESA_SHADER_CACHE_DIR, a new folder), pinned to the first 2 and 4
// of the process's cores; the four kinds take turns in each round, and the
// rounds' range and median are printed beside the aim (the program warm
// <= 0.4 s). Beside the warm starts, the same as before FFmpeg's libraries
// were left to the first clip: with media's video module preloaded
// (LD_PRELOAD), which maps FFmpeg and the hundred libraries it needs into
// the process's global scope at start as linking them did, and the ratio
// of the medians now / before; and, given the bin/ folder of an earlier
// build as the second argument, that build's warm starts beside.
// Printed, never asserted.
#include <sched.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The first `n` cores this process may run on.
cpu_set_t firstCores(int n)
{
    cpu_set_t mine, out;
    CPU_ZERO(&out);
    sched_getaffinity(0, sizeof mine, &mine);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < n; ++c)
        if (CPU_ISSET(c, &mine)) {
            CPU_SET(c, &out);
            ++taken;
        }
    return out;
}

// Seconds from the start of the process to its first swap (program) or to
// its exit (quarvel-render); negative when it failed.
double timeStart(const std::vector<std::string> &args, const cpu_set_t &cores, const char *cache, bool program,
                 const std::string &dir, bool ffmpegAtStart = false)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const double t0 = now();
    const pid_t pid = fork();
    if (pid == 0) {
        sched_setaffinity(0, sizeof cores, &cores);
        if (cache) setenv("MESA_SHADER_CACHE_DIR", cache, 1);
        std::string preload = program ? QUARVEL_FIRST_SWAP_MODULE : "";
        if (ffmpegAtStart) preload += std::string(preload.empty() ? "" : ":") + QUARVEL_VIDEO_MODULE;
        if (!preload.empty()) setenv("LD_PRELOAD", preload.c_str(), 1);
        if (program) setenv("QUARVEL_BENCH_SWAP_FD", std::to_string(fds[1]).c_str(), 1);
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    double shown = 0;
    const bool told = read(fds[0], &shown, sizeof shown) == ssize_t(sizeof shown);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (program) return told ? shown - t0 : -1;
    return now() - t0;
}

// Prints the median and range; returns the median (0 when every run failed).
double report(const char *what, std::vector<double> t, const char *aim)
{
    t.erase(std::remove_if(t.begin(), t.end(), [](double x) { return x < 0; }), t.end());
    if (t.empty()) {
        std::printf("  %-52s failed\n", what);
        return 0;
    }
    std::sort(t.begin(), t.end());
    std::printf("  %-52s %.3f s (%.3f to %.3f)%s\n", what, t[t.size() / 2], t.front(), t.back(), aim);
    return t[t.size() / 2];
}

void ratio(const char *what, double now, double before)
{
    if (now > 0 && before > 0) std::printf("  %-52s %.2f\n", what, now / before);
}

// One kind of start, timed in every round.
struct Kind {
    const char *name;
    bool program;       // QUARVEL-SR (else quarvel-render)
    bool cold;          // with a new, empty shader cache
    bool ffmpegAtStart; // media's video module preloaded
    bool earlier;       // the earlier build's binaries (second argument)
};

const Kind kKinds[] = {
    {"QUARVEL-SR first picture, warm", true, false, false, false},
    {"QUARVEL-SR first picture, empty cache", true, true, false, false},
    {"quarvel-render one picture, warm", false, false, false, false},
    {"quarvel-render one picture, empty cache", false, true, false, false},
    {"QUARVEL-SR warm, FFmpeg at start", true, false, true, false},
    {"quarvel-render warm, FFmpeg at start", false, false, true, false},
    {"QUARVEL-SR warm, earlier build", true, false, false, true},
    {"quarvel-render warm, earlier build", false, false, false, true},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

} // namespace

// start_bench [ROUNDS [EARLIER_BIN]]: EARLIER_BIN is the bin/ folder of an
// earlier build (say of main), whose warm starts are timed beside.
int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string earlier = argc > 2 ? argv[2] : "";
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "start_bench: needs an X server (run it under xvfb-run)\n");
        return 1;
    }
    const std::string dir = std::filesystem::temp_directory_path() / ("start-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto command = [&](const Kind &k) -> std::vector<std::string> {
        const std::string exe = k.earlier ? earlier + (k.program ? "/QUARVEL-SR" : "/quarvel-render")
                                          : std::string(k.program ? QUARVEL_PROGRAM : QUARVEL_RENDER);
        if (k.program) return {exe};
        return {exe, "-o", dir + "/first.png"};
    };
    for (int n : {2, 4}) {
        const cpu_set_t cores = firstCores(n);
        std::vector<double> t[kKindCount];
        for (const Kind &k : kKinds) // fill the caches
            if (!k.cold && !k.ffmpegAtStart && (!k.earlier || !earlier.empty()))
                timeStart(command(k), cores, nullptr, k.program, dir);
        for (int r = 0; r < rounds; ++r)
            for (int j = 0; j < kKindCount; ++j) {
                const int i = (r + j) % kKindCount;
                const Kind &k = kKinds[i];
                if (k.earlier && earlier.empty()) continue;
                const std::string empty = dir + "/cache-" + std::to_string(r) + "-" + std::to_string(i);
                if (k.cold) std::filesystem::create_directories(empty);
                t[i].push_back(timeStart(command(k), cores, k.cold ? empty.c_str() : nullptr, k.program, dir,
                                         k.ffmpegAtStart));
                if (k.cold) std::filesystem::remove_all(empty);
            }
        std::printf("== %d cores, %d rounds: median (range)\n", n, rounds);
        double median[kKindCount] = {};
        for (int i = 0; i < kKindCount; ++i)
            if (!kKinds[i].earlier || !earlier.empty())
                median[i] = report(kKinds[i].name, t[i], i == 0 && n == 4 ? "  (aim <= 0.4 s)" : "");
        ratio("QUARVEL-SR warm / with FFmpeg at start", median[0], median[4]);
        ratio("quarvel-render warm / with FFmpeg at start", median[2], median[5]);
        ratio("QUARVEL-SR warm / earlier build", median[0], median[6]);
        ratio("quarvel-render warm / earlier build", median[2], median[7]);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
