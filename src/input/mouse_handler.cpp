/*
 * Applies pointer moves and clicks to the player state. Outside scrub mode a move sets the pace,
 * and inside it a move steps one frame. A click toggles the mode, saving the motion and later
 * restoring it.
 */
#include "input/mouse_handler.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/failure.h"

namespace input {

namespace {

// X * 20 * Y multiplied without intermediate rounding (both products are exact in a double:
// 24 + 5 + 24 significant bits) and rounded once to single precision.
float pace_product(float x, float y) {
    // For x = 10 and y = 5 this gives 1000 counts.
    const double exact = static_cast<double>(x) * 20.0 * static_cast<double>(y);
    if (!std::isfinite(exact) || std::fabs(exact) > std::numeric_limits<float>::max()) {
        throw common::Failure("the pace " + std::to_string(x) + " * 20 * " + std::to_string(y) +
                              " is not a finite number");
    }
    return static_cast<float>(exact);
}

}  // namespace

void on_pointer_move(player::PlayerState& state, float x, float y) {
    if (state.scrub_mode == 0) {
        state.wait_counts = pace_product(x, y);
        return;
    }
    state.wait_counts = kScrubCounts;
    // A move that stays at the same y as the last one counts as forward.
    state.command = (y >= state.last_scrub_y) ? player::command::kStopOrStepForward
                                              : player::command::kStopOrStepBack;
    state.last_scrub_y = y;
}

void on_click(player::PlayerState& state) {
    // Only switching scrub mode on saves, so the second click restores what the first one saved.
    if (state.scrub_mode == 0) {
        state.saved_command = state.command;
        state.saved_running_forwards_after_key = state.running_forwards_after_key;
        state.saved_running_backwards = state.running_backwards;
    }
    state.scrub_mode = (state.scrub_mode + 1) % 2;
    if (state.scrub_mode == 0) {
        state.command = state.saved_command;
        state.running_forwards_after_key = state.saved_running_forwards_after_key;
        state.running_backwards = state.saved_running_backwards;
    }
}

}  // namespace input
