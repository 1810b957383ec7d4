// Time to parse a help library against the number of index terms it has:
// one panel whose :index lines hold N distinct terms, N doubling from 10,000
// to 320,000, side by side with the floor that any reader keeping the terms
// unique has: the same N term strings put into a hash set and freed again.
// Parsing in proportion to the text shows as a ratio of the two that stays
// the same down the table (the time per term of both grows a little with N,
// as the set outgrows the caches); the old check of each term against all
// the terms before it took 13 s for 80,000 terms.
//
//   build/bench/help/help_bench
#include "help_library.h"
#include "library_with_terms.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

void BM_ParseIndexTerms(benchmark::State &state)
{
    const std::string text = libraryWithTerms(state.range(0));
    for (auto _ : state) {
        help::Library lib = help::parseLibrary(text);
        benchmark::DoNotOptimize(lib.panels.data());
        if (!lib.ok) state.SkipWithError(lib.error.c_str());
    }
    state.counters["per_term"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_TermSetAlone(benchmark::State &state)
{
    std::vector<std::string> terms;
    for (long t = 0; t < state.range(0); ++t) terms.push_back("term " + std::to_string(t));
    for (auto _ : state) {
        std::unordered_set<std::string> seen;
        for (const std::string &t : terms) seen.insert(t);
        benchmark::DoNotOptimize(seen.size());
    }
    state.counters["per_term"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (long n = 10000; n <= 320000; n *= 2) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ParseIndexTerms)->Apply(sizes);
BENCHMARK(BM_TermSetAlone)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
