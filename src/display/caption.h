#pragma once

namespace display {

// The window's title; on the web, the page's (the web build reads it from this header).
inline constexpr const char* kCaption =
    "Torvelund Quessamor      USE: + - / * mouse       ESC to Quit";

}  // namespace display
