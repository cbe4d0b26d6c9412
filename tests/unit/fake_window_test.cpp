// The scripted window must make a loop that ignores end requests fail its test, not hang it.
#include "support/fake_window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "input/dispatch.h"
#include "player/player.h"

namespace {

using testing_support::FakeWindow;

TEST(FakeWindow, AsksToCloseOnEveryRoundFromItsCloseRound) {
    FakeWindow window;
    window.close_at(FakeWindow::after_pass(2));
    int closes_seen = 0;
    // Ignores the first close request it is handed, then behaves.
    player::Player player(window, [&](player::PlayerState& s, const player::Event& event) {
        if (std::holds_alternative<player::CloseRequest>(event) && ++closes_seen == 1) {
            return player::Outcome::Continue;
        }
        return input::dispatch(s, event);
    });
    window.run(player);
    EXPECT_EQ(closes_seen, 2);
    EXPECT_EQ(window.rounds, FakeWindow::after_pass(3) + 1);
}

TEST(FakeWindow, ALoopThatRunsPastItsScriptFailsTheTestAndStops) {
    const struct {
        const char* what;
        bool end_only_in_a_wait;
    } cases[] = {{"every close request ignored", false},
                 {"an end request in a wait ignored", true}};
    for (const auto& c : cases) {
        FakeWindow window;
        if (c.end_only_in_a_wait) {
            window.end_request_during_wait_before(FakeWindow::after_pass(1));
        } else {
            window.close_at(FakeWindow::after_pass(1));
        }
        // A loop with handlers that never end the program, and a host that ignores the wait's
        // answer.
        player::Player player(window, [](player::PlayerState&, const player::Event&) {
            return player::Outcome::Continue;
        });
        bool stopped = false;
        EXPECT_NONFATAL_FAILURE(
            {
                try {
                    player::run_to_end(player, [&](std::chrono::nanoseconds wait) {
                        window.wait(wait);
                        return true;
                    });
                } catch (const testing_support::ScriptOverrun&) {
                    stopped = true;
                }
            },
            "more passes than its script allows");
        EXPECT_TRUE(stopped) << c.what;
        EXPECT_LE(window.rounds, FakeWindow::after_pass(1) + FakeWindow::kRoundsPastScript + 1)
            << c.what;
    }
}

}  // namespace
