#include "display/wayland/wayland_backend.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "display/picture_geometry.h"
#include "display/wayland/display_socket.h"
#include "display/wayland/open_window.h"

namespace display::wayland {

namespace {

// The desktop entry the window belongs to, named as the desktop knows it.
constexpr const char* kAppId = "engine-cycle";

}  // namespace

OpenedWindow open_window(const char* caption) {
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    std::string obstacle = display_obstacle(wayland_display, std::getenv("XDG_RUNTIME_DIR"));
    if (!obstacle.empty()) {
        return {nullptr, std::move(obstacle)};
    }
    std::unique_ptr<Connection> connection = Connection::open(wayland_display);
    if (!connection) {
        return {nullptr, no_answer_from(wayland_display)};
    }
    return {std::make_unique<WaylandBackend>(std::move(connection), caption), ""};
}

WaylandBackend::WaylandBackend(std::unique_ptr<Connection> connection, const char* caption)
    : connection_(std::move(connection)),
      surface_(wl_compositor_create_surface(connection_->compositor())),
      toplevel_(make_toplevel(*connection_, surface_.get(), caption, kAppId, kClientWidth,
                              kClientHeight, input_)),
      seat_(*connection_, surface_.get(), input_),
      frames_(*connection_, surface_.get(), toplevel_->state()) {}

WaylandBackend::~WaylandBackend() {
    connection_->flush();
}

void WaylandBackend::show_window() {
    frames_.show_window();
}

void WaylandBackend::read_input(const InputSink& sink) {
    // One read of what the connection holds: what arrives meanwhile waits for the next call.
    connection_->handle_events(std::nullopt);
    seat_.keyboard().repeat_until(Clock::now());
    // Answers to the compositor's events (its pings) go out now, not with the next frame.
    connection_->flush();
    InputQueue taken;
    taken.swap(input_);
    for (const WindowInput& input : taken) {
        sink(input);
    }
}

void WaylandBackend::sleep_until_input(Clock::time_point deadline) {
    // Handling the compositor's events while the window was shown may have left input to read.
    if (!input_.empty()) {
        return;
    }
    if (const auto repeat = seat_.keyboard().next_repeat()) {
        deadline = std::min(deadline, *repeat);
    }
    connection_->handle_events(deadline);
}

}  // namespace display::wayland
