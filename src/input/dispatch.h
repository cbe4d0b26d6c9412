#pragma once

#include "input/event.h"
#include "player/player_state.h"

namespace input {

// Hands one event to its handler. Handlers only change the player state; ending the
// program is their result, acted on by the caller.
Outcome dispatch(player::PlayerState& state, const Event& event);

}  // namespace input
