#pragma once

#include <wayland-client.h>

#include <memory>

namespace display::wayland {

// Destroys the Wayland objects the program made itself (SDL's belong to SDL).
struct Destroy {
    void operator()(wl_event_queue* queue) const { wl_event_queue_destroy(queue); }
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
    void operator()(wl_compositor* compositor) const { wl_compositor_destroy(compositor); }
    void operator()(wl_subcompositor* subcompositor) const {
        wl_subcompositor_destroy(subcompositor);
    }
    void operator()(wl_shm* shm) const { wl_shm_destroy(shm); }
    void operator()(wl_shm_pool* pool) const { wl_shm_pool_destroy(pool); }
    void operator()(wl_buffer* buffer) const { wl_buffer_destroy(buffer); }
    void operator()(wl_surface* surface) const { wl_surface_destroy(surface); }
    void operator()(wl_subsurface* subsurface) const { wl_subsurface_destroy(subsurface); }
    void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};

// A Wayland object the program made, destroyed with its owner.
template <class Object>
using Owned = std::unique_ptr<Object, Destroy>;

using EventQueueHandle = Owned<wl_event_queue>;
using RegistryHandle = Owned<wl_registry>;
using CompositorHandle = Owned<wl_compositor>;
using SubcompositorHandle = Owned<wl_subcompositor>;
using ShmHandle = Owned<wl_shm>;
using ShmPoolHandle = Owned<wl_shm_pool>;
using BufferHandle = Owned<wl_buffer>;
using SurfaceHandle = Owned<wl_surface>;
using SubsurfaceHandle = Owned<wl_subsurface>;
using CallbackHandle = Owned<wl_callback>;

}  // namespace display::wayland
