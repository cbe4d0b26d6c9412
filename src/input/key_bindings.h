#pragma once

#include <array>

#include "player/player_state.h"

namespace input {

inline constexpr char16_t kEscape = 27;

// One character and the command it leaves in PlayerState::command for the next pass.
struct KeyBinding {
    char16_t character;
    int command;
};

// Every character that changes the player. Keypad keys produce the same characters.
inline constexpr std::array<KeyBinding, 5> kKeyBindings{{
    {u'-', player::command::kRunBackwards},
    {u'+', player::command::kRunForwards},
    // Stop on the frame reached, or step back once when not in a run a key started.
    {u'/', player::command::kStopOrStepBack},
    // Stop on the frame reached, or step forward once when not in a run a key started.
    {u'*', player::command::kStopOrStepForward},
    {u' ', player::command::kStopOrStepForward},  // the same as '*'
}};

}  // namespace input
