/*
 * Gives the program a private Wayland event queue on SDL's display connection, binds
 * wl_compositor, wl_subcompositor and wl_shm through a registry on that queue, and waits for frame
 * callbacks without ever dispatching SDL's queue. The constructor does one roundtrip on the
 * private queue so that add_global has run for every announced global before the missing ones are
 * looked for. commit_and_wait_until_shown drives the prepare-read, read, dispatch sequence on that
 * queue against a deadline. check_connection turns an error recorded on the display into
 * common::Failure.
 */
#include "display/wayland/compositor_link.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace display::wayland {

namespace {

// A proxy standing for `object` whose new objects report to `queue`.
template <class Object>
Object* on_queue(Object* object, wl_event_queue* queue) {
    // The wrapper lets requests create objects on `queue` while the proxy `object` itself keeps
    // its own queue, so SDL's proxies are left as they were.
    auto* wrapper = static_cast<Object*>(wl_proxy_create_wrapper(object));
    if (wrapper == nullptr) {
        throw common::Failure("cannot talk to the Wayland compositor: out of memory");
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    return wrapper;
}

void mark_done(void* done, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(done) = true;
}
const wl_callback_listener kDoneListener = {.done = &mark_done};

}  // namespace

CompositorLink::CompositorLink(wl_display* display)
    : display_(display), queue_(wl_display_create_queue(display)) {
    if (!queue_) {
        throw common::Failure("cannot talk to the Wayland compositor: out of memory");
    }
    wl_display* wrapper = on_queue(display, queue_.get());
    // The registry made through the wrapper inherits the private queue and keeps it after the
    // wrapper is destroyed.
    registry_.reset(wl_display_get_registry(wrapper));
    wl_proxy_wrapper_destroy(wrapper);
    static const wl_registry_listener listener = {.global = &CompositorLink::add_global,
                                                  .global_remove = &CompositorLink::remove_global};
    wl_registry_add_listener(registry_.get(), &listener, this);
    // A failed roundtrip throws only when the display records an error.
    if (wl_display_roundtrip_queue(display_, queue_.get()) < 0) {
        check_connection();
    }
    // When several interfaces are missing, the first in this order is the one named.
    const char* missing = !compositor_      ? "wl_compositor"
                          : !subcompositor_ ? "wl_subcompositor"
                          : !shm_           ? "wl_shm"
                                            : nullptr;
    if (missing != nullptr) {
        throw common::Failure(std::string("cannot draw into the window: the Wayland compositor "
                                          "does not offer ") +
                              missing);
    }
}

// The bound objects are released before the registry, and queue_, declared first, is destroyed
// last of all.
CompositorLink::~CompositorLink() {
    shm_.reset();
    subcompositor_.reset();
    compositor_.reset();
    registry_.reset();
}

void CompositorLink::add_global(void* link, wl_registry* registry, std::uint32_t name,
                                const char* interface, std::uint32_t version) {
    auto* self = static_cast<CompositorLink*>(link);
    const std::string_view which(interface);
    // Only the first announcement of each interface is bound; the compositor version is capped at
    // 4, so an offer of 6 binds 4 and an offer of 3 binds 3.
    if (which == wl_compositor_interface.name && !self->compositor_) {
        self->compositor_.reset(static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u))));
    } else if (which == wl_subcompositor_interface.name && !self->subcompositor_) {
        self->subcompositor_.reset(static_cast<wl_subcompositor*>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1)));
    } else if (which == wl_shm_interface.name && !self->shm_) {
        self->shm_.reset(
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
    }
}

void CompositorLink::dispatch_own_events() {
    // Handles only events already read into the private queue; it does not read the socket.
    if (wl_display_dispatch_queue_pending(display_, queue_.get()) < 0) {
        check_connection();
    }
}

void CompositorLink::commit_and_wait_until_shown(wl_surface* surface,
                                                 std::chrono::milliseconds limit) {
    // The frame callback is created on the private queue and gets its listener before the commit,
    // so its done event reaches mark_done through this queue and applies to this very commit.
    wl_surface* wrapper = on_queue(surface, queue_.get());
    const CallbackHandle shown(wl_surface_frame(wrapper));
    wl_proxy_wrapper_destroy(wrapper);
    bool done = false;
    wl_callback_add_listener(shown.get(), &kDoneListener, &done);
    wl_surface_commit(surface);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done) {
        // Nonzero means events already wait in the queue; they are handled, then the read is
        // prepared again.
        if (wl_display_prepare_read_queue(display_, queue_.get()) != 0) {
            dispatch_own_events();
            continue;
        }
        // Sends the commit and frame request before waiting for the reply.
        wl_display_flush(display_);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // With limit 100 ms, once 100 ms have passed `left` is 0 and the loop ends with `done`
        // still false; the prepared read is cancelled, as each prepare must be matched by a read
        // or a cancel.
        if (left.count() <= 0) {
            wl_display_cancel_read(display_);
            break;
        }
        pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
        // A timeout or failed poll cancels the read; the loop then checks the time again.
        if (poll(&connection, 1, static_cast<int>(left.count())) > 0) {
            if (wl_display_read_events(display_) < 0) {
                check_connection();
            }
        } else {
            wl_display_cancel_read(display_);
        }
        // Runs mark_done if the callback's event was among those read.
        dispatch_own_events();
    }
}

void CompositorLink::check_connection() const {
    // The error is an errno value, worded by strerror.
    if (const int error = wl_display_get_error(display_); error != 0) {
        throw common::Failure("lost the connection to the Wayland compositor: " +
                              std::string(std::strerror(error)));
    }
}

}  // namespace display::wayland
