/*
 * Turns the seat's pointer and keyboard events into the program's input. The constructor binds the
 * seat and listens for its capabilities, and take_capabilities creates or drops the wl_pointer and
 * wl_keyboard as the seat gains or loses them. The static handlers of PointerEvents and
 * KeyboardEvents get each device's events, with the SeatInput as their user data. Pointer moves
 * and buttons go onto the input queue only while pointer_inside_ is set, which enter sets for the
 * window's own surface. Keyboard events go on to Keyboard. The cursor theme and its surface are
 * loaded on the pointer's first entry and then reused.
 */
#include "display/wayland/seat_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace display::wayland {

namespace {

// The pointer's shape over the window: the desktop's usual arrow.
constexpr int kDefaultCursorSize = 24;

// Uses XCURSOR_SIZE only when it parses to 1 through 256 pixels, so "32" gives 32. Unset,
// non-numeric, "0" or "300" all give 24.
int cursor_size() {
    const char* size = std::getenv("XCURSOR_SIZE");
    const int parsed = size != nullptr ? std::atoi(size) : 0;
    return parsed > 0 && parsed <= 256 ? parsed : kDefaultCursorSize;
}

// The program's number for the mouse button the compositor names by its evdev code: 1 left,
// 2 middle, 3 right, then the others in the order of their codes; 0 for none of the mouse's.
int button_number(std::uint32_t code) {
    switch (code) {
    case BTN_LEFT:
        return 1;
    case BTN_MIDDLE:
        return 2;
    case BTN_RIGHT:
        return 3;
    // Past the three named buttons, BTN_SIDE maps to 4, BTN_EXTRA to 5, and each later mouse code
    // to one more.
    default:
        // The mouse's codes end where the joystick's begin.
        return code >= BTN_SIDE && code < BTN_JOYSTICK ? static_cast<int>(code - BTN_SIDE) + 4 : 0;
    }
}

}  // namespace

// Listener callbacks for wl_pointer. Each gets the SeatInput as `input` and, as a friend, reaches
// its private state.
struct PointerEvents {
    static void enter(void* input, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                      wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<SeatInput*>(input);
        // Entering any other surface, such as a decoration, clears the flag, so motion and buttons
        // are dropped until the pointer enters the window again.
        self->pointer_inside_ = surface == self->surface_;
        if (self->pointer_inside_) {
            // wl_pointer_set_cursor takes the serial of an enter, so the cursor is set afresh on
            // each entry.
            self->show_cursor(serial);
            // The compositor tells where the pointer came in, and no motion until it moves on.
            motion(input, nullptr, 0, x, y);
        }
    }
    static void leave(void* input, wl_pointer*, std::uint32_t, wl_surface* surface) {
        auto* self = static_cast<SeatInput*>(input);
        // Only a leave from the window's surface clears the flag; a leave from another surface
        // changes nothing.
        if (surface == self->surface_) {
            self->pointer_inside_ = false;
        }
    }
    static void motion(void* input, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<SeatInput*>(input);
        if (!self->pointer_inside_) {
            return;
        }
        // While a button pressed in the window is held, the compositor reports the pointer
        // outside it too, in the window's coordinates.
        self->pointer_x_ = wl_fixed_to_int(x);
        self->pointer_y_ = wl_fixed_to_int(y);
        // The position is kept because button events carry none, and they report where the pointer
        // last moved.
        self->input_.push_back(PointerMoved{self->pointer_x_, self->pointer_y_});
    }
    static void button(void* input, wl_pointer*, std::uint32_t, std::uint32_t time,
                       std::uint32_t code, std::uint32_t state) {
        auto* self = static_cast<SeatInput*>(input);
        const int number = button_number(code);
        // Codes outside the mouse's range, or buttons while the pointer is not over the window,
        // report nothing.
        if (!self->pointer_inside_ || number == 0) {
            return;
        }
        if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
            // `time` is the compositor's millisecond timestamp and is passed on with presses only.
            self->input_.push_back(ButtonPressed{number, self->pointer_x_, self->pointer_y_, time});
        } else {
            self->input_.push_back(ButtonReleased{number, self->pointer_x_, self->pointer_y_});
        }
    }
    // libwayland calls the listener's entry for each event it receives, so scrolling and frame
    // events need these empty handlers even though nothing is reported.
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axis_source(void*, wl_pointer*, std::uint32_t) {}
    static void axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
};

