#pragma once

#include "display/wayland/connection.h"
#include "display/wayland/keyboard.h"

namespace display::wayland {

// The seat's pointer and keyboard over the window, reported as SDL reports its own: the pointer
// entering and leaving, moving (outside the window too while a button pressed in it is held)
// and its buttons; keys as Keyboard reports them. Follows the seat as its devices come and go.
class SeatInput {
public:
    // Reads the seat of `connection`, if it has one, for the window `surface`.
    SeatInput(Connection& connection, wl_surface* surface);
    SeatInput(const SeatInput&) = delete;
    SeatInput& operator=(const SeatInput&) = delete;

    Keyboard& keyboard() { return keyboard_; }

private:
    static void take_capabilities(void* input, wl_seat* seat, std::uint32_t capabilities);
    static void take_name(void*, wl_seat*, const char*) {}
    void show_cursor(std::uint32_t serial);

    Connection& connection_;
    wl_surface* surface_;
    Owned<wl_seat> seat_;
    Owned<wl_pointer> pointer_;
    Owned<wl_keyboard> wl_keyboard_;
    Keyboard keyboard_;
    Owned<wl_cursor_theme> cursor_theme_;
    Owned<wl_surface> cursor_surface_;
    bool pointer_inside_ = false;
    int pointer_x_ = 0;
    int pointer_y_ = 0;

    friend struct PointerEvents;
    friend struct KeyboardEvents;
};

}  // namespace display::wayland
