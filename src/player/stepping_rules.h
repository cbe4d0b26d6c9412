#pragma once

#include "player/player_state.h"

namespace player {

// Moves the frame index l once per pass and reduces any pending command in n to running (1)
// or stopped (0). Reads and writes l, n, m and mm only.
void apply_stepping_rules(PlayerState& state);

}  // namespace player
