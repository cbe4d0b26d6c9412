#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "display/double_click.h"
#include "display/picture_geometry.h"
#include "player/event.h"

namespace display {

// Turns the window system's events into the player's own vocabulary, in picture units, and
// drops what the picture does not receive: pointer motion over the border or outside the
// window unless a button pressed on the picture is held, and the motions SDL reports only to
// say where the pointer left the window.
class EventTranslator {
public:
    // Appends what `event` means to the player, if anything, to `out`.
    void translate(const SDL_Event& event, std::vector<player::Event>& out);

    // The window system says the pointer is leaving the window: SDL follows this with a motion
    // to where it left, clamped to the window's edge, which is no movement over the picture.
    void note_pointer_leaving() { next_motion_is_a_crossing_ = true; }

private:
    void add_pointer_move(int client_x, int client_y, std::vector<player::Event>& out) const;
    void add_press(const SDL_MouseButtonEvent& press, std::vector<player::Event>& out);
    void add_release(const SDL_MouseButtonEvent& release, std::vector<player::Event>& out);

    std::uint32_t buttons_pressed_on_picture_ = 0;
    bool next_motion_is_a_crossing_ = false;
    // Set by a release outside the window: until the pointer comes back, SDL's motions only
    // report the pointer's position clamped to the window's edge.
    bool pointer_left_at_release_ = false;
    int client_width_ = kClientWidth;
    int client_height_ = kClientHeight;
    DoubleClickWatch double_clicks_;
};

}  // namespace display
