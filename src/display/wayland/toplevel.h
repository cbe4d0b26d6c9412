#pragma once

#include <chrono>
#include <memory>

#include "display/wayland/connection.h"
#include "display/wayland/input_queue.h"

namespace display::wayland {

// The window's size in surface units, as the compositor last configured it.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// What the compositor said of the window last.
struct WindowState {
    WindowSize size;
    // How many configurations the window acknowledged.
    unsigned configurations = 0;
};

// The window as the desktop shell knows it: a top-level window of a fixed size with its caption
// and decorations. Reports a size the compositor imposes (Resized) and the user's request to
// close it (CloseAsked). The window appears once a picture is attached to its surface.
class Toplevel {
public:
    virtual ~Toplevel() = default;
    const WindowSize& size() const { return state_.size; }
    const WindowState& state() const { return state_; }

protected:
    // How long a compositor may take to configure a new window before the program gives up on it.
    static constexpr std::chrono::seconds kConfigureLimit{10};

    Toplevel(WindowSize size, InputQueue& input) : state_{size}, own_size_(size), input_(input) {}
    // The size a configuration of `width` x `height` gives the window: 0 x 0 leaves the size to
    // the program.
    WindowSize configured_size(int width, int height) const;
    // Takes the size of an acknowledged configuration. When it changed, the window is painted
    // anew at the new size; otherwise the window's surface is committed as it is, as the
    // compositor waits for a commit after each configuration before it shows the window so.
    void take_size(wl_surface* surface, WindowSize size);
    // The user asked to close the window.
    void take_close() { input_.push_back(CloseAsked{}); }

private:
    WindowState state_;
    WindowSize own_size_;
    InputQueue& input_;
};

// Makes `surface` a window titled `caption`, `width` x `height` at most and at least, and
// waits for the compositor's first configuration of it: decorated by the compositor where it
// offers to, by the client-side decorations of libdecor where it does not. Reports to `input`.
// Throws common::Failure when the compositor does not configure it.
std::unique_ptr<Toplevel> make_toplevel(Connection& connection, wl_surface* surface,
                                        const char* caption, const char* app_id, int width,
                                        int height, InputQueue& input);

}  // namespace display::wayland
