#pragma once

// What the compositor shows, read back as a screenshot (grim), pointer and all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sway_session.h"

namespace window_test {

// The pixels of a rectangle of the output as 0x00RRGGBB, row by row, one a unit of the layout
// (at an output scale of 2, one for every 2 x 2 pixels of the output).
std::vector<std::uint32_t> screenshot(const SwaySession& session, int x, int y, int width,
                                      int height);

// The same from the compositor that grim reaches in `environment` (NAME=value, all of it);
// nothing when grim gives none, as when that compositor has ended.
std::optional<std::vector<std::uint32_t>> try_screenshot(
    const std::vector<std::string>& environment, int x, int y, int width, int height);

}  // namespace window_test
