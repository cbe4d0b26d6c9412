#pragma once

#include <memory>
#include <span>

#include "display/window_backend.h"

namespace app {

// A window system the program can open its window on, as its build block registers it.
struct WindowSystem {
    // Its name, as SDL_VIDEODRIVER gives it to choose this one.
    const char* name;
    // The variable that names its display in a session; "" where there is always one.
    const char* display_variable;
    display::OpenWindow open;
};

// Reads a variable of the environment: null when it is not set.
using EnvironmentReader = const char* (*)(const char* name);

// Opens the player's window on the first of `systems`, in order, that takes it, skipping those
// whose display variable is not set; SDL_VIDEODRIVER naming one of them tries only that one,
// and naming another leaves the choice to a system registered as "sdl", which reads it itself.
// Throws common::Failure "cannot open the window: <why>", with every system's reason.
std::unique_ptr<display::WindowBackend> open_window(std::span<const WindowSystem> systems,
                                                    EnvironmentReader environment,
                                                    const char* caption);

// The same over every window system this build has, in the process's environment.
std::unique_ptr<display::WindowBackend> open_window(const char* caption);

}  // namespace app
