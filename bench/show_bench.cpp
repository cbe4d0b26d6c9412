// Showing a frame through the real window surface, as each pass of the frame loop does.
// Needs an X display (e.g. Xvfb); without one the benchmarks are skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "display/embedded_frames.h"
#include "display/form1.h"
#include "display/frame_loader.h"

namespace {

// One window for every benchmark: the window system starts once per process.
display::Form1* shared_form(benchmark::State& state) {
    static std::unique_ptr<display::Form1> form;
    static std::string why_not = "no X display: set DISPLAY, e.g. run under xvfb-run";
    static bool tried = false;
    if (!tried && std::getenv("DISPLAY") != nullptr) {
        tried = true;
        try {
            form = std::make_unique<display::Form1>();
            form->take_frames_from(
                std::make_unique<display::FrameLoader>(display::embedded_frames()));
            for (int holder = 1; holder <= player::kFrameCount; ++holder) {
                form->holder_picture(holder);
            }
            form->show_window();
        } catch (const common::Failure& failure) {
            why_not = failure.what();
            form.reset();
        }
    }
    if (!form) {
        state.SkipWithError(why_not.c_str());
    }
    return form.get();
}

void BM_ShowFrame(benchmark::State& state) {
    display::Form1* form = shared_form(state);
    if (form == nullptr) {
        return;
    }
    std::uint32_t i = 0;
    for (auto _ : state) {
        form->show(player::PictureRef{i});
        i = (i + 1) % player::kFrameCount;
    }
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The window's whole share of a pass with no input: show a frame, then take the (no) events.
void BM_ShowFrameAndTakeEvents(benchmark::State& state) {
    display::Form1* form = shared_form(state);
    if (form == nullptr) {
        return;
    }
    std::vector<player::Event> events;
    std::uint32_t i = 0;
    for (auto _ : state) {
        form->show(player::PictureRef{i});
        events.clear();
        form->take_pending_events(events);
        i = (i + 1) % player::kFrameCount;
    }
}
BENCHMARK(BM_ShowFrameAndTakeEvents)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
