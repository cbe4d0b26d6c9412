#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "player/event.h"

namespace display {

// Turns the window system's events into the player's own vocabulary, in picture units, and
// drops what the picture does not receive: pointer motion over the border or outside the
// window unless a button pressed on the picture is held.
class EventTranslator {
public:
    // `x11_window` is the window's X11 id, whose raw events (enabled as SDL_SYSWMEVENT) show
    // which motions only report the pointer leaving; 0 where the window system is not X11.
    explicit EventTranslator(unsigned long x11_window) : x11_window_(x11_window) {}

    // Appends what `event` means to the player, if anything, to `out`.
    void translate(const SDL_Event& event, std::vector<player::Event>& out);

private:
    void add_pointer_move(int client_x, int client_y, std::vector<player::Event>& out) const;

    unsigned long x11_window_;
    std::uint32_t buttons_pressed_on_picture_ = 0;
    bool next_motion_is_a_crossing_ = false;
};

}  // namespace display
