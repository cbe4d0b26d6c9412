#pragma once

#include <cstdint>
#include <variant>

namespace display {

// What a window system reports of the player's window, in the program's own words. Every
// backend says what its window system tells in these words and no others; the input
// translation above the backends turns them into the player's events, the same way for all.
// Positions are client pixels from the window's top-left and may lie outside it while a button
// pressed in the window is held.

// A typing key gave `character`, as the keyboard's map makes it (layout, keypad, shift);
// ESC gives U+001B.
struct CharacterTyped {
    char32_t character;
};

// The pointer is at (x, y): over the window, or anywhere while a button pressed in it is held.
struct PointerMoved {
    int x;
    int y;
};

// Mouse button `button` (1 left, 2 middle, 3 right, higher numbers the others) went down at
// (x, y), at `time_ms` on the window system's millisecond clock.
struct ButtonPressed {
    int button;
    int x;
    int y;
    std::uint32_t time_ms;
};

// Mouse button `button` went up at (x, y).
struct ButtonReleased {
    int button;
    int x;
    int y;
};

// Part of the window must be drawn again: it was uncovered, or first shown.
struct Exposed {};

// The window's client area is now `width` x `height`: the desktop imposed a size.
struct Resized {
    int width;
    int height;
};

// The user asked to close the window (its close button, the desktop's close command).
struct CloseAsked {};

using WindowInput = std::variant<CharacterTyped, PointerMoved, ButtonPressed, ButtonReleased,
                                 Exposed, Resized, CloseAsked>;

}  // namespace display
