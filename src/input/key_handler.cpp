#include "input/key_handler.h"

#include "input/key_bindings.h"

namespace input {

Outcome on_key(player::PlayerState& state, char16_t code) {
    if (code == kEscape) {
        return Outcome::End;
    }
    for (const KeyBinding& binding : kKeyBindings) {
        if (code == binding.character) {
            state.n = binding.command;
        }
    }
    return Outcome::Continue;
}

}  // namespace input
