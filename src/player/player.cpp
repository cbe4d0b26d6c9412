#include "player/player.h"

#include <cstddef>
#include <string>

#include "common/failure.h"
#include "player/frame_delay.h"
#include "player/stepping_rules.h"

namespace player {

namespace {

void check_frame_index(const PlayerState& state) {
    if (state.frame < 0 || state.frame >= kFrameCount) {
        throw common::Failure("frame index " + std::to_string(state.frame) + " is outside 0 to 23");
    }
}

}  // namespace

void Player::show_first_frame() {
    frames_[0] = window_.holder_picture(1);
    window_.show(frames_[0]);
}

bool Player::load_holder(int holder) {
    frames_[static_cast<std::size_t>(holder - 1)] = window_.holder_picture(holder);
    if (!process_events()) {
        return false;
    }
    if (holder == kFrameCount) {
        // The start values replace whatever a key or pointer move wrote while the frames
        // loaded; the other fields, scrub mode included, keep what the handlers left.
        state_.command = command::kRunning;
        state_.wait_counts = kStartUpCounts;
    }
    return true;
}

std::chrono::nanoseconds Player::pass_delay() const {
    // Only handlers change wait_counts, and they run after the pass's wait.
    return duration_of(count_for(state_.wait_counts));
}

void Player::play_pass() {
    apply_stepping_rules(state_);
    check_frame_index(state_);
    window_.show(frames_[static_cast<std::size_t>(state_.frame)]);
}

NextStep Player::step() {
    if (ended_) {
        return {.ended = true};
    }
    if (holders_loaded_ == 0) {
        show_first_frame();
        holders_loaded_ = 1;
        return {};
    }
    if (holders_loaded_ < kFrameCount) {
        ended_ = !load_holder(++holders_loaded_);
        return {.ended = ended_};
    }
    if (pass_played_ && !process_events()) {
        ended_ = true;
        return {.ended = true};
    }
    const std::chrono::nanoseconds delay = pass_delay();
    play_pass();
    pass_played_ = true;
    return {.wait = delay};
}

bool Player::process_events() {
    events_.clear();
    window_.take_pending_events(events_);
    for (const Event& event : events_) {
        if (handle_event_(state_, event) == Outcome::End) {
            return false;
        }
    }
    return true;
}

}  // namespace player
