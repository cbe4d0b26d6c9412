#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/double_click.h"
#include "player/event.h"

namespace display::web {

// Turns what the browser reports on the picture's canvas into the player's events, queued for
// the next round of event processing. Positions are in canvas pixels from its top-left, and may
// lie beyond its edges while a press on the picture holds the pointer.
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
    std::uint32_t buttons_pressed_on_picture_ = 0;
    DoubleClickWatch double_clicks_;
};

}  // namespace display::web
