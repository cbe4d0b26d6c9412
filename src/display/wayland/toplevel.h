#pragma once

#include "display/wayland/connection.h"

namespace display::wayland {

// The window's size in surface units, as the compositor last configured it.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// The window as the desktop shell knows it: a top-level window of a fixed size with its caption,
// decorated by the compositor where it offers to. Reports a new size the compositor imposes and
// a close request as SDL window events.
class Toplevel {
public:
    // Makes `surface` the window, `width` x `height` at most and at least, and waits for the
    // compositor's first configuration of it. The window appears once a picture is attached.
    Toplevel(Connection& connection, wl_surface* surface, const char* caption, const char* app_id,
             int width, int height);
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    const WindowSize& size() const { return size_; }

private:
    static void configure_toplevel(void* toplevel, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states);
    static void close(void* toplevel, xdg_toplevel*);
    static void configure_surface(void* toplevel, xdg_surface* surface, std::uint32_t serial);

    WindowSize size_;
    WindowSize proposed_;
    bool configured_ = false;
    Owned<xdg_surface> shell_surface_;
    Owned<xdg_toplevel> toplevel_;
    Owned<zxdg_toplevel_decoration_v1> decoration_;
};

}  // namespace display::wayland
