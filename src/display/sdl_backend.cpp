#include "display/sdl_backend.h"

#include <algorithm>
#include <thread>

namespace display {

namespace {

// With nothing to sleep on until input arrives, the wait looks for end requests this often.
constexpr std::chrono::milliseconds kInputPollInterval{10};

}  // namespace

void SdlBackend::repaint(std::uint32_t index, bool resized) {
    if (resized) {
        surface_.retake();
    }
    if (surface_.holds(index)) {
        surface_.paint(index);
    }
    surface_.put_on_screen();
}

void SdlBackend::sleep_until_input(std::chrono::steady_clock::time_point deadline) {
    std::this_thread::sleep_until(
        std::min(deadline, std::chrono::steady_clock::now() + kInputPollInterval));
}

}  // namespace display
