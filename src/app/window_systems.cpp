/*
 * Chooses which registered window systems to try and opens the window on the first that succeeds.
 * SDL_VIDEODRIVER, when set, narrows the list to one system; otherwise each system whose display
 * variable is set or empty is tried in registration order. Each failure's obstacle is collected,
 * so that the final common::Failure reports every reason, or which display variables were missing.
 */
#include "app/window_systems.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

// kWindowSystems: written by the build from the window systems it has, in the order tried.
#include "window_system_list.inc"

namespace app {

namespace {

// An empty variable counts as unset, so it names neither a driver nor a display.
bool is_set(const char* value) {
    return value != nullptr && *value != '\0';
}

const WindowSystem* find(std::span<const WindowSystem> systems, std::string_view name) {
    for (const WindowSystem& system : systems) {
        if (name == system.name) {
            return &system;
        }
    }
    return nullptr;
}

std::string names_of(std::span<const WindowSystem> systems) {
    std::string names;
    for (const WindowSystem& system : systems) {
        // The separator goes only between names, giving "a, b, c".
        names += (names.empty() ? "" : ", ") + std::string(system.name);
    }
    return names;
}

// Why no window system was tried: the variables that would name a display, none of them set.
std::string no_display_named(const std::vector<std::string_view>& variables) {
    if (variables.size() == 1) {
        return "no display (" + std::string(variables.front()) + " is not set)";
    }
    std::string list;
    // Variables A, B and C give "A, B nor C": ", " between most names, " nor " before the last.
    for (std::size_t i = 0; i < variables.size(); ++i) {
        list += (i == 0 ? "" : (i + 1 == variables.size() ? " nor " : ", ")) +
                std::string(variables[i]);
    }
    return "no display (neither " + list + " is set)";
}

}  // namespace

std::unique_ptr<display::WindowBackend> open_window(std::span<const WindowSystem> systems,
                                                    EnvironmentReader environment,
                                                    const char* caption) {
    std::vector<const WindowSystem*> to_try;
    std::vector<std::string_view> unset_variables;
    const char* requested = environment("SDL_VIDEODRIVER");
    if (is_set(requested)) {
        const WindowSystem* chosen = find(systems, requested);
        // A name with no system of its own is handed to a system registered as "sdl", whose open
        // reads SDL_VIDEODRIVER itself.
        if (chosen == nullptr) {
            chosen = find(systems, "sdl");
        }
        if (chosen == nullptr) {
            throw common::Failure("cannot open the window: SDL_VIDEODRIVER asks for \"" +
                                  std::string(requested) + "\", and this program has " +
                                  names_of(systems));
        }
        to_try.push_back(chosen);
    } else {
        for (const WindowSystem& system : systems) {
            // An empty display variable means the system is always tried; the unset ones are kept
            // only to explain an empty list.
            if (*system.display_variable == '\0' || is_set(environment(system.display_variable))) {
                to_try.push_back(&system);
            } else {
                unset_variables.emplace_back(system.display_variable);
            }
        }
    }
    // The list can be empty only without SDL_VIDEODRIVER; no unset variables then means `systems`
    // itself was empty.
    if (to_try.empty()) {
        throw common::Failure("cannot open the window: " +
                              (unset_variables.empty()
                                   ? std::string("this program has no window system")
                                   : no_display_named(unset_variables)));
    }
    std::string obstacles;
    for (const WindowSystem* system : to_try) {
        display::OpenedWindow opened = system->open(caption);
        if (opened.backend) {
            return std::move(opened.backend);
        }
        // Obstacles are joined with "; " in the order the systems were tried.
        obstacles += (obstacles.empty() ? "" : "; ") + opened.obstacle;
    }
    throw common::Failure("cannot open the window: " + obstacles);
}

std::unique_ptr<display::WindowBackend> open_window(const char* caption) {
    // The lambda captures nothing, so it converts to the plain function pointer EnvironmentReader.
    return open_window(
        kWindowSystems, [](const char* name) -> const char* { return std::getenv(name); }, caption);
}

}  // namespace app
