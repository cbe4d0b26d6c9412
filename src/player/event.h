#pragma once

#include <variant>

namespace player {

// The events the window hands the frame loop, in the loop's own words.

// A character typed into the window (UTF-16 code unit; 27 is ESC).
struct KeyChar {
    char16_t code;
};

// The pointer moved over the picture, or anywhere while a button pressed on it is held.
// Coordinates are in picture units: 512 across and 384 down the picture's inner area.
struct PointerMove {
    float x;
    float y;
};

// Button 1 released over the picture.
struct Click {};

// Second press of a double-click on the picture.
struct DoubleClick {};

// The window was asked to close.
struct CloseRequest {};

using Event = std::variant<KeyChar, PointerMove, Click, DoubleClick, CloseRequest>;

// What the program does after an event has been handled.
enum class Outcome { Continue, End };

}  // namespace player
