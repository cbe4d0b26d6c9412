#pragma once

#include <cstdint>
#include <vector>

#include "display/double_click.h"
#include "display/window_input.h"
#include "player/event.h"

namespace display {

// The pointer and key rules above every backend, the desktop's and the page's alike: turns the
// window's input into the player's events, in picture units, and drops what the picture does
// not receive. A press on the picture holds the pointer for it until release, so motion beyond
// the picture and the window still sets the pace; a release of button 1 over the picture is a
// click; two presses of button 1 close together in time and place are a double-click, which
// ends the program when its second press is on the picture.
class InputTranslator {
public:
    // Appends what `input` means to the player, if anything, to `out`.
    void translate(const WindowInput& input, std::vector<player::Event>& out);

    // Whether a press of some button on the picture holds the pointer now.
    bool holds_pointer() const { return buttons_pressed_on_picture_ != 0; }

private:
    std::uint32_t buttons_pressed_on_picture_ = 0;
    DoubleClickWatch double_clicks_;
};

}  // namespace display
