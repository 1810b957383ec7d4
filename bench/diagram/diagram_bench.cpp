// The spacetime diagram's cost per redraw, which the program's window pays
// after every picture: the geometry and drawing alone, the SVG text, and the
// raster at the window's start size and at two larger sizes. The counter
// "of_tick" is the share of the animation's 100 ms tick one redraw takes
// (printed as if in seconds: 0.092s is 9.2 %).
//
//   build/bench/diagram/diagram_bench
#include "diagram.h"

#include <benchmark/benchmark.h>

namespace {

viewSettings movingLattice()
{
    viewSettings v;
    viewSettingsInit(&v);
    v.speed = 0.6;
    v.localTime = 40.0;
    v.pos[2] = -60.0;
    return v;
}

void ofTick(benchmark::State &state)
{
    state.counters["of_tick"] =
        benchmark::Counter(0.1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GeometryAndLayout(benchmark::State &state)
{
    const viewSettings v = movingLattice();
    for (auto _ : state) {
        diagramDrawing d = diagramLayout(diagramCompute(v));
        benchmark::DoNotOptimize(d.strokes.data());
    }
    ofTick(state);
}
BENCHMARK(BM_GeometryAndLayout);

void BM_Svg(benchmark::State &state)
{
    const diagramDrawing d = diagramLayout(diagramCompute(movingLattice()));
    for (auto _ : state) benchmark::DoNotOptimize(diagramSvg(d).size());
    ofTick(state);
}
BENCHMARK(BM_Svg);

void BM_Raster(benchmark::State &state)
{
    const diagramDrawing d = diagramLayout(diagramCompute(movingLattice()));
    for (auto _ : state) benchmark::DoNotOptimize(diagramRaster(d, int(state.range(0)), int(state.range(1))).data());
    ofTick(state);
}
BENCHMARK(BM_Raster)->Args({720, 520})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
