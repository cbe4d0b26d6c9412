#include "display/wayland/keyboard.h"

#include <algorithm>
#include <string>

namespace display::wayland {

namespace {

// The compositor counts keys as the kernel does; xkbcommon counts them 8 higher, as X did.
constexpr std::uint32_t kKeycodeOffset = 8;

// Repeats due after a long stall are not all typed at once: a held key is not a burst.
constexpr int kMostRepeatsAtOnce = 2;

}  // namespace

Keyboard::Keyboard(InputQueue& input)
    : input_(input), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

void Keyboard::take_keymap(std::optional<std::string_view> keymap) {
    repeating_.reset();
    state_.reset();
    keymap_.reset();
    if (!keymap || !context_) {
        return;
    }
    // The compositor's text ends with a terminating zero, which xkbcommon does not want.
    const std::string text(keymap->substr(0, keymap->find('\0')));
    keymap_.reset(xkb_keymap_new_from_string(
        context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (keymap_) {
        state_.reset(xkb_state_new(keymap_.get()));
    }
}

void Keyboard::take_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                              std::uint32_t group) {
    if (state_) {
        xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
    }
}

void Keyboard::take_repeat_info(std::int32_t rate, std::int32_t delay) {
    repeats_ = rate > 0;
    if (rate > 0) {
        // Above a million a second the interval would round to none, and a held key would repeat
        // forever at one instant; the protocol bounds no rate.
        repeat_interval_ = std::chrono::microseconds(std::max(1'000'000 / rate, 1));
    }
    repeat_delay_ = std::chrono::milliseconds(std::max(delay, 0));
}

void Keyboard::press(std::uint32_t key, Clock::time_point now) {
    if (!state_) {
        return;
    }
    report(key);
    if (repeats_ && xkb_keymap_key_repeats(keymap_.get(), key + kKeycodeOffset) != 0) {
        repeating_ = Repeating{key, now + repeat_delay_};
    } else {
        repeating_.reset();
    }
}

void Keyboard::release(std::uint32_t key) {
    if (repeating_ && repeating_->key == key) {
        repeating_.reset();
    }
}

std::optional<Keyboard::Clock::time_point> Keyboard::next_repeat() const {
    if (!repeating_) {
        return std::nullopt;
    }
    return repeating_->next;
}

void Keyboard::repeat_until(Clock::time_point now) {
    for (int i = 0; repeating_ && repeating_->next <= now; ++i) {
        if (i < kMostRepeatsAtOnce) {
            report(repeating_->key);
            repeating_->next += repeat_interval_;
        } else {
            repeating_->next = now + repeat_interval_;
        }
    }
}

void Keyboard::report(std::uint32_t key) {
    const xkb_keycode_t code = key + kKeycodeOffset;
    if (xkb_state_key_get_one_sym(state_.get(), code) == XKB_KEY_Escape) {
        input_.push_back(CharacterTyped{U'\x1b'});
        return;
    }
    // A key typed with Ctrl held is a shortcut, not text; control characters type nothing.
    if (xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) >
        0) {
        return;
    }
    const char32_t character = xkb_state_key_get_utf32(state_.get(), code);
    if (character >= U'\x20' && character != U'\x7f') {
        input_.push_back(CharacterTyped{character});
    }
}

}  // namespace display::wayland
