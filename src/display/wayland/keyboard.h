#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "display/wayland/input_queue.h"
#include "display/wayland/wayland_handles.h"

namespace display::wayland {

// The seat's keyboard as the window sees it: keys read through the keymap the compositor sends,
// each typing key reported as the character it types (ESC as U+001B, nothing with Ctrl held),
// and repeated while held at the compositor's rate. A keyboard with no keymap, as when the
// seat's last keyboard went away and the next has not described itself yet, reports nothing.
class Keyboard {
public:
    using Clock = std::chrono::steady_clock;

    // Reports to `input`.
    explicit Keyboard(InputQueue& input);

    // The keymap as text (format XKB_V1); nullopt for a keyboard without one.
    void take_keymap(std::optional<std::string_view> keymap);
    void take_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                        std::uint32_t group);
    // Keys repeat `rate` times a second after `delay` held; a rate of 0 repeats none.
    void take_repeat_info(std::int32_t rate, std::int32_t delay);
    // `key` is an evdev key code, as the compositor sends it.
    void press(std::uint32_t key, Clock::time_point now);
    void release(std::uint32_t key);
    // The window lost the keyboard's focus: nothing held repeats any more.
    void leave() { repeating_.reset(); }

    // When the key held is due to repeat next, if one is.
    std::optional<Clock::time_point> next_repeat() const;
    // Reports the repeats of the key held that are due by `now`.
    void repeat_until(Clock::time_point now);

private:
    void report(std::uint32_t key);

    InputQueue& input_;
    Owned<xkb_context> context_;
    Owned<xkb_keymap> keymap_;
    Owned<xkb_state> state_;
    std::chrono::milliseconds repeat_delay_{600};
    std::chrono::microseconds repeat_interval_{40'000};
    bool repeats_ = true;
    struct Repeating {
        std::uint32_t key;
        Clock::time_point next;
    };
    std::optional<Repeating> repeating_;
};

}  // namespace display::wayland
