#pragma once

#include <libdecor.h>

#include "display/wayland/toplevel.h"

namespace display::wayland {

// A window decorated on the client's side, through libdecor and the plugin it finds, for
// compositors that leave decorations to their clients.
class DecoratedToplevel final : public Toplevel {
public:
    // Throws common::Failure when the compositor does not configure the window.
    DecoratedToplevel(Connection& connection, wl_surface* surface, const char* caption,
                      const char* app_id, int width, int height, InputQueue& input);
    ~DecoratedToplevel() override;
    DecoratedToplevel(const DecoratedToplevel&) = delete;
    DecoratedToplevel& operator=(const DecoratedToplevel&) = delete;

private:
    static void configure(libdecor_frame* frame, libdecor_configuration* configuration,
                          void* toplevel);
    static void close(libdecor_frame*, void* toplevel);
    static void commit(libdecor_frame*, void* toplevel);
    static void dismiss_popup(libdecor_frame*, const char*, void*) {}

    wl_surface* surface_;
    libdecor* context_ = nullptr;
    libdecor_frame* frame_ = nullptr;
    bool configured_ = false;
};

}  // namespace display::wayland
