/*
 * Tells whether an event ends the program: ESC, a double-click or a close request.
 */
#include "input/end_request.h"

#include "input/key_bindings.h"

namespace input {

bool is_end_request(const player::Event& event) {
    if (const auto* key = std::get_if<player::KeyChar>(&event)) {
        // Any other character, bound or not, lets the program continue.
        return key->code == kEscape;
    }
    return std::holds_alternative<player::DoubleClick>(event) ||
           std::holds_alternative<player::CloseRequest>(event);
}

}  // namespace input
