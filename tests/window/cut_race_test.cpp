// Runs of frames the X server times, met over a slow link to the display: the program sends a
// run on a connection of its own and cuts it from its first one, and the server may take the
// two connections' requests in any order. Watched and steered on the server's own display, as
// the person at the remote screen sees and moves.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "delay_proxy.h"
#include "screen_watcher.h"
#include "viewer.h"

namespace window_test {
namespace {

using Change = ScreenChange;

// The program started on `link`'s display, with its window watched and the pointer moved on
// the server's own display.
class OverTheLink {
public:
    OverTheLink(const std::string& server_display, const DelayProxy& link) : x_(server_display) {
        for (unsigned button = 1; button <= 3; ++button) {
            x_.release_button(button);
        }
        // Parked far from the window, so that the start-up pace holds until a test moves it.
        x_.move_pointer_to_screen(x_.screen_width() - 1, x_.screen_height() - 1);
        AppProcess::Options options;
        options.display = link.display_name();
        app_ = std::make_unique<AppProcess>(options);
        window_ = x_.find_window_of(app_->pid(), patience(40s));
        if (window_ == 0) {
            throw std::runtime_error("the program showed no window over the link; its stderr: " +
                                     app_->stderr_text());
        }
        watcher_ = std::make_unique<ScreenWatcher>(server_display, window_);
    }

    XSession& x() { return x_; }
    ::Window window() const { return window_; }
    ScreenWatcher& watcher() { return *watcher_; }

    // Waits until the cycle runs (a few frames in a row went by), which over a slow link comes
    // seconds after the first frame; returns when the last of them was seen.
    std::optional<Clock::time_point> running(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + patience(timeout);
        while (Clock::now() < deadline) {
            const std::vector<Change> changes = watcher_->changes();
            int in_a_row = 0;
            for (std::size_t i = 1; i < changes.size(); ++i) {
                const bool on =
                    changes[i - 1].frame >= 0 && changes[i].frame == wrap(changes[i - 1].frame + 1);
                in_a_row = on ? in_a_row + 1 : 0;
                if (in_a_row == 3) {
                    return changes[i].seen;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

private:
    XSession x_;
    std::unique_ptr<AppProcess> app_;
    ::Window window_ = 0;
    std::unique_ptr<ScreenWatcher> watcher_;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string frames_of(const std::vector<Change>& changes, Clock::time_point from) {
    std::string text;
    for (const Change& change : changes) {
        if (change.seen >= from) {
            text += ' ' + std::to_string(change.frame);
        }
    }
    return text;
}

// The pointer moving over the picture cuts each run right after it starts, as the moves only
// change the pace and the run goes on from the frame it reached. Every change a user sees is
// then one frame on: a copy the cut should have held back that draws anyway shows as a jump
// forwards, and the frame reached drawn over it as a step back. Returns "" or what was seen.
std::string cut_runs_step_on_by_one() {
    DelayProxy link(shared_server().display_name(), {20ms, 100ms});
    OverTheLink program(shared_server().display_name(), link);
    if (!program.running(30s)) {
        return "the cycle did not start running";
    }
    // About 170 ms a frame here: far more than the link's spread of 80 ms, so that frames the
    // program sends one after the other never reach the screen together.
    const XSession::Point origin = program.x().client_origin(program.window());
    const auto moving_from = Clock::now();
    for (int i = 0; Clock::now() < moving_from + 7s; ++i) {
        program.x().move_pointer_to_screen(origin.x + 480 + i % 2, origin.y + 350 + i % 3);
        std::this_thread::sleep_for(5ms);
    }
    const std::vector<Change> changes = program.watcher().stop();

    // Judged from a few passes after the first move, once every run is cut as it starts.
    const auto judged_from = moving_from + 500ms;
    constexpr auto kShortestFrame = 40ms;  // a grab this late may have missed a frame
    int judged = 0;
    std::string wrong;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const int from = changes[i - 1].frame;
        const Change& change = changes[i];
        if (change.seen < judged_from) {
            continue;
        }
        ++judged;
        const int step = wrap(change.frame - from);
        if (from < 0 || change.frame < 0 ||
            (step != 1 && (step - 1) * kShortestFrame > change.unsure)) {
            wrong += ' ' + std::to_string(from) + ">" + std::to_string(change.frame);
        }
    }
    if (judged < 20) {
        return "the cycle stalled; frames seen:" + frames_of(changes, judged_from);
    }
    if (!wrong.empty()) {
        return "changes other than one frame on (-1: no built-in frame):" + wrong + "; of " +
               std::to_string(judged) + " changes, frames seen:" + frames_of(changes, judged_from);
    }
    return "";
}

TEST(ServerTimedRuns, CutByPointerMovesOverAVaryingLinkOnlyEverStepOnByOne) {
    EXPECT_EQ(with_retries(2, [](int) { return cut_runs_step_on_by_one(); }), "");
}

// Periods between changes seen since `from`, leaving out those whose ends a late grab blurs.
std::vector<double> periods_since(const std::vector<Change>& changes, Clock::time_point from) {
    std::vector<double> periods;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        if (changes[i - 1].seen >= from && changes[i - 1].unsure <= 5ms &&
            changes[i].unsure <= 5ms) {
            periods.push_back(ms(changes[i].seen - changes[i - 1].seen));
        }
    }
    return periods;
}

// At the start-up pace a run holds 20 frames of 100 ms and the next one starts as it ends.
// Over a link of 60 ms each way every frame, the first of each run included, stays for its
// wait. Returns "" or the periods seen outside it.
std::string paced_across_runs() {
    DelayProxy link(shared_server().display_name(), {60ms, 60ms});
    OverTheLink program(shared_server().display_name(), link);
    const auto running = program.running(30s);
    if (!running) {
        return "the cycle did not start running";
    }
    // 36 periods span one run boundary at least, most often two.
    constexpr std::size_t kPeriods = 36;
    std::vector<double> periods;
    const auto deadline = Clock::now() + patience(10s);
    while (periods.size() < kPeriods && Clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        periods = periods_since(program.watcher().changes(), *running);
    }
    if (periods.size() < kPeriods) {
        return "too few periods measured; frames seen:" +
               frames_of(program.watcher().stop(), *running);
    }
    periods.resize(kPeriods);
    std::string wrong;
    for (const double period : periods) {
        if (period < 75.0 || period > 125.0) {
            wrong += ' ' + std::to_string(static_cast<int>(period)) + " ms";
        }
    }
    if (!wrong.empty()) {
        return "periods outside 100 ms +- 25 %, of " + std::to_string(kPeriods) + ":" + wrong;
    }
    return "";
}

TEST(ServerTimedRuns, KeepTheirPaceAcrossRunsOverASlowLink) {
    EXPECT_EQ(with_retries(2, [](int) { return paced_across_runs(); }), "");
}

}  // namespace
}  // namespace window_test
