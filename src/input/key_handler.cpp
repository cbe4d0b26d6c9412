/*
 * Maps a typed character to its command through the binding table; unbound characters change
 * nothing.
 */
#include "input/key_handler.h"

#include "input/key_bindings.h"

namespace input {

void on_key(player::PlayerState& state, char16_t code) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (code == binding.character) {
            state.command = binding.command;
        }
    }
}

}  // namespace input
