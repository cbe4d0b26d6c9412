#include "display/web/page_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "display/picture_geometry.h"
#include "display/utf8_decoding.h"
#include "input/end_request.h"
#include "input/key_bindings.h"

namespace display::web {

namespace {

// A canvas position as the client pixel it falls in; far-off positions are held to a range
// where the picture's scale stays finite and exact.
int client_pixel(double position) {
    constexpr double kFarthest = 1 << 20;
    if (!std::isfinite(position)) {
        return 0;
    }
    return static_cast<int>(std::floor(std::clamp(position, -kFarthest, kFarthest)));
}

std::uint32_t button_bit(int button) {
    return button >= 0 && button < 32 ? (1u << static_cast<unsigned>(button)) : 0u;
}

// The UTF-16 code units of a key's name when it names one character, else none.
std::u16string one_character(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const Utf8Sequence sequence = first_utf8_sequence(utf8);
    std::u16string units;
    if (sequence.well_formed && sequence.length == utf8.size()) {
        put_utf16(sequence.code_point, [&](char16_t unit) { units += unit; });
    }
    return units;
}

bool is_bound(char16_t character) {
    return character == input::kEscape ||
           std::any_of(
               input::kKeyBindings.begin(), input::kKeyBindings.end(),
               [&](const input::KeyBinding& binding) { return binding.character == character; });
}

}  // namespace

bool PageInput::key_down(std::string_view key) {
    // ESC has a name, not a character, like every other key that types nothing.
    const std::u16string typed =
        key == "Escape" ? std::u16string(1, input::kEscape) : one_character(key);
    for (char16_t unit : typed) {
        queue_.emplace_back(player::KeyChar{unit});
    }
    return typed.size() == 1 && is_bound(typed.front());
}

bool PageInput::pointer_down(int button, double x, double y, std::uint32_t time_ms) {
    const int client_x = client_pixel(x);
    const int client_y = client_pixel(y);
    const bool over_picture = is_over_picture(client_x, client_y);
    if (over_picture) {
        buttons_pressed_on_picture_ |= button_bit(button);
    }
    if (button == 0 && double_clicks_.is_second_press(time_ms, client_x, client_y) &&
        over_picture) {
        queue_.emplace_back(player::DoubleClick{});
    }
    return over_picture;
}

void PageInput::pointer_up(int button, double x, double y) {
    buttons_pressed_on_picture_ &= ~button_bit(button);
    if (button == 0 && is_over_picture(client_pixel(x), client_pixel(y))) {
        queue_.emplace_back(player::Click{});
    }
}

void PageInput::pointer_move(double x, double y) {
    const int client_x = client_pixel(x);
    const int client_y = client_pixel(y);
    if (buttons_pressed_on_picture_ == 0 && !is_over_picture(client_x, client_y)) {
        return;
    }
    const UserPoint point = to_user_scale(client_x, client_y);
    queue_.emplace_back(player::PointerMove{point.x, point.y});
}

bool PageInput::end_requested() const {
    return std::any_of(queue_.begin(), queue_.end(), input::is_end_request);
}

void PageInput::take(std::vector<player::Event>& events) {
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

}  // namespace display::web
