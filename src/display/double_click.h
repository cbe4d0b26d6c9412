#pragma once

#include <cstdint>
#include <cstdlib>

namespace display {

// Two presses of button 1 make a double-click when the second comes within this time of the
// first and this many pixels of it across and down, as on common desktops.
inline constexpr std::uint32_t kDoubleClickMilliseconds = 500;
inline constexpr int kDoubleClickPixels = 4;

// Finds the second presses of double-clicks among the presses of button 1.
class DoubleClickWatch {
public:
    // Notes a press of button 1 at `time_ms` on client pixel (x, y); true when it completes a
    // double-click, which then cannot begin another one.
    bool is_second_press(std::uint32_t time_ms, int x, int y) {
        const bool second = first_pending_ && time_ms - first_time_ <= kDoubleClickMilliseconds &&
                            std::abs(x - first_x_) <= kDoubleClickPixels &&
                            std::abs(y - first_y_) <= kDoubleClickPixels;
        first_pending_ = !second;
        first_time_ = time_ms;
        first_x_ = x;
        first_y_ = y;
        return second;
    }

private:
    // The last press, while it may still begin a double-click.
    bool first_pending_ = false;
    std::uint32_t first_time_ = 0;
    int first_x_ = 0;
    int first_y_ = 0;
};

}  // namespace display
