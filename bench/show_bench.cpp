// Showing a frame through the real window surface, as each pass of the frame loop does.
// Needs an X display (e.g. Xvfb); without one the benchmarks are skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/backend_choice.h"
#include "common/failure.h"
#include "display/player_window.h"
#include "frames/embedded_frames.h"
#include "frames/frame_loader.h"

namespace {

// One window for every benchmark: the window system starts once per process.
display::PlayerWindow* shared_window(benchmark::State& state) {
    static std::unique_ptr<display::PlayerWindow> window;
    static std::string why_not = "no X display: set DISPLAY, e.g. run under xvfb-run";
    static bool tried = false;
    if (!tried && std::getenv("DISPLAY") != nullptr) {
        tried = true;
        try {
            window = std::make_unique<display::PlayerWindow>(app::window_backends());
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
