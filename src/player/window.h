#pragma once

#include <cstdint>
#include <vector>

#include "player/event.h"

namespace player {

inline constexpr int kFrameCount = 24;

// Handle of a decoded frame picture, owned by the window.
struct PictureRef {
    std::uint32_t id;
    friend bool operator==(PictureRef, PictureRef) = default;
};

// What the player needs from the window it runs in.
class Window {
public:
    virtual ~Window() = default;

    // The picture that frame holder `holder` (1..24) carries; holder N has frame N - 1.
    virtual PictureRef holder_picture(int holder) = 0;

    // Shows `picture` in the picture area.
    virtual void show(PictureRef picture) = 0;

    // Takes every event that arrived since the last call, oldest first.
    virtual void take_pending_events(std::vector<Event>& events) = 0;
};

}  // namespace player
