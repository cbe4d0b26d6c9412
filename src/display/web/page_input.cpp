#include "display/web/page_input.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "display/picture_geometry.h"
#include "display/utf8_decoding.h"
#include "display/window_input.h"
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

// The browser counts its buttons from 0, the window's input words from 1.
int window_button(int browser_button) {
    return browser_button + 1;
}

// The character a key's name names when it names exactly one; ESC has a name, not a
// character, like every other key that types nothing.
std::optional<char32_t> typed_character(std::string_view key) {
    if (key == "Escape") {
        return char32_t{input::kEscape};
    }
    if (key.empty()) {
        return std::nullopt;
    }
    const Utf8Sequence sequence = first_utf8_sequence(key);
    if (!sequence.well_formed || sequence.length != key.size()) {
        return std::nullopt;
    }
    return sequence.code_point;
}

bool is_bound(char32_t character) {
    return character == input::kEscape ||
           std::any_of(input::kKeyBindings.begin(), input::kKeyBindings.end(),
                       [&](const input::KeyBinding& binding) {
                           return char32_t{binding.character} == character;
                       });
}

}  // namespace

bool PageInput::key_down(std::string_view key) {
    const std::optional<char32_t> character = typed_character(key);
    if (!character) {
        return false;
    }
    translator_.translate(CharacterTyped{*character}, queue_);
    return is_bound(*character);
}

bool PageInput::pointer_down(int button, double x, double y, std::uint32_t time_ms) {
    const int client_x = client_pixel(x);
    const int client_y = client_pixel(y);
    translator_.translate(ButtonPressed{window_button(button), client_x, client_y, time_ms},
                          queue_);
    return is_over_picture(client_x, client_y);
}

void PageInput::pointer_up(int button, double x, double y) {
    translator_.translate(ButtonReleased{window_button(button), client_pixel(x), client_pixel(y)},
                          queue_);
}

void PageInput::pointer_move(double x, double y) {
    translator_.translate(PointerMoved{client_pixel(x), client_pixel(y)}, queue_);
}

bool PageInput::end_requested() const {
    return std::any_of(queue_.begin(), queue_.end(), input::is_end_request);
}

void PageInput::take(std::vector<player::Event>& events) {
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

}  // namespace display::web
