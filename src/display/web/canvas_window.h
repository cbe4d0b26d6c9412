#pragma once

#include <vector>

#include "display/web/page_input.h"
#include "frames/frame_decoder.h"
#include "player/window.h"

namespace display::web {

// The picture's canvas on the page: each frame decodes as the player takes it from its holder
// and is kept by the page, ready to draw; events come from the page's input.
class CanvasWindow final : public player::Window {
public:
    PageInput& input() { return input_; }

    player::PictureRef holder_picture(int holder) override;
    void show(player::PictureRef picture) override;
    void take_pending_events(std::vector<player::Event>& events) override;

private:
    PageInput input_;
    // The last frame's memory, for the next one to decode into.
    frames::DecodedFrame spare_;
};

}  // namespace display::web
