/*
 * Routes one event. The end rule goes first, so ESC never reaches the key handler; then keys,
 * pointer moves and clicks go to their handlers.
 */
#include "input/dispatch.h"

#include "input/end_request.h"
#include "input/key_handler.h"
#include "input/mouse_handler.h"

namespace input {

player::Outcome dispatch(player::PlayerState& state, const player::Event& event) {
    if (is_end_request(event)) {
        return player::Outcome::End;
    }
    if (const auto* key = std::get_if<player::KeyChar>(&event)) {
        on_key(state, key->code);
    } else if (const auto* move = std::get_if<player::PointerMove>(&event)) {
        on_pointer_move(state, move->x, move->y);
    } else if (std::holds_alternative<player::Click>(event)) {
        on_click(state);
    }
    return player::Outcome::Continue;
}

}  // namespace input
