#pragma once

#include <chrono>

#include "display/wayland/wayland_handles.h"

namespace display::wayland {

// The program's own link to the compositor SDL's window is on: the interfaces the frames are
// shown with, bound on an event queue of the program's, which SDL never reads, so that the
// program's objects report only to it.
class CompositorLink {
public:
    // Throws common::Failure when the compositor lacks an interface the frames need.
    explicit CompositorLink(wl_display* display);
    ~CompositorLink();
    CompositorLink(const CompositorLink&) = delete;
    CompositorLink& operator=(const CompositorLink&) = delete;

    wl_display* display() const { return display_; }
    wl_event_queue* queue() const { return queue_.get(); }
    wl_compositor* compositor() const { return compositor_.get(); }
    wl_subcompositor* subcompositor() const { return subcompositor_.get(); }
    wl_shm* shm() const { return shm_.get(); }

    // Handles the events that arrived for the program's own objects.
    void dispatch_own_events();

    // Commits `surface` (SDL's or the program's) and returns once the compositor has shown it,
    // or after `limit`, as a surface nobody can see may never be shown.
    void commit_and_wait_until_shown(wl_surface* surface, std::chrono::milliseconds limit);

    // Throws common::Failure when the connection to the compositor is lost.
    void check_connection() const;

private:
    static void add_global(void* link, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version);
    static void remove_global(void*, wl_registry*, std::uint32_t) {}

    wl_display* display_;  // SDL's
    EventQueueHandle queue_;
    RegistryHandle registry_;
    CompositorHandle compositor_;
    SubcompositorHandle subcompositor_;
    ShmHandle shm_;
};

}  // namespace display::wayland
