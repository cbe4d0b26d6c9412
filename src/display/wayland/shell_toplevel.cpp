/*
 * Makes the window's surface an xdg toplevel and waits for its first configuration. The
 * constructor sets the title, the app id and a fixed size, and asks for server-side decorations
 * when the compositor offers the manager. It then commits and dispatches events until
 * configure_surface has run or kConfigureLimit passes. configure_toplevel only records the
 * proposed size. The configure_surface that follows acknowledges the serial and passes that size
 * through configured_size to take_size.
 */
#include "display/wayland/shell_toplevel.h"

#include "common/failure.h"

namespace display::wayland {

// Members are built in declaration order, and shell_surface_ comes before toplevel_, so it exists
// when toplevel_ is made from it.
ShellToplevel::ShellToplevel(Connection& connection, wl_surface* surface, const char* caption,
                             const char* app_id, int width, int height, InputQueue& input)
    : Toplevel({width, height}, input),
      surface_(surface),
      shell_surface_(xdg_wm_base_get_xdg_surface(connection.shell(), surface)),
      toplevel_(xdg_surface_get_toplevel(shell_surface_.get())) {
    static const xdg_surface_listener surface_listener = {.configure =
                                                              &ShellToplevel::configure_surface};
    // Bound at version 1, the shell sends neither bounds nor its capabilities.
    static const xdg_toplevel_listener toplevel_listener = {
        .configure = &ShellToplevel::configure_toplevel,
        .close = &ShellToplevel::close,
        .configure_bounds = nullptr,
        .wm_capabilities = nullptr};
    xdg_surface_add_listener(shell_surface_.get(), &surface_listener, this);
    xdg_toplevel_add_listener(toplevel_.get(), &toplevel_listener, this);
    xdg_toplevel_set_title(toplevel_.get(), caption);
    // Names the desktop entry, whose icon the desktop shows for the window.
    xdg_toplevel_set_app_id(toplevel_.get(), app_id);
    // Equal minimum and maximum ask for a window of one size. Whatever the compositor proposes
    // still goes through configured_size.
    xdg_toplevel_set_min_size(toplevel_.get(), width, height);
    xdg_toplevel_set_max_size(toplevel_.get(), width, height);
    if (connection.decorations() != nullptr) {
        decoration_.reset(zxdg_decoration_manager_v1_get_toplevel_decoration(
            connection.decorations(), toplevel_.get()));
        zxdg_toplevel_decoration_v1_set_mode(decoration_.get(),
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // This commit asks the compositor for the first configuration. Without it, the wait below
    // would run out and the constructor would throw.
    wl_surface_commit(surface);
    connection.handle_events_until(configured_, kConfigureLimit);
    if (!configured_) {
        throw common::Failure("cannot open the window: the Wayland compositor does not answer");
    }
}

void ShellToplevel::configure_toplevel(void* toplevel, xdg_toplevel*, std::int32_t width,
                                       std::int32_t height, wl_array*) {
    // Per xdg-shell, a width or height of 0 leaves that side to the client. The values wait for
    // the configure_surface that ends the sequence.
    static_cast<ShellToplevel*>(toplevel)->proposed_ = {width, height};
}

void ShellToplevel::close(void* toplevel, xdg_toplevel*) {
    static_cast<ShellToplevel*>(toplevel)->take_close();
}

void ShellToplevel::configure_surface(void* toplevel, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<ShellToplevel*>(toplevel);
    // The serial is acknowledged first. configured_ is set last, so the constructor's wait ends
    // only after take_size has run.
    xdg_surface_ack_configure(surface, serial);
    self->take_size(self->surface_,
                    self->configured_size(self->proposed_.width, self->proposed_.height));
    self->configured_ = true;
}

}  // namespace display::wayland
