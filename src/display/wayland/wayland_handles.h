/*
 * Gives every Wayland, cursor-theme and xkbcommon object the program makes one deleter, Destroy,
 * with an overload per object type. Owned<T>, a unique_ptr with that deleter, picks the matching
 * destroy call by overload resolution when its owner goes. The order of destruction follows the
 * owners' member order; Destroy itself sets none.
 */
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace display::wayland {

// Destroys the Wayland and xkbcommon objects the program made.
struct Destroy {
    // Unlike the other overloads, this closes the whole connection to the compositor rather than
    // one object on it.
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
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
    void operator()(wl_seat* seat) const { wl_seat_destroy(seat); }
    // From seat version 3 a device is handed back with a request; destroying it alone would
    // leave the compositor holding it.
    void operator()(wl_pointer* pointer) const {
        // The pointer carries the version its seat was bound at. A pointer from a version 5 seat
        // is released with a request, while one from a version 2 seat is only destroyed on the
        // client side.
        if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(pointer);
        } else {
            wl_pointer_destroy(pointer);
        }
    }
    void operator()(wl_keyboard* keyboard) const {
        // The same rule as the pointer applies: from the release version on, the keyboard is
        // handed back with a request.
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(keyboard);
        } else {
            wl_keyboard_destroy(keyboard);
        }
    }
    void operator()(wl_cursor_theme* theme) const { wl_cursor_theme_destroy(theme); }
    void operator()(xdg_wm_base* base) const { xdg_wm_base_destroy(base); }
    void operator()(xdg_surface* surface) const { xdg_surface_destroy(surface); }
    void operator()(xdg_toplevel* toplevel) const { xdg_toplevel_destroy(toplevel); }
    void operator()(zxdg_decoration_manager_v1* manager) const {
        zxdg_decoration_manager_v1_destroy(manager);
    }
    void operator()(zxdg_toplevel_decoration_v1* decoration) const {
        zxdg_toplevel_decoration_v1_destroy(decoration);
    }
    // xkbcommon objects are reference counted; unref drops the program's one reference, which
    // frees the object unless another reference is held.
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// An object the program made, destroyed with its owner.
template <class Object>
using Owned = std::unique_ptr<Object, Destroy>;

}  // namespace display::wayland
