/*
 * Serves the player's frame holders from the embedded JPEGs. Each request decodes one frame,
 * composes it into a full client picture, and hands the RGBA bytes to the page under the frame's
 * index, which show then uses to name the picture.
 */
#include "display/web/canvas_window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "common/failure.h"
#include "display/web/client_picture.h"
#include "frames/embedded_frames.h"

// The page's side (page_library.js).
extern "C" {
void page_keep_picture(int index, const std::uint8_t* rgba);
void page_show_picture(int index);
}

namespace display::web {

player::PictureRef CanvasWindow::holder_picture(int holder) {
    const auto jpegs = frames::embedded_frames();
    if (holder < 1 || static_cast<std::size_t>(holder) > jpegs.size()) {
        throw common::Failure("frame holder " + std::to_string(holder) + " does not exist");
    }
    // Holders count from 1 and page slots from 0: holder 3 decodes jpegs[2] and is kept in slot 2.
    const int index = holder - 1;
    spare_ = frames::decode_frame(index, jpegs[static_cast<std::size_t>(index)], std::move(spare_));
    const std::vector<std::uint8_t> rgba = client_picture(spare_);
    page_keep_picture(index, rgba.data());
    return player::PictureRef{static_cast<std::uint32_t>(index)};
}

void CanvasWindow::show(player::PictureRef picture) {
    page_show_picture(static_cast<int>(picture.id));
}

void CanvasWindow::take_pending_events(std::vector<player::Event>& events) {
    input_.take(events);
}

}  // namespace display::web
