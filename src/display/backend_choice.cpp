/*
 * Picks the window's backend: the X11 one where SDL has X11 and attach returns one, otherwise
 * plain SDL.
 */
#include "display/backend_choice.h"

#include "display/sdl_backend.h"
#include "display/x11_backend.h"

namespace display {

std::unique_ptr<WindowBackend> make_window_backend(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (auto x11 = X11Backend::attach(window)) {
        return x11;
    }
#endif
    return std::make_unique<SdlBackend>(window);
}

}  // namespace display
