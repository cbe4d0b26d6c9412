#include "display/wayland/wayland_backend.h"

#include <algorithm>

#include "display/picture_geometry.h"
#include "display/wayland/open_window.h"

namespace display::wayland {

namespace {

// The desktop entry the window belongs to, named as the desktop knows it.
constexpr const char* kAppId = "engine-cycle";

}  // namespace

std::unique_ptr<WindowBackend> open_window(const char* caption) {
    std::unique_ptr<Connection> connection = Connection::open();
    if (!connection) {
        return nullptr;
    }
    return std::make_unique<WaylandBackend>(std::move(connection), caption);
}

WaylandBackend::WaylandBackend(std::unique_ptr<Connection> connection, const char* caption)
    : connection_(std::move(connection)),
      surface_(wl_compositor_create_surface(connection_->compositor())),
      toplevel_(make_toplevel(*connection_, surface_.get(), caption, kAppId, kClientWidth,
                              kClientHeight)),
      input_(*connection_, surface_.get()),
      frames_(*connection_, surface_.get(), toplevel_->state()) {}

WaylandBackend::~WaylandBackend() {
    connection_->flush();
}

void WaylandBackend::sleep_until_input(Clock::time_point deadline) {
    if (const auto repeat = input_.keyboard().next_repeat()) {
        deadline = std::min(deadline, *repeat);
    }
    connection_->handle_events(deadline);
    input_.keyboard().repeat_until(Clock::now());
}

bool WaylandBackend::may_have_input() {
    const auto repeat = input_.keyboard().next_repeat();
    return (repeat && *repeat <= Clock::now()) || connection_->handle_events(std::nullopt);
}

void WaylandBackend::pump_events() {
    connection_->handle_events(std::nullopt);
    input_.keyboard().repeat_until(Clock::now());
    connection_->flush();
}

}  // namespace display::wayland
