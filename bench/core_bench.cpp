// The player core on its own: the stepping rules, the input handlers, and whole passes of the
// frame loop against a window that does nothing, so only the core's own cost is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "input/dispatch.h"
#include "player/player.h"
#include "player/stepping_rules.h"

namespace {

// Run flag or pending command in the command field before the rules run: each takes its own
// path through them.
void BM_SteppingRules(benchmark::State& state) {
    const int command = static_cast<int>(state.range(0));
    player::PlayerState s;
    for (auto _ : state) {
        s.command = command;
        player::apply_stepping_rules(s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SteppingRules)
    ->ArgName("command")
    ->Arg(player::command::kRunning)
    ->Arg(player::command::kRunBackwards)
    ->Arg(player::command::kRunForwards)
    ->Arg(player::command::kStopOrStepBack)
    ->Arg(player::command::kStopOrStepForward);

void BM_DispatchPointerMove(benchmark::State& state) {
    player::PlayerState s;
    s.scrub_mode = static_cast<int>(state.range(0));
    float y = 0.0f;
    for (auto _ : state) {
        y = y < 380.0f ? y + 1.0f : 0.0f;
        benchmark::DoNotOptimize(input::dispatch(s, player::PointerMove{250.0f, y}));
    }
}
BENCHMARK(BM_DispatchPointerMove)->ArgName("scrub")->Arg(0)->Arg(1);

void BM_DispatchKey(benchmark::State& state) {
    player::PlayerState s;
    const char16_t keys[] = {u'+', u'-', u'/', u'*', u' ', u'x'};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(input::dispatch(s, player::KeyChar{keys[i]}));
        i = (i + 1) % std::size(keys);
    }
}
BENCHMARK(BM_DispatchKey);

// A window whose waits take no time and that hands out `moves_per_pass` pointer moves after
// every pass; it asks to end after a fixed number of passes.
class IdleWindow final : public player::Window {
public:
    IdleWindow(std::int64_t passes, int moves_per_pass)
        : passes_left_(passes), moves_(moves_per_pass) {}

    player::PictureRef holder_picture(int holder) override {
        return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
    }
    void show(player::PictureRef picture) override { benchmark::DoNotOptimize(picture); }
    void take_pending_events(std::vector<player::Event>& events) override {
        for (int i = 0; i < moves_; ++i) {
            y_ = y_ < 380.0f ? y_ + 1.0f : 0.0f;
            events.emplace_back(player::PointerMove{0.5f, y_});
        }
    }
    // A wait that takes no time; false, as an end request would, once the passes are done.
    bool wait(std::chrono::nanoseconds) { return --passes_left_ > 0; }

private:
    std::int64_t passes_left_;
    int moves_;
    float y_ = 0.0f;
};

// Whole passes: rules, showing, the wait's count arithmetic and the handlers. Each run of the
// loop includes one start-up, spread over 10000 passes.
void BM_FramePass(benchmark::State& state) {
    constexpr std::int64_t kPasses = 10000;
    const int moves = static_cast<int>(state.range(0));
    for (auto _ : state) {
        IdleWindow window(kPasses, moves);
        player::Player player(window, input::dispatch);
        player::run_to_end(player,
                           [&](std::chrono::nanoseconds wait) { return window.wait(wait); });
        benchmark::DoNotOptimize(player.state());
    }
    state.counters["per_pass"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPasses),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePass)->ArgName("moves")->Arg(0)->Arg(1)->Arg(8);

}  // namespace
