#include "player/player.h"

#include <cstddef>
#include <cstdint>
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

void Player::on_activate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    if (blocking_ == nullptr) {
        throw common::Failure("the player's window cannot wait out a pass: its host steps it");
    }
    if (start_up()) {
        frame_loop();
    }
}

bool Player::start_up() {
    show_first_frame();
    // Input can already act between these copies.
    for (int holder = 2; holder <= kFrameCount; ++holder) {
        if (!load_holder(holder)) {
            return false;
        }
    }
    return true;
}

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

void Player::frame_loop() {
    for (;;) {
        const std::chrono::nanoseconds delay = pass_delay();
        TimedPlayback* timed =
            delay > std::chrono::nanoseconds::zero() ? blocking_->timed_playback() : nullptr;
        if (timed != nullptr && timed->can_time(delay)) {
            if (!play_timed_run(*timed, delay)) {
                return;
            }
            continue;
        }
        play_pass();
        if (!frame_delay(delay)) {
            return;
        }
    }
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

namespace {

// With no event between them, the passes follow from the state alone.
class PlanFromState final : public PassPlan {
public:
    PlanFromState(const PlayerState& state, const std::array<PictureRef, kFrameCount>& frames)
        : next_(state), frames_(frames) {}

    PictureRef next_picture() override {
        apply_stepping_rules(next_);
        check_frame_index(next_);
        ++planned_;
        return frames_[static_cast<std::size_t>(next_.frame)];
    }
    std::uint64_t planned() const { return planned_; }

private:
    PlayerState next_;
    const std::array<PictureRef, kFrameCount>& frames_;
    std::uint64_t planned_ = 0;
};

}  // namespace

bool Player::play_timed_run(TimedPlayback& timed, std::chrono::nanoseconds delay) {
    // The window plays the planned passes until an event comes; its events are handled after
    // the pass that was playing when it came, as after a pass played alone.
    PlanFromState plan(state_, frames_);
    const PlayedRun played = timed.play(plan, delay);
    if (played.outcome == WaitOutcome::EndRequested) {
        return false;
    }
    if (played.passes == 0 || played.passes > plan.planned()) {
        throw common::Failure("the window played " + std::to_string(played.passes) + " of " +
                              std::to_string(plan.planned()) + " passes");
    }
    // The passes played are the first ones planned: the state follows them again.
    for (std::uint64_t pass = 0; pass < played.passes; ++pass) {
        apply_stepping_rules(state_);
    }
    return process_events();
}

bool Player::frame_delay(std::chrono::nanoseconds delay) {
    if (delay > std::chrono::nanoseconds::zero() &&
        blocking_->wait(delay) == WaitOutcome::EndRequested) {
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
