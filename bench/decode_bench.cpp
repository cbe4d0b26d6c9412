// Decoding the built-in frames, as start-up does before the window shows.
#include <benchmark/benchmark.h>

#include "frames/embedded_frames.h"
#include "frames/frame_decoder.h"
#include "frames/frame_set_decoder.h"

namespace {

void BM_DecodeOneFrame(benchmark::State& state) {
    const auto jpegs = frames::embedded_frames();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames::decode_frame(i, jpegs[static_cast<std::size_t>(i)]));
        i = (i + 1) % static_cast<int>(jpegs.size());
    }
}
BENCHMARK(BM_DecodeOneFrame)->Unit(benchmark::kMicrosecond);

// Wall-clock time is what delays the window, so that is what counts with 2 threads.
void BM_DecodeAllFrames(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames::decode_frames(frames::embedded_frames(), threads));
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(frames::embedded_frames().size()));
}
BENCHMARK(BM_DecodeAllFrames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
