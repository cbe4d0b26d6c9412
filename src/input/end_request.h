#pragma once

#include "player/event.h"

namespace input {

// The one rule for what ends the program: ESC, a double-click on the picture, a close request.
// The handlers' dispatch and the window's watch during a wait both ask it.
bool is_end_request(const player::Event& event);

}  // namespace input
