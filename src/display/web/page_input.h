#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/input_translation.h"
#include "player/event.h"

namespace display::web {

// What the browser reports on the picture's canvas, said in the window's input words and turned
// into the player's events by the rules every window shares, queued for the next round of
// event processing. Positions are in canvas pixels from its top-left, and may lie beyond its
// edges while a press on the picture holds the pointer. Buttons are numbered as the browser
// numbers them: 0 the main one, 1 the middle, 2 the secondary.
class PageInput {
public:
    // A key went down; `key` is the browser's name for it (a character, or "Escape"). Returns
    // whether the program uses the key, so the page keeps it from the browser's own shortcuts.
    bool key_down(std::string_view key);

    // Returns whether the press was on the picture, which then holds the pointer until release.
    bool pointer_down(int button, double x, double y, std::uint32_t time_ms);
    void pointer_up(int button, double x, double y);
    void pointer_move(double x, double y);

    // Whether an ESC or a double-click waits in the queue: the program ends without waiting out
    // the pass.
    bool end_requested() const;

    // Moves every queued event, oldest first, to the end of `events`.
    void take(std::vector<player::Event>& events);

private:
    std::vector<player::Event> queue_;
    InputTranslator translator_;
};

}  // namespace display::web
