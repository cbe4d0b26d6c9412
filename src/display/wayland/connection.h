#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "display/posix/connection_wait.h"
#include "display/wayland/wayland_handles.h"

namespace display::wayland {

// The program's connection to a Wayland compositor, and the compositor's interfaces the window
// is made with.
class Connection {
public:
    using Clock = std::chrono::steady_clock;

    // The connection to the compositor `wayland_display` (as WAYLAND_DISPLAY) names, or null
    // when none answers there. Throws common::Failure when the compositor lacks an interface the
    // window needs.
    static std::unique_ptr<Connection> open(const char* wayland_display);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_.get(); }
    wl_compositor* compositor() const { return compositor_.get(); }
    wl_subcompositor* subcompositor() const { return subcompositor_.get(); }
    wl_shm* shm() const { return shm_.get(); }
    xdg_wm_base* shell() const { return shell_.get(); }
    // Null where the compositor leaves decorations to its clients.
    zxdg_decoration_manager_v1* decorations() const { return decorations_.get(); }
    // Binds the compositor's seat for a listener that must hear of it from the start, as it
    // tells its devices once only; null where the compositor has no seat.
    Owned<wl_seat> bind_seat();

    // Reads what the connection holds and handles it, after sleeping until it holds something or
    // `deadline` passes; without a deadline, at once. True when anything was handled.
    bool handle_events(std::optional<Clock::time_point> deadline);
    // Sends the requests made so far, waiting while the compositor has no room for them.
    void flush();
    // Handles events until `done` is true or `limit` has passed.
    void handle_events_until(const bool& done, std::chrono::milliseconds limit);

private:
    explicit Connection(wl_display* display);
    static void add_global(void* connection, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version);
    static void remove_global(void*, wl_registry*, std::uint32_t) {}
    // Throws common::Failure when the connection to the compositor is lost.
    void check() const;

    Owned<wl_display> display_;
    Owned<wl_registry> registry_;
    Owned<wl_compositor> compositor_;
    Owned<wl_subcompositor> subcompositor_;
    Owned<wl_shm> shm_;
    Owned<xdg_wm_base> shell_;
    Owned<zxdg_decoration_manager_v1> decorations_;
    // The seat as the registry announced it, bound once it has a listener.
    std::uint32_t seat_name_ = 0;
    std::uint32_t seat_version_ = 0;
    posix::ConnectionWait wait_;
};

}  // namespace display::wayland
