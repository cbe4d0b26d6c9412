/*
 * Makes a fixed-size toplevel window decorated through libdecor on the program's connection and
 * routes libdecor's frame callbacks into the Toplevel base. The constructor creates the context
 * and frame, sets the title, app id and equal minimum and maximum content sizes, removes resizing
 * and full screen, maps the frame, then handles events until the first configure or
 * kConfigureLimit. configure commits the configured size and hands it to take_size; close hands on
 * to take_close; commit commits the surface.
 */
#include "display/wayland/decorated_toplevel.h"

#include "common/failure.h"

namespace display::wayland {

namespace {

// libdecor's errors concern decorations only: the window goes on without them.
void ignore_error(libdecor*, libdecor_error, const char*) {}

}  // namespace

DecoratedToplevel::DecoratedToplevel(Connection& connection, wl_surface* surface,
                                     const char* caption, const char* app_id, int width, int height,
                                     InputQueue& input)
    : Toplevel({width, height}, input), surface_(surface) {
    // The interfaces carry slots reserved for later versions, left empty.
    static libdecor_interface context_interface = [] {
        libdecor_interface interface {};
        interface.error = &ignore_error;
        return interface;
    }();
    static libdecor_frame_interface frame_interface = [] {
        libdecor_frame_interface interface {};
        interface.configure = &DecoratedToplevel::configure;
        interface.close = &DecoratedToplevel::close;
        interface.commit = &DecoratedToplevel::commit;
        interface.dismiss_popup = &DecoratedToplevel::dismiss_popup;
        return interface;
    }();
    // Either a null context or a null frame ends construction with common::Failure.
    context_ = libdecor_new(connection.display(), &context_interface);
    if (context_ == nullptr) {
        throw common::Failure("cannot open the window: the Wayland compositor's shell is missing");
    }
    frame_ = libdecor_decorate(context_, surface, &frame_interface, this);
    if (frame_ == nullptr) {
        throw common::Failure("cannot open the window: the window cannot be decorated");
    }
    libdecor_frame_set_title(frame_, caption);
    libdecor_frame_set_app_id(frame_, app_id);
    // Equal minimum and maximum hold the content at exactly width by height.
    libdecor_frame_set_min_content_size(frame_, width, height);
    libdecor_frame_set_max_content_size(frame_, width, height);
    // A window of a fixed size: the decorations offer neither resizing nor full screen.
    libdecor_frame_unset_capabilities(
        frame_,
        static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
    libdecor_frame_map(frame_);
    // configured_ is set by configure while the events are handled.
    connection.handle_events_until(configured_, kConfigureLimit);
    if (!configured_) {
        throw common::Failure("cannot open the window: the Wayland compositor does not answer");
    }
}

// The frame is released before the context it was made from.
DecoratedToplevel::~DecoratedToplevel() {
    if (frame_ != nullptr) {
        libdecor_frame_unref(frame_);
    }
    if (context_ != nullptr) {
        libdecor_unref(context_);
    }
}

void DecoratedToplevel::configure(libdecor_frame* frame, libdecor_configuration* configuration,
                                  void* toplevel) {
    auto* self = static_cast<DecoratedToplevel*>(toplevel);
    int width = 0;
    int height = 0;
    // When the configuration carries no size, 0 by 0 goes to configured_size.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = 0;
        height = 0;
    }
    // libdecor acknowledges the configuration first: the commit that follows carries it.
    const WindowSize size = self->configured_size(width, height);
    libdecor_state* state = libdecor_state_new(size.width, size.height);
    // Committing the state with the configuration acknowledges that configuration.
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    // The base learns the size only after the commit that acknowledges it.
    self->take_size(self->surface_, size);
    self->configured_ = true;
}

void DecoratedToplevel::close(libdecor_frame*, void* toplevel) {
    static_cast<DecoratedToplevel*>(toplevel)->take_close();
}

void DecoratedToplevel::commit(libdecor_frame*, void* toplevel) {
    // libdecor asks here for the window's own surface to be committed.
    wl_surface_commit(static_cast<DecoratedToplevel*>(toplevel)->surface_);
}

}  // namespace display::wayland
