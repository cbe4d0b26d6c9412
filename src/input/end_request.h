#pragma once

#include <variant>

#include "input/key_bindings.h"
#include "player/event.h"

namespace input {

// The one rule for what ends the program: ESC, a double-click on the picture, a close request.
// The handlers' dispatch and the window's watch during a wait both ask it. Inline: the
// dispatch asks it for every event.
inline bool is_end_request(const player::Event& event) {
    if (const auto* key = std::get_if<player::KeyChar>(&event)) {
        return key->code == kEscape;
    }
    return std::holds_alternative<player::DoubleClick>(event) ||
           std::holds_alternative<player::CloseRequest>(event);
}

}  // namespace input
