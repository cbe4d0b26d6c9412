// An input device for a compositor's seat, which a headless compositor has none of, made through
// the wlr virtual-pointer or the virtual-keyboard protocol and driven by lines on standard input.
//   wayland-test-device pointer WIDTH HEIGHT   a pointer over a WIDTH x HEIGHT output layout:
//     move X Y          to layout pixel (X, Y)
//     press | release   button 1
//   wayland-test-device keyboard [undescribed]  a US keyboard (pc105), its keymap sent at
//                                               once or only on "describe", as a keyboard that
//                                               comes before it is described:
//     key NAME          presses and releases the key of XKB keysym NAME, with Shift held when
//                       the keysym is on the key's second level
//     describe          sends the keymap
// "ready" is written once the device is on the seat, and "ok" once the compositor has handled a
// line. The device lives until standard input ends.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// The seat and the two virtual-device managers, filled in by on_global during main's first
// roundtrip. A member left null means the compositor did not announce that global.
struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

// Binds each wanted global at version 1. Only the first seat announced is kept, while a repeated
// manager announcement replaces the earlier binding.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    auto bind = [&](const wl_interface& wanted) {
        return wl_registry_bind(registry, name, &wanted, 1);
    };
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat = static_cast<wl_seat*>(bind(wl_seat_interface));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(zwlr_virtual_pointer_manager_v1_interface));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(zwp_virtual_keyboard_manager_v1_interface));
    }
}

// Removal of a global is not tracked.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

// Event times in milliseconds, as input devices give them.
std::uint32_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits, the width the protocols' time arguments have; 5 s and 250000000 ns
    // give 5250.
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Reports on standard error and returns exit status 1, for main or serve to return.
int fail(const std::string& what) {
    std::cerr << "seat device: " << what << std::endl;
    return 1;
}

class Pointer {
public:
    // width_ and height_ are the extent that absolute positions are measured against.
    Pointer(const Globals& globals, std::uint32_t width, std::uint32_t height)
        : pointer_(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers,
                                                                          globals.seat)),
          width_(width),
          height_(height) {}
    ~Pointer() { zwlr_virtual_pointer_v1_destroy(pointer_); }

    // False for a line it does not know.
    bool act(const std::string& command, std::istringstream& arguments) {
        if (command == "move") {
            std::uint32_t x = 0;
            std::uint32_t y = 0;
            arguments >> x >> y;
            // The compositor maps (x, y) over an extent of width_ x height_ onto its layout, so
            // when the extent equals the layout size a move lands on that pixel. Missing numbers
            // leave x or y at 0.
            zwlr_virtual_pointer_v1_motion_absolute(pointer_, now_ms(), x, y, width_, height_);
        } else if (command == "press" || command == "release") {
            // BTN_LEFT is the evdev code used for button 1.
            zwlr_virtual_pointer_v1_button(pointer_, now_ms(), BTN_LEFT,
                                           command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                              : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            return false;
        }
        // A frame closes each motion or button event, so the compositor handles it as one group.
        zwlr_virtual_pointer_v1_frame(pointer_);
        return true;
    }

private:
    zwlr_virtual_pointer_v1* pointer_;
    std::uint32_t width_;
    std::uint32_t height_;
};

