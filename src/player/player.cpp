#include "player/player.h"

#include <cstddef>
#include <string>

#include "common/failure.h"
#include "player/frame_delay.h"
#include "player/stepping_rules.h"

namespace player {

void Player::on_activate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    if (start_up()) {
        frame_loop();
    }
}

bool Player::start_up() {
    frames_[0] = window_.holder_picture(1);
    window_.show(frames_[0]);
    // Input can already act between these copies.
    for (int holder = 2; holder <= kFrameCount; ++holder) {
        frames_[static_cast<std::size_t>(holder - 1)] = window_.holder_picture(holder);
        if (!process_events()) {
            return false;
        }
    }
    // The start values replace whatever a key or pointer move wrote while the frames loaded;
    // the other fields, scrub mode included, keep what the handlers left.
    state_.n = 1;
    state_.k = kStartUpCounts;
    return true;
}

void Player::frame_loop() {
    for (;;) {
        apply_stepping_rules(state_);
        if (state_.l < 0 || state_.l >= kFrameCount) {
            throw common::Failure("frame index " + std::to_string(state_.l) +
                                  " is outside 0 to 23");
        }
        window_.show(frames_[static_cast<std::size_t>(state_.l)]);
        if (!frame_delay()) {
            return;
        }
    }
}

bool Player::frame_delay() {
    const std::int64_t counts = count_for(state_.k);
    if (counts > 0 && window_.wait(duration_of(counts)) == WaitOutcome::EndRequested) {
        return false;
    }
    return process_events();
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
