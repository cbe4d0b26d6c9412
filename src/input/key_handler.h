#pragma once

#include "player/player_state.h"

namespace input {

// A bound character leaves its command in state.command; any other changes nothing. ESC never
// reaches it: the end rule acts on ESC first.
void on_key(player::PlayerState& state, char16_t code);

}  // namespace input
