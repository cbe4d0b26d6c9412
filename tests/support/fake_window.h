#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "input/event.h"
#include "player/window.h"

namespace testing_support {

// A window that feeds scripted events and records what the player did with it. Event rounds
// are counted from 0: rounds 0..22 follow the 23 frame copies of start-up, round 23 + p
// follows the wait of the loop's pass p (p from 0).
class FakeWindow final : public player::Window {
public:
    static constexpr int kLoadingRounds = 23;
    static int during_loading(int copy) { return copy; }
    static int after_pass(int pass) { return kLoadingRounds + pass; }

    // Events handed out at event round `round`.
    void at(int round, std::vector<input::Event> events) {
        auto& slot = script_[round];
        slot.insert(slot.end(), events.begin(), events.end());
    }
    // Ends the program with a close request at event round `round`.
    void close_at(int round) { at(round, {input::CloseRequest{}}); }
    // Answers the wait that precedes event round `round` with an end request.
    void end_request_during_wait_before(int round) { end_during_wait_ = round; }

    player::PictureRef holder_picture(int holder) override {
        ++holders_read;
        return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
    }
    void show(player::PictureRef picture) override {
        shown.push_back(static_cast<int>(picture.id));
        shown_at_round.push_back(rounds);
    }
    void take_pending_events(std::vector<input::Event>& events) override {
        if (auto it = script_.find(rounds); it != script_.end()) {
            events.insert(events.end(), it->second.begin(), it->second.end());
        }
        ++rounds;
    }
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override {
        waits.push_back(duration);
        return rounds == end_during_wait_ ? player::WaitOutcome::EndRequested
                                          : player::WaitOutcome::Elapsed;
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
    std::map<int, std::vector<input::Event>> script_;
    int end_during_wait_ = -1;
};

}  // namespace testing_support
