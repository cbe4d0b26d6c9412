/*
 * Picks the window's shell role and folds each compositor configuration into the window's state.
 * configured_size turns a configure's suggested size into the size to take. take_size counts the
 * configuration and either reports a Resized or commits the unchanged surface. make_toplevel
 * chooses the subclass.
 */
#include "display/wayland/toplevel.h"

#include "display/wayland/decorated_toplevel.h"
#include "display/wayland/shell_toplevel.h"

namespace display::wayland {

WindowSize Toplevel::configured_size(int width, int height) const {
    // A zero or negative value in either axis falls back to the size the window was made with: 0 x
    // 384 gives own_size_.
    return width > 0 && height > 0 ? WindowSize{width, height} : own_size_;
}

void Toplevel::take_size(wl_surface* surface, WindowSize size) {
    ++state_.configurations;
    // Only a changed size is reported, but the configuration count rises on every call.
    if (size.width != state_.size.width || size.height != state_.size.height) {
        state_.size = size;
        input_.push_back(Resized{size.width, size.height});
    } else {
        wl_surface_commit(surface);
    }
}

std::unique_ptr<Toplevel> make_toplevel(Connection& connection, wl_surface* surface,
                                        const char* caption, const char* app_id, int width,
                                        int height, InputQueue& input) {
    // A decoration manager offered by the compositor picks ShellToplevel; without one,
    // DecoratedToplevel is used.
    if (connection.decorations() != nullptr) {
        return std::make_unique<ShellToplevel>(connection, surface, caption, app_id, width, height,
                                               input);
    }
    return std::make_unique<DecoratedToplevel>(connection, surface, caption, app_id, width, height,
                                               input);
}

}  // namespace display::wayland
