#include "app/backend_choice.h"

#include "display/sdl_backend.h"
#if defined(ENGINE_CYCLE_BACKEND_X11)
#include "display/x11/attach.h"
#endif
#if defined(ENGINE_CYCLE_BACKEND_WAYLAND)
#include "display/wayland/open_window.h"
#endif

namespace app {

namespace {

using Attach = std::unique_ptr<display::WindowBackend> (*)(SDL_Window*);

// Each attaches only to a window on its own window system, and says so with null otherwise.
constexpr Attach kNativeBackends[] = {
#if defined(ENGINE_CYCLE_BACKEND_X11)
    &display::x11::attach,
#endif
    nullptr,  // ends the list, which a build may leave otherwise empty
};

}  // namespace

std::unique_ptr<display::WindowBackend> make_window_backend(SDL_Window* window) {
    for (const Attach attach : kNativeBackends) {
        if (attach != nullptr) {
            if (auto backend = attach(window)) {
                return backend;
            }
        }
    }
    return std::make_unique<display::SdlBackend>(window);
}

display::WindowBackends window_backends() {
    return {{
#if defined(ENGINE_CYCLE_BACKEND_WAYLAND)
                {"wayland", &display::wayland::open_window},
#endif
            },
            &make_window_backend};
}

}  // namespace app
