/*
 * Turns each window input into zero or more player events, picking the case by the variant's type
 * at compile time. A bitmask of the buttons pressed over the picture keeps motion beyond it
 * reported while any of them is held. Every press of button 1 goes to double_clicks_, which
 * decides whether it is a second press.
 */
#include "display/input_translation.h"

#include <type_traits>

#include "display/picture_geometry.h"
#include "display/utf8_decoding.h"

namespace display {

namespace {

std::uint32_t button_bit(int button) {
    // Buttons outside 0 to 31 map to no bit, so they never set or clear the hold; button 3 gives
    // 8.
    return button >= 0 && button < 32 ? (1u << button) : 0u;
}

constexpr int kLeftButton = 1;

}  // namespace

void InputTranslator::translate(const WindowInput& input, std::vector<player::Event>& out) {
    std::visit(
        [&](const auto& what) {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, CharacterTyped>) {
                put_utf16(what.character,
                          [&](char16_t unit) { out.emplace_back(player::KeyChar{unit}); });
            } else if constexpr (std::is_same_v<What, PointerMoved>) {
                // While a hold lasts, a drag to client (600, 50) is still reported, as about
                // (602.7, 24.1) in user units.
                if (holds_pointer() || is_over_picture(what.x, what.y)) {
                    const UserPoint p = to_user_scale(what.x, what.y);
                    out.emplace_back(player::PointerMove{p.x, p.y});
                }
            } else if constexpr (std::is_same_v<What, ButtonPressed>) {
                const bool over_picture = is_over_picture(what.x, what.y);
                if (over_picture) {
                    // Only a press over the picture sets its bit, so a press on the border or
                    // beyond it starts no hold.
                    buttons_pressed_on_picture_ |= button_bit(what.button);
                }
                // Every press of button 1 counts towards a double-click, wherever it lands.
                if (what.button == kLeftButton &&
                    double_clicks_.is_second_press(what.time_ms, what.x, what.y) && over_picture) {
                    out.emplace_back(player::DoubleClick{});
                }
            } else if constexpr (std::is_same_v<What, ButtonReleased>) {
                // A release clears its button's bit wherever it lands, so releasing off the
                // picture still ends the hold.
                buttons_pressed_on_picture_ &= ~button_bit(what.button);
                if (what.button == kLeftButton && is_over_picture(what.x, what.y)) {
                    out.emplace_back(player::Click{});
                }
            } else if constexpr (std::is_same_v<What, CloseAsked>) {
                out.emplace_back(player::CloseRequest{});
            }
            // Exposures and sizes are the window's business, not the player's.
        },
        input);
}

}  // namespace display