class Keyboard {
public:
    explicit Keyboard(const Globals& globals)
        : keyboard_(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards,
                                                                            globals.seat)),
          context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
        // A US layout on pc105 with the evdev rules; act() searches the keycodes of this same
        // keymap.
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap_ == nullptr) {
            // Without a keymap the object still exists, but usable() is false and main stops
            // before any other use.
            return;
        }
        // shift_ is the modifier mask with only Shift's bit set, the form the modifiers request
        // takes; a Shift index of 0 gives mask 1.
        shift_ = 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    }
    ~Keyboard() {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    bool usable() const { return keymap_ != nullptr; }

    // Sends the keymap as text in a memfd, its size counting the NUL. libwayland duplicates a
    // descriptor argument when the request is marshalled, so ours is closed right after.
    void describe() {
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        const std::size_t size = std::strlen(text) + 1;  // with its final NUL
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        // The keymap is sent only if the whole text went into the memfd; otherwise describe sends
        // nothing and reports nothing.
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<std::uint32_t>(size));
        }
        if (fd >= 0) {
            close(fd);
        }
        std::free(text);
    }

    bool act(const std::string& command, std::istringstream& arguments) {
        // describe takes no argument, so it is handled before a keysym name is read.
        if (command == "describe") {
            describe();
            return true;
        }
        std::string name;
        arguments >> name;
        const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        // An unknown command or a name XKB does not know is refused, and serve then ends the
        // helper with an error.
        if (command != "key" || keysym == XKB_KEY_NoSymbol) {
            return false;
        }
        xkb_keycode_t found = XKB_KEYCODE_INVALID;
        xkb_level_index_t level = 0;
        // Keycodes are tried in ascending order, at levels 0 then 1 of the first layout, and the
        // first key whose level holds exactly that one keysym wins; level keeps the value it
        // matched at. "plus" is found at level 1 of the equal-sign key, so Shift is held, while
        // "KP_Add" sits at level 0 of a keypad key.
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_);
             code <= xkb_keymap_max_keycode(keymap_) && found == XKB_KEYCODE_INVALID; ++code) {
            for (level = 0; level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms) == 1 &&
                    syms[0] == keysym) {
                    found = code;
                    break;
                }
            }
        }
        if (found == XKB_KEYCODE_INVALID) {
            return false;
        }
        // The protocol takes evdev codes, 8 below XKB's.
        const std::uint32_t key = found - 8;
        // XKB code 24, for example, becomes evdev 16 (KEY_Q). For a second-level keysym, Shift's
        // key goes down and Shift is also sent as depressed, because this protocol carries the
        // modifier state in a request of its own.
        if (level == 1) {
            press(KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED);
            zwp_virtual_keyboard_v1_modifiers(keyboard_, shift_, 0, 0, 0);
        }
        press(key, WL_KEYBOARD_KEY_STATE_PRESSED);
        press(key, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (level == 1) {
            press(KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_RELEASED);
            // Shift's release also clears the depressed modifiers, so the next key is typed
            // unshifted.
            zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
        }
        return true;
    }

private:
    // One key event, stamped with now_ms().
    void press(std::uint32_t key, std::uint32_t state) {
        zwp_virtual_keyboard_v1_key(keyboard_, now_ms(), key, state);
    }

    zwp_virtual_keyboard_v1* keyboard_;
    xkb_context* context_;
    xkb_keymap* keymap_ = nullptr;
    std::uint32_t shift_ = 0;
};

// The first roundtrip lets the device's creation reach the compositor, so any error on it shows
// before "ready". After that, each line gets one act() and one roundtrip, so "ok" comes only once
// the compositor has handled the request. std::endl flushes each answer, which a pipe would
// otherwise hold in its buffer. When input ends, the loop ends with status 0.
template <typename Device>
int serve(wl_display* display, Device& device) {
    if (wl_display_roundtrip(display) < 0) {
        return fail("the compositor refused the device");
    }
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (!device.act(command, words)) {
            return fail("cannot do \"" + line + "\"");
        }
        if (wl_display_roundtrip(display) < 0) {
            return fail("lost the compositor");
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    // undescribed is read only as the third argument; any other third word makes the usage check
    // below fail.
    const bool undescribed = argc == 3 && std::string(argv[2]) == "undescribed";
    // Accepts exactly "pointer W H", "keyboard" or "keyboard undescribed".
    if (!((kind == "pointer" && argc == 4) || (kind == "keyboard" && (argc == 2 || undescribed)))) {
        return fail("usage: wayland-test-device pointer WIDTH HEIGHT | keyboard [undescribed]");
    }
    // nullptr connects to the display that WAYLAND_DISPLAY names in the environment the helper was
    // given.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return fail("cannot connect to the compositor");
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // By the end of this roundtrip the registry has announced its globals, so Globals is complete.
    wl_display_roundtrip(display);
    int status = 0;
    if (globals.seat == nullptr) {
        status = fail("the compositor has no seat");
    } else if (kind == "pointer") {
        if (globals.pointers == nullptr) {
            return fail("the compositor makes no virtual pointers");
        }
        // atoi gives 0 for text that is not a number.
        Pointer pointer(globals, static_cast<std::uint32_t>(std::atoi(argv[2])),
                        static_cast<std::uint32_t>(std::atoi(argv[3])));
        status = serve(display, pointer);
    } else {
        if (globals.keyboards == nullptr) {
            return fail("the compositor makes no virtual keyboards");
        }
        Keyboard keyboard(globals);
        if (!keyboard.usable()) {
            return fail("no US keymap (xkb-data)");
        }
        // An undescribed keyboard sends its keymap only when a "describe" line comes.
        if (!undescribed) {
            keyboard.describe();
        }
        status = serve(display, keyboard);
    }
    // By now the device object's destructor has sent its destroy request. This roundtrip lets the
    // compositor handle it before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