// Listener callbacks for wl_keyboard that pass everything on to the SeatInput's Keyboard.
struct KeyboardEvents {
    static void keymap(void* input, wl_keyboard*, std::uint32_t format, int fd,
                       std::uint32_t size) {
        auto* self = static_cast<SeatInput*>(input);
        // The keymap arrives as a file descriptor to map read-only. A format other than XKB_V1 is
        // handled like a failed mapping.
        void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
                         ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                         : MAP_FAILED;
        // The descriptor is closed whether or not mapping worked, and an existing mapping stays
        // valid after the close.
        close(fd);
        if (text == MAP_FAILED) {
            // Without a usable keymap, the Keyboard reports nothing until a later keymap event
            // arrives.
            self->keyboard_.take_keymap(std::nullopt);
            return;
        }
        self->keyboard_.take_keymap(std::string_view(static_cast<const char*>(text), size));
        // The view points into this mapping, which is removed right after, so take_keymap must not
        // keep it.
        munmap(text, size);
    }
    // Keys already held when focus arrives are not reported.
    static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void leave(void* input, wl_keyboard*, std::uint32_t, wl_surface*) {
        // Losing focus only stops a repeat; the keymap and modifiers stay.
        static_cast<SeatInput*>(input)->keyboard_.leave();
    }
    static void key(void* input, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        auto& keyboard = static_cast<SeatInput*>(input)->keyboard_;
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            // Presses are stamped with the steady clock when handled, so repeats are timed from
            // then and the compositor's timestamp is ignored.
            keyboard.press(key, Keyboard::Clock::now());
        } else {
            keyboard.release(key);
        }
    }
    static void modifiers(void* input, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        static_cast<SeatInput*>(input)->keyboard_.take_modifiers(depressed, latched, locked, group);
    }
    static void repeat_info(void* input, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        static_cast<SeatInput*>(input)->keyboard_.take_repeat_info(rate, delay);
    }
};

// keyboard_ reports to the same queue as the pointer. Without a seat the object stays inert, with
// no listener and no devices.
SeatInput::SeatInput(Connection& connection, wl_surface* surface, InputQueue& input)
    : connection_(connection),
      surface_(surface),
      input_(input),
      seat_(connection.bind_seat()),
      keyboard_(input) {
    if (!seat_) {
        return;
    }
    // `this` is the user data, so the object must keep its address. The deleted copy operations
    // also leave it without implicit moves.
    static const wl_seat_listener listener = {.capabilities = &SeatInput::take_capabilities,
                                              .name = &SeatInput::take_name};
    wl_seat_add_listener(seat_.get(), &listener, this);
}

// Runs each time the seat's devices change, with the full set each time. A device is created only
// when newly present and destroyed only when gone, so repeated announcements do not stack proxies
// or listeners.
void SeatInput::take_capabilities(void* input, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<SeatInput*>(input);
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && !self->pointer_) {
        static const wl_pointer_listener listener = {
            .enter = &PointerEvents::enter,
            .leave = &PointerEvents::leave,
            .motion = &PointerEvents::motion,
            .button = &PointerEvents::button,
            .axis = &PointerEvents::axis,
            .frame = &PointerEvents::frame,
            .axis_source = &PointerEvents::axis_source,
            .axis_stop = &PointerEvents::axis_stop,
            .axis_discrete = &PointerEvents::axis_discrete,
            // Not sent to a pointer of version 5.
            .axis_value120 = nullptr,
        };
        self->pointer_.reset(wl_seat_get_pointer(seat));
        // The listener is added right after creation, before any of the pointer's events are
        // dispatched.
        wl_pointer_add_listener(self->pointer_.get(), &listener, self);
    } else if (!pointer && self->pointer_) {
        self->pointer_.reset();
        // With no pointer, nothing will send a leave, so the flag is cleared here.
        self->pointer_inside_ = false;
    }
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && !self->wl_keyboard_) {
        static const wl_keyboard_listener listener = {
            .keymap = &KeyboardEvents::keymap,
            .enter = &KeyboardEvents::enter,
            .leave = &KeyboardEvents::leave,
            .key = &KeyboardEvents::key,
            .modifiers = &KeyboardEvents::modifiers,
            .repeat_info = &KeyboardEvents::repeat_info,
        };
        self->wl_keyboard_.reset(wl_seat_get_keyboard(seat));
        wl_keyboard_add_listener(self->wl_keyboard_.get(), &listener, self);
    } else if (!keyboard && self->wl_keyboard_) {
        self->wl_keyboard_.reset();
        // Dropping the keymap makes Keyboard report nothing until the next keyboard describes
        // itself.
        self->keyboard_.take_keymap(std::nullopt);
    }
}

// Loads the theme XCURSOR_THEME names, or the default theme when it is unset, once at
// cursor_size(). A failed load leaves cursor_theme_ empty and is tried again on the next enter.
void SeatInput::show_cursor(std::uint32_t serial) {
    if (!cursor_theme_) {
        cursor_theme_.reset(
            wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursor_size(), connection_.shm()));
        cursor_surface_.reset(wl_compositor_create_surface(connection_.compositor()));
    }
    wl_cursor* cursor = nullptr;
    if (cursor_theme_) {
        // Tries "left_ptr" first and then "default". With neither, or a cursor without images, the
        // pointer's cursor is left as it was.
        cursor = wl_cursor_theme_get_cursor(cursor_theme_.get(), "left_ptr");
        if (cursor == nullptr) {
            cursor = wl_cursor_theme_get_cursor(cursor_theme_.get(), "default");
        }
    }
    if (cursor == nullptr || cursor->image_count == 0) {
        return;
    }
    // Only the first image is used, so an animated cursor stays on its first frame.
    wl_cursor_image* image = cursor->images[0];
    // The image is attached, damaged and committed on the cursor surface before the pointer is
    // given it. The hotspot places the pointer's tip within the image.
    wl_surface_attach(cursor_surface_.get(), wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(cursor_surface_.get(), 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursor_surface_.get());
    wl_pointer_set_cursor(pointer_.get(), serial, cursor_surface_.get(),
                          static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
}

}  // namespace display::wayland
