#pragma once

#include "player/player_state.h"

namespace player {

// Moves the frame index once per pass and reduces any pending command to command::kRunning or
// command::kStopped. Reads and writes frame, command, running_backwards and
// running_forwards_after_key only.
void apply_stepping_rules(PlayerState& state);

}  // namespace player
