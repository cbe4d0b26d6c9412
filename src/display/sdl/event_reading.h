#pragma once

#include <SDL.h>

#include <cstdint>

#include "display/picture_geometry.h"
#include "display/window_backend.h"

namespace display::sdl {

// Turns SDL's events into the window's input words, and keeps SDL's own pointer reports out of
// them: the motion SDL sends just before saying the pointer left the window, which only places
// the pointer on the window's edge where it left; and, after every button was released outside
// the window, the motions SDL clamps to the window's edge until the pointer comes back.
class EventReader {
public:
    // Hands `sink` what `event` says, if anything. `next` is the event queued right after it,
    // or null when there is none yet.
    void read(const SDL_Event& event, const SDL_Event* next, const WindowBackend::InputSink& sink);

private:
    void read_window_event(const SDL_WindowEvent& event, const WindowBackend::InputSink& sink);
    void read_motion(const SDL_MouseMotionEvent& motion, const SDL_Event* next,
                     const WindowBackend::InputSink& sink);
    void read_press(const SDL_MouseButtonEvent& press, const WindowBackend::InputSink& sink);
    void read_release(const SDL_MouseButtonEvent& release, const WindowBackend::InputSink& sink);
    bool on_client_edge(int x, int y) const;

    // The buttons pressed in the window and not released since: SDL follows the pointer
    // anywhere while one is held.
    std::uint32_t buttons_held_ = 0;
    // Set when the last button held was released outside the window; cleared when the pointer
    // is seen inside it again.
    bool pointer_left_at_release_ = false;
    int client_width_ = kClientWidth;
    int client_height_ = kClientHeight;
};

}  // namespace display::sdl
