#pragma once

#include "display/wayland/connection.h"
#include "display/wayland/input_queue.h"
#include "display/wayland/keyboard.h"

namespace display::wayland {

// The seat's pointer and keyboard over the window: where the pointer is over the window's
// surface, and outside it while a button pressed in it is held, and its buttons there, in the
// window's client pixels; keys as Keyboard reports them. The pointer over another surface of the
// program's (the decorations libdecor draws) reports nothing. Follows the seat as its devices
// come and go.
class SeatInput {
public:
    // Reads the seat of `connection`, if it has one, for the window `surface`; reports to
    // `input`.
    SeatInput(Connection& connection, wl_surface* surface, InputQueue& input);
    SeatInput(const SeatInput&) = delete;
    SeatInput& operator=(const SeatInput&) = delete;

    Keyboard& keyboard() { return keyboard_; }

private:
    static void take_capabilities(void* input, wl_seat* seat, std::uint32_t capabilities);
    static void take_name(void*, wl_seat*, const char*) {}
    void show_cursor(std::uint32_t serial);

    Connection& connection_;
    wl_surface* surface_;
    InputQueue& input_;
    Owned<wl_seat> seat_;
    Owned<wl_pointer> pointer_;
    Owned<wl_keyboard> wl_keyboard_;
    Keyboard keyboard_;
    Owned<wl_cursor_theme> cursor_theme_;
    Owned<wl_surface> cursor_surface_;
    // The pointer is over the window's surface, or held for it by a button pressed there.
    bool pointer_inside_ = false;
    int pointer_x_ = 0;
    int pointer_y_ = 0;

    friend struct PointerEvents;
    friend struct KeyboardEvents;
};

}  // namespace display::wayland
