#include "display/web/pass_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "input/dispatch.h"
#include "player/player.h"

namespace {

using namespace std::chrono_literals;
using display::web::PassScheduler;
using std::chrono::nanoseconds;

constexpr nanoseconds kStartUpWait = 100000100ns;

// A page's canvas on a clock the test moves: notes when each picture was shown, and takes a
// little of the clock's time for each show, as drawing does.
class PageOnAClock final : public player::Window {
public:
    player::PictureRef holder_picture(int holder) override {
        return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
    }
    void show(player::PictureRef picture) override {
        shown.push_back(static_cast<int>(picture.id));
        shown_at.push_back(now);
        now += show_cost;
    }
    void take_pending_events(std::vector<player::Event>& events) override {
        events.insert(events.end(), pending.begin(), pending.end());
        pending.clear();
    }

    nanoseconds now = 5s;
    nanoseconds show_cost = 0ns;
    std::vector<int> shown;
    std::vector<nanoseconds> shown_at;
    std::vector<player::Event> pending;
};

struct Page {
    PageOnAClock window;
    player::Player player{window, input::dispatch};
    PassScheduler scheduler{player, [this] { return window.now; }};

    // Calls the scheduler as a browser's timer would: `late` after each due time.
    void run_until(nanoseconds end, nanoseconds late = 0ns) {
        while (window.now < end) {
            const std::optional<nanoseconds> due = scheduler.run_due_steps();
            ASSERT_TRUE(due.has_value());
            window.now = std::max(window.now, *due + late);
        }
    }
    // Loads the frames and shows the first pass, whose wait is the start-up one.
    void start() {
        for (int step = 0; step < 25 && window.shown.size() < 2; ++step) {
            scheduler.run_due_steps();
        }
        ASSERT_EQ(window.shown.size(), 2u);
    }
};

TEST(PassScheduler, PicturesKeepTheirPaceWhenEveryTimerFiresLate) {
    Page page;
    page.start();
    const nanoseconds first = page.window.shown_at.back();
    page.run_until(first + 10 * kStartUpWait + 5ms, 3ms);
    ASSERT_GE(page.window.shown_at.size(), 12u);
    // Each pass is due a wait after the one before was due, so the lateness never adds up.
    for (std::size_t pass = 2; pass < page.window.shown_at.size(); ++pass) {
        EXPECT_EQ(page.window.shown_at[pass],
                  first + static_cast<int>(pass - 1) * kStartUpWait + 3ms)
            << "pass " << pass;
    }
}

TEST(PassScheduler, ATimerThatFiresEarlyRunsNothing) {
    Page page;
    page.start();
    const std::size_t shown = page.window.shown.size();
    page.window.now += kStartUpWait - 1ms;
    const std::optional<nanoseconds> due = page.scheduler.run_due_steps();
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(page.window.shown.size(), shown);
    EXPECT_EQ(*due, page.window.shown_at.back() + kStartUpWait);
}

TEST(PassScheduler, AFrozenPageGoesOnAtItsPaceWithoutABurst) {
    Page page;
    page.start();
    page.window.now += 2s;  // a hidden tab's timers, or a frozen page
    const std::size_t before = page.window.shown.size();
    const std::optional<nanoseconds> due = page.scheduler.run_due_steps();
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(page.window.shown.size(), before + 1) << "one picture, not the 20 it missed";
    EXPECT_EQ(*due, page.window.shown_at.back() + kStartUpWait);
}

TEST(PassScheduler, ALateTimerWithinTheCatchUpLimitCatchesUp) {
    Page page;
    page.start();
    page.window.now += kStartUpWait + PassScheduler::kCatchUpLimit;
    const std::size_t before = page.window.shown.size();
    page.scheduler.run_due_steps();
    EXPECT_EQ(page.window.shown.size(), before + 1);
    page.window.pending.push_back(player::PointerMove{1.0f, 1.0f});  // a wait of 2 us
    page.window.now += kStartUpWait;
    page.scheduler.run_due_steps();
    EXPECT_GT(page.window.shown.size(), before + 2);
}

// The edge between a late timer that catches up and a page that starts again from the present
// lies at 25 ms behind the pace: just below and just above it.
TEST(PassScheduler, AStepUpTo25MillisecondsLateCatchesUpAndALaterOneStartsAgain) {
    const struct {
        nanoseconds late;
        bool starts_again;
    } cases[] = {{0ms, false}, {24ms, false}, {25ms, false}, {26ms, true}, {200ms, true}};
    for (const auto& c : cases) {
        Page page;
        page.start();
        const nanoseconds due = page.window.shown_at.back() + kStartUpWait;
        page.window.now = due + c.late;
        const std::optional<nanoseconds> next = page.scheduler.run_due_steps();
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(*next, (c.starts_again ? due + c.late : due) + kStartUpWait)
            << std::chrono::duration<double, std::milli>(c.late).count() << " ms late";
    }
}

TEST(PassScheduler, PassesWithNoWaitRunBackToBackForOneTurnThenLetTheBrowserIn) {
    Page page;
    page.start();
    page.window.show_cost = 100us;
    page.window.pending.push_back(player::PointerMove{-1.0f, 1.0f});  // no wait at all
    page.window.now += kStartUpWait;
    const std::size_t before = page.window.shown.size();
    const nanoseconds turn_start = page.window.now;
    const std::optional<nanoseconds> due = page.scheduler.run_due_steps();
    ASSERT_TRUE(due.has_value());
    const std::size_t passes = page.window.shown.size() - before;
    EXPECT_EQ(passes, static_cast<std::size_t>(PassScheduler::kTurn / 100us));
    EXPECT_LE(*due, page.window.now) << "the next turn is due at once";
    EXPECT_GE(page.window.now - turn_start, PassScheduler::kTurn);
}

TEST(PassScheduler, StartUpShowsFrameZeroFirstAndAnEndRequestEndsForGood) {
    Page page;
    page.start();
    EXPECT_EQ(page.window.shown.front(), 0);
    page.window.pending.push_back(player::KeyChar{27});
    page.window.now += kStartUpWait;
    EXPECT_FALSE(page.scheduler.run_due_steps().has_value());
    EXPECT_FALSE(page.scheduler.run_due_steps().has_value());
}

}  // namespace
