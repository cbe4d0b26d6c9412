#pragma once

#include "player/player_state.h"

namespace input {

// Wait per pass, in counts, that every pointer move sets while scrub mode is on.
inline constexpr double kScrubCounts = 20000;

// Scrub mode off: the pointer position sets the pace, wait_counts = X * 20 * Y.
// Scrub mode on: leaves a step forward (moved down or level) or back (moved up) in command.
// Throws common::Failure when the pace is not a finite number.
void on_pointer_move(player::PlayerState& state, float x, float y);

// Toggles scrub mode; switching it on saves the motion (command, running_backwards,
// running_forwards_after_key), switching it off puts it back.
void on_click(player::PlayerState& state);

}  // namespace input
