#pragma once

#include <array>

namespace input {

inline constexpr char16_t kEscape = 27;

// One character and the command it leaves in n for the next pass.
struct KeyBinding {
    char16_t character;
    int command;
};

// Every character that changes the player. Keypad keys produce the same characters.
inline constexpr std::array<KeyBinding, 5> kKeyBindings{{
    {u'-', -1},  // run backwards
    {u'+', 3},   // run forwards
    {u'/', -2},  // stop on the frame reached, or step back once when not in a run a key started
    {u'*', 2},   // stop on the frame reached, or step forward once when not in a run a key started
    {u' ', 2},   // the same as '*'
}};

}  // namespace input
