#pragma once

#include "player/event.h"
#include "player/player_state.h"

namespace input {

// Hands one event to its handler. Handlers only change the player state; whether the program
// ends is the end rule's answer, acted on by the caller. Matches player::EventHandler.
player::Outcome dispatch(player::PlayerState& state, const player::Event& event);

}  // namespace input
