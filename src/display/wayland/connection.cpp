/*
 * Opens the program's own Wayland connection, binds the globals the window needs during one
 * roundtrip, and drives event handling on the default queue. open returns null when no compositor
 * answers, while the constructor throws when a required global is missing. handle_events follows
 * the prepare-read protocol, sleeping through ConnectionWait when given a deadline. flush retries
 * while the socket is full, and handle_events_until loops until a listener sets a flag. The seat
 * is only recorded during the roundtrip and is bound later by bind_seat.
 */
#include "display/wayland/connection.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace display::wayland {

namespace {

// The shell asks now and then whether the program still answers.
void answer_ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    // Answers with the same serial, which the compositor checks to see that the program still
    // responds.
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {.ping = &answer_ping};

template <class Object>
Object* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
             std::uint32_t version) {
    return static_cast<Object*>(wl_registry_bind(registry, name, &interface, version));
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const char* wayland_display) {
    wl_display* display = wl_display_connect(wayland_display);
    if (display == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(wl_display* display)
    : display_(display), registry_(wl_display_get_registry(display)) {
    static const wl_registry_listener listener = {.global = &Connection::add_global,
                                                  .global_remove = &Connection::remove_global};
    wl_registry_add_listener(registry_.get(), &listener, this);
    // A failed roundtrip throws only when the display records an error.
    if (wl_display_roundtrip(display) < 0) {
        check();
    }
    const char* missing = !compositor_      ? "wl_compositor"
                          : !subcompositor_ ? "wl_subcompositor"
                          : !shm_           ? "wl_shm"
                          : !shell_         ? "xdg_wm_base"
                                            : nullptr;
    if (missing != nullptr) {
        throw common::Failure(
            std::string("cannot open the window: the Wayland compositor does not offer ") +
            missing);
    }
    // The ping listener goes on only once the shell is known to exist; answer_ping needs no data.
    xdg_wm_base_add_listener(shell_.get(), &kShellListener, nullptr);
}

Connection::~Connection() {
    // Sends any requests still buffered before the members are destroyed.
    wl_display_flush(display_.get());
}

void Connection::add_global(void* connection, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
    auto* self = static_cast<Connection*>(connection);
    const std::string_view which(interface);
    // Each interface is bound from its first announcement only, the compositor capped at version 4
    // and the seat at 5.
    if (which == wl_compositor_interface.name && !self->compositor_) {
        self->compositor_.reset(
            bind<wl_compositor>(registry, name, wl_compositor_interface, std::min(version, 4u)));
    } else if (which == wl_subcompositor_interface.name && !self->subcompositor_) {
        self->subcompositor_.reset(
            bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, 1));
    } else if (which == wl_shm_interface.name && !self->shm_) {
        self->shm_.reset(bind<wl_shm>(registry, name, wl_shm_interface, 1));
    } else if (which == xdg_wm_base_interface.name && !self->shell_) {
        self->shell_.reset(bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1));
    } else if (which == zxdg_decoration_manager_v1_interface.name && !self->decorations_) {
        self->decorations_.reset(bind<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, 1));
    } else if (which == wl_seat_interface.name && self->seat_name_ == 0) {
        self->seat_name_ = name;
        self->seat_version_ = std::min(version, 5u);
    }
}

Owned<wl_seat> Connection::bind_seat() {
    // Zero stands for no seat announced, as seat_name_ starts at 0.
    if (seat_name_ == 0) {
        return nullptr;
    }
    return Owned<wl_seat>(
        bind<wl_seat>(registry_.get(), seat_name_, wl_seat_interface, seat_version_));
}

bool Connection::handle_events(std::optional<Clock::time_point> deadline) {
    wl_display* display = display_.get();
    // Nonzero means events read earlier are queued; they are handled without touching the socket.
    if (wl_display_prepare_read(display) != 0) {
        // Events read earlier wait to be handled.
        if (wl_display_dispatch_pending(display) < 0) {
            check();
        }
        return true;
    }
    // Requests are sent first, so the compositor can answer what the program waits for.
    flush();
    const std::array<int, 1> connection{wl_display_get_fd(display)};
    std::array<bool, 1> readable{};
    // With a deadline the wait sleeps until the socket is readable or the deadline passes; without
    // one, poll with timeout 0 only looks.
    if (deadline) {
        wait_.sleep(connection, *deadline, readable);
    } else {
        pollfd now{connection[0], POLLIN, 0};
        readable[0] = poll(&now, 1, 0) > 0;
    }
    // Cancelling balances the prepared read when nothing arrived.
    if (!readable[0]) {
        wl_display_cancel_read(display);
        return false;
    }
    // The dispatch is skipped when the read already failed; either failure is checked.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        check();
    }
    return true;
}

void Connection::flush() {
    // The compositor reads the requests at its own pace: frames shown faster than it reads wait
    // here for room, where the Wayland library would otherwise find its buffer full and give up
    // on the connection.
    while (wl_display_flush(display_.get()) < 0 && errno == EAGAIN) {
        pollfd room{wl_display_get_fd(display_.get()), POLLOUT, 0};
        // A poll interrupted by a signal is retried; it waits with no timeout.
        if (poll(&room, 1, -1) < 0 && errno != EINTR) {
            break;
        }
        // A hung-up or failed socket can never get room, so the loop stops.
        if ((room.revents & (POLLERR | POLLHUP)) != 0) {
            break;
        }
    }
}

void Connection::handle_events_until(const bool& done, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // Each pass handles one batch of events, so `done` is seen soon after the listener sets it; a
    // 100 ms limit stops the passes 100 ms after the call.
    while (!done && Clock::now() < deadline) {
        handle_events(deadline);
    }
}

void Connection::check() const {
    if (const int error = wl_display_get_error(display_.get()); error != 0) {
        throw common::Failure("lost the connection to the Wayland compositor: " +
                              std::string(std::strerror(error)));
    }
}

}  // namespace display::wayland
