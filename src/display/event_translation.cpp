/*
 * Implements EventTranslator. translate dispatches each SDL event, and presses and releases keep a
 * bitmask of the buttons pressed over the picture. While any bit is set, motions outside the
 * picture still pass, so a drag keeps reporting. Left presses go through DoubleClickWatch. Two
 * marks drop the clamped motions SDL reports after the pointer leaves: one for a single event
 * after a leave report, one from a release outside until the pointer enters or presses again.
 */
#include "display/event_translation.h"

#include <string_view>
#include <utility>

#include "display/utf8_decoding.h"
#include "input/key_bindings.h"

namespace display {

namespace {

std::uint32_t button_bit(std::uint8_t button) {
    // Buttons numbered 32 or above get no bit, so they never count as held on the picture.
    return button < 32 ? (1u << button) : 0u;
}

// Calls `sink` with the UTF-16 code units of UTF-8 `text`; malformed sequences are skipped.
template <class Sink>
void for_each_utf16_unit(std::string_view text, Sink sink) {
    while (!text.empty()) {
        const Utf8Sequence sequence = first_utf8_sequence(text);
        if (sequence.well_formed) {
            put_utf16(sequence.code_point, sink);
        }
        // A malformed sequence is still stepped over by the length first_utf8_sequence gives, so
        // decoding goes on after it.
        text.remove_prefix(sequence.length);
    }
}

}  // namespace

void EventTranslator::add_pointer_move(int client_x, int client_y,
                                       std::vector<player::Event>& out) const {
    // Motion outside the picture is dropped unless a button pressed on the picture is still held.
    if (buttons_pressed_on_picture_ == 0 && !is_over_picture(client_x, client_y)) {
        return;
    }
    const UserPoint p = to_user_scale(client_x, client_y);
    out.emplace_back(player::PointerMove{p.x, p.y});
}

void EventTranslator::add_press(const SDL_MouseButtonEvent& press,
                                std::vector<player::Event>& out) {
    // A press ends the suppression that a release outside the window set.
    pointer_left_at_release_ = false;
    const bool over_picture = is_over_picture(press.x, press.y);
    if (over_picture) {
        buttons_pressed_on_picture_ |= button_bit(press.button);
    }
    if (press.button != SDL_BUTTON_LEFT) {
        return;
    }
    // SDL's own count allows 32 pixels between the presses, far more than a steady hand needs.
    const bool second_press = double_clicks_.is_second_press(press.timestamp, press.x, press.y);
    if (second_press && over_picture) {
        out.emplace_back(player::DoubleClick{});
    }
}

void EventTranslator::add_release(const SDL_MouseButtonEvent& release,
                                  std::vector<player::Event>& out) {
    // The bit is cleared even for a press made off the picture, where it was never set.
    buttons_pressed_on_picture_ &= ~button_bit(release.button);
    // With a 512-wide client area, x = 512 or x = -1 is outside, and motions are then ignored
    // until ENTER or a press.
    if (buttons_pressed_on_picture_ == 0 &&
        (release.x < 0 || release.y < 0 || release.x >= client_width_ ||
         release.y >= client_height_)) {
        pointer_left_at_release_ = true;
    }
    // A click needs only the release over the picture, wherever the press was.
    if (release.button == SDL_BUTTON_LEFT && is_over_picture(release.x, release.y)) {
        out.emplace_back(player::Click{});
    }
}

void EventTranslator::translate(const SDL_Event& event, std::vector<player::Event>& out) {
    // SDL queues the motion right after the leave report or not at all (when the position did
    // not change), so the mark lasts for one event only.
    if (event.type != SDL_MOUSEMOTION) {
        next_motion_is_a_crossing_ = false;
    }
    switch (event.type) {
    case SDL_QUIT:
        out.emplace_back(player::CloseRequest{});
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.emplace_back(player::CloseRequest{});
            return;
        case SDL_WINDOWEVENT_ENTER:
            pointer_left_at_release_ = false;
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The new size bounds the outside test in add_release.
            client_width_ = event.window.data1;
            client_height_ = event.window.data2;
            return;
        default:
            return;
        }
    case SDL_KEYDOWN:
        // ESC produces no text, so it is read from the key itself.
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            out.emplace_back(player::KeyChar{input::kEscape});
        }
        return;
    case SDL_TEXTINPUT:
        for_each_utf16_unit(event.text.text,
                            [&](char16_t unit) { out.emplace_back(player::KeyChar{unit}); });
        return;
    case SDL_MOUSEBUTTONDOWN:
        add_press(event.button, out);
        return;
    case SDL_MOUSEBUTTONUP:
        add_release(event.button, out);
        return;
    case SDL_MOUSEMOTION:
        // std::exchange clears the crossing mark even when the motion is dropped for another
        // reason.
        if (!std::exchange(next_motion_is_a_crossing_, false) && !pointer_left_at_release_) {
            add_pointer_move(event.motion.x, event.motion.y, out);
        }
        return;
    default:
        return;
    }
}

}  // namespace display
