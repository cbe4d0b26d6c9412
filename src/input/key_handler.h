#pragma once

#include "input/event.h"
#include "player/player_state.h"

namespace input {

// ESC ends the program; a bound character leaves its command in n; any other changes nothing.
Outcome on_key(player::PlayerState& state, char16_t code);

}  // namespace input
