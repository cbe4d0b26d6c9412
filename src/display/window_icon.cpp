#include "display/window_icon.h"

#include <span>
#include <string>

#include "common/failure.h"

namespace display {

// Generated from assets/icons/engine-cycle-48.bmp at build time.
std::span<const std::span<const unsigned char>> embedded_icon();

IconPtr load_window_icon() {
    const auto bytes = embedded_icon().front();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        throw common::Failure(std::string("cannot read the window icon: ") + SDL_GetError());
    }
    // Closes the stream whatever the outcome.
    IconPtr icon{SDL_LoadBMP_RW(stream, 1)};
    if (!icon) {
        throw common::Failure(std::string("the window icon does not load: ") + SDL_GetError());
    }
    return icon;
}

}  // namespace display
