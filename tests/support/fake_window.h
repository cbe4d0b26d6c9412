#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "player/event.h"
#include "player/player.h"
#include "player/window.h"

namespace testing_support {

// Thrown when the loop runs past what its script allows. Not a std::exception, so no handler
// in the program under test can take it for one of its own failures.
struct ScriptOverrun {};

// A window that feeds scripted events and records what the player did with it. Event rounds
// are counted from 0: rounds 0..22 follow the 23 frame copies of start-up, round 23 + p
// follows the wait of the loop's pass p (p from 0).
//
// It fails instead of hanging: from its close round on it asks to close on every round, and
// a loop that goes on more than a few rounds past the end of its script fails the test and is
// stopped by a ScriptOverrun.
class FakeWindow final : public player::Window {
public:
    static constexpr int kLoadingRounds = 23;
    // Rounds a loop may run past the last scripted one before the test fails.
    static constexpr int kRoundsPastScript = 4;
    static int during_loading(int copy) { return copy; }
    static int after_pass(int pass) { return kLoadingRounds + pass; }

    // Events handed out at event round `round`.
    void at(int round, std::vector<player::Event> events) {
        auto& slot = script_[round];
        slot.insert(slot.end(), events.begin(), events.end());
        last_scripted_round_ = std::max(last_scripted_round_, round);
    }
    // Ends the program with a close request at event round `round`, and at every round after.
    void close_at(int round) {
        close_round_ = round;
        last_scripted_round_ = std::max(last_scripted_round_, round);
    }
    // Answers the wait that precedes event round `round` with an end request.
    void end_request_during_wait_before(int round) {
        end_during_wait_ = round;
        last_scripted_round_ = std::max(last_scripted_round_, round);
    }

    player::PictureRef holder_picture(int holder) override {
        ++holders_read;
        return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
    }
    void show(player::PictureRef picture) override {
        shown.push_back(static_cast<int>(picture.id));
        shown_at_round.push_back(rounds);
        if (rounds >= kLoadingRounds) {
            // Pass p is followed by event round 23 + p.
            check_budget("showed a frame", after_pass(passes_));
            ++passes_;
        }
    }
    void take_pending_events(std::vector<player::Event>& events) override {
        check_budget("took events", rounds);
        if (auto it = script_.find(rounds); it != script_.end()) {
            events.insert(events.end(), it->second.begin(), it->second.end());
        }
        if (close_round_ >= 0 && rounds >= close_round_) {
            events.emplace_back(player::CloseRequest{});
        }
        ++rounds;
    }
    // Lets a step's wait pass; false when an end request cut it short.
    bool wait(std::chrono::nanoseconds duration) {
        if (duration == std::chrono::nanoseconds::zero()) {
            return true;
        }
        check_budget("waited", rounds);
        waits.push_back(duration);
        return rounds != end_during_wait_;
    }

    // Drives `player` as a desktop window does, to its end.
    template <class Player>
    void run(Player& player) {
        player::run_to_end(player,
                           [this](std::chrono::nanoseconds wait_for) { return wait(wait_for); });
    }

    // Frames shown by the loop's passes, without the one shown while loading.
    std::vector<int> shown_by_passes() const {
        std::vector<int> passes;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown_at_round[i] >= kLoadingRounds) {
                passes.push_back(shown[i]);
            }
        }
        return passes;
    }

    std::vector<int> shown;           // every frame shown, in order
    std::vector<int> shown_at_round;  // the event round that had been reached when it was shown
    std::vector<std::chrono::nanoseconds> waits;
    int rounds = 0;
    int holders_read = 0;

private:
    void check_budget(const char* what, int round) const {
        const int last_allowed = last_scripted_round_ + kRoundsPastScript;
        if (round > last_allowed) {
            ADD_FAILURE() << "the loop " << what << " at round " << round
                          << ", more passes than its script allows (it ends by round "
                          << last_scripted_round_ << "): an end request was ignored";
            throw ScriptOverrun{};
        }
    }

    std::map<int, std::vector<player::Event>> script_;
    int close_round_ = -1;
    int end_during_wait_ = -1;
    int last_scripted_round_ = 0;
    int passes_ = 0;
};

}  // namespace testing_support
