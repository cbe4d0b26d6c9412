#pragma once

#include "display/wayland/toplevel.h"

namespace display::wayland {

// A window of the desktop shell (xdg-shell), decorated by the compositor (xdg-decoration).
class ShellToplevel final : public Toplevel {
public:
    // Throws common::Failure when the compositor does not configure the window.
    ShellToplevel(Connection& connection, wl_surface* surface, const char* caption,
                  const char* app_id, int width, int height, InputQueue& input);

private:
    static void configure_toplevel(void* toplevel, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states);
    static void close(void* toplevel, xdg_toplevel*);
    static void configure_surface(void* toplevel, xdg_surface* surface, std::uint32_t serial);

    wl_surface* surface_;
    WindowSize proposed_;
    bool configured_ = false;
    Owned<xdg_surface> shell_surface_;
    Owned<xdg_toplevel> toplevel_;
    Owned<zxdg_toplevel_decoration_v1> decoration_;
};

}  // namespace display::wayland
