// Time to read a model whose normals are made (smoothed) against its size:
// a flat fan of N triangles round one vertex, N from 5,000 to 50,000, the
// case where every face meets every other at the hub (comparing each corner
// there with all the hub's faces took 3.0 s at 10,000 and over 30 s at
// 50,000). Beside it, in the same run, the same fan with its normals given
// in the file, which is read without smoothing. A time per triangle that
// stays the same down the table, and a ratio to the fan with given normals
// near 1, is smoothing in time linear in the model (now a small part of
// the reading itself).
//
//   build/bench/model/smoothing_bench [--quick]
#include "model.h"
#include "model_internal.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string fanObj(int n, bool normals)
{
    std::string s = "v 0 0 0\n";
    char line[96];
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        std::snprintf(line, sizeof line, "v %.9f 0 %.9f\n", std::cos(a), std::sin(a));
        s += line;
    }
    if (normals) s += "vn 0 1 0\n";
    for (int i = 0; i < n; ++i) {
        const std::string b = std::to_string(2 + (i + 1) % n), c = std::to_string(2 + i);
        s += normals ? "f 1//1 " + b + "//1 " + c + "//1\n" : "f 1 " + b + " " + c + "\n";
    }
    return s;
}

// Milliseconds to read, place and split the file (the best of three).
double readMs(const std::string &file)
{
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        const int ok = modelOpenMemory("fan.obj", file.data(), file.size());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            std::fprintf(stderr, "smoothing_bench: %s\n", modelLastError());
            return -1;
        }
        modelClose();
        if (ms < best) best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    model::setReadInProcess(true); // the reader's own time, no child process
    modelSetDetail(1);             // the fan unsplit: the read and the smoothing alone
    std::printf("%10s %12s %10s %14s %10s %16s\n", "triangles", "smoothed ms", "us/tri", "us/tri to 5k",
                "given ms", "smoothed/given");
    double first = 0;
    for (int n : {5000, 10000, 20000, 40000, 50000}) {
        if (quick && n > 5000) break;
        const double smoothed = readMs(fanObj(n, false)), given = readMs(fanObj(n, true));
        if (smoothed < 0 || given < 0) return 1;
        const double perTri = 1000.0 * smoothed / n;
        if (first == 0) first = perTri;
        std::printf("%10d %12.1f %10.2f %14.2f %10.1f %16.2f\n", n, smoothed, perTri, perTri / first, given,
                    smoothed / given);
    }
    return 0;
}
