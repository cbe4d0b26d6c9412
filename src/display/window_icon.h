#pragma once

#include <SDL.h>

#include <memory>

namespace display {

struct IconDeleter {
    void operator()(SDL_Surface* icon) const { SDL_FreeSurface(icon); }
};
using IconPtr = std::unique_ptr<SDL_Surface, IconDeleter>;

// The window icon built into the program: the engine picture of the menu entry's icon,
// 48 x 48 pixels. Throws common::Failure when it does not load.
IconPtr load_window_icon();

}  // namespace display
