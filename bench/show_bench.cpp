// Showing a frame through the real window, as each pass of the frame loop does, on the window
// system the program would choose (e.g. under xvfb-run); without one the benchmarks are skipped
// with the program's reason.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window_systems.h"
#include "common/failure.h"
#include "display/caption.h"
#include "display/player_window.h"
#include "frames/embedded_frames.h"
#include "frames/frame_loader.h"

namespace {

// One window for every benchmark: the window system starts once per process.
display::PlayerWindow* shared_window(benchmark::State& state) {
    static std::unique_ptr<display::PlayerWindow> window;
    static std::string why_not;
    static bool tried = false;
    if (!tried) {
        tried = true;
        try {
            window = std::make_unique<display::PlayerWindow>(app::open_window(display::kCaption));
            window->take_frames_from(
                std::make_unique<frames::FrameLoader>(frames::embedded_frames()));
            for (int holder = 1; holder <= player::kFrameCount; ++holder) {
                window->holder_picture(holder);
            }
            window->show_window();
        } catch (const common::Failure& failure) {
            why_not = failure.what();
            window.reset();
        }
    }
    if (!window) {
        state.SkipWithError(why_not.c_str());
    }
    return window.get();
}

void BM_ShowFrame(benchmark::State& state) {
    display::PlayerWindow* window = shared_window(state);
    if (window == nullptr) {
        return;
    }
    std::uint32_t i = 0;
    for (auto _ : state) {
        window->show(player::PictureRef{i});
        i = (i + 1) % player::kFrameCount;
    }
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The window's whole share of a pass with no input: show a frame, then take the (no) events.
void BM_ShowFrameAndTakeEvents(benchmark::State& state) {
    display::PlayerWindow* window = shared_window(state);
    if (window == nullptr) {
        return;
    }
    std::vector<player::Event> events;
    std::uint32_t i = 0;
    for (auto _ : state) {
        window->show(player::PictureRef{i});
        events.clear();
        window->take_pending_events(events);
        i = (i + 1) % player::kFrameCount;
    }
}
BENCHMARK(BM_ShowFrameAndTakeEvents)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
