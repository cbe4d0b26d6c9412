#pragma once

#include <SDL.h>

namespace display::wayland {

// Hands an event of the window's to the program as SDL hands its own: through SDL's queue,
// whose filter the window reads them with.
inline void post(SDL_Event event) {
    SDL_PushEvent(&event);
}

// A window event of kind `kind` (SDL_WINDOWEVENT_*), with its two numbers.
inline void post_window_event(Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    post(event);
}

}  // namespace display::wayland
