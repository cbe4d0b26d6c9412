#include "display/form1.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include "display/picture_geometry.h"
#include "display/window_icon.h"
#include "player/failure.h"

namespace display {

namespace {

using Clock = std::chrono::steady_clock;

// Without an X server to sleep on, the wait looks for end requests this often.
constexpr std::chrono::milliseconds kEndRequestPollInterval{10};

// Colours of the sunken border: shadow outside and dark shadow inside on the top and left
// edges, highlight outside and light inside on the right and bottom edges.
struct Rgb {
    Uint8 r, g, b;
};
constexpr Rgb kBackground{212, 208, 200};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kHighlight{255, 255, 255};
constexpr Rgb kLight{212, 208, 200};

[[noreturn]] void fail(const std::string& what) {
    throw player::Failure(what + ": " + SDL_GetError());
}

void fill(SDL_Surface* surface, SDL_Rect rect, Rgb colour) {
    if (SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b)) !=
        0) {
        fail("cannot draw the picture area");
    }
}

}  // namespace

Form1::Form1() {
    // Plain shared-memory window surface: no GL context, no wait for vertical sync.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    prepare_x11_environment();
    // The window lives on an X display. Left to choose, SDL falls back to its offscreen driver
    // when there is none and the program runs on where nobody can see or end it. A driver the
    // user names in SDL_VIDEODRIVER still takes precedence over this default.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("cannot open the window");
    }
    window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        fail("cannot open the window");
    }
    // The window system copies the icon, so it can go once set.
    SDL_SetWindowIcon(window_, load_window_icon().get());
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
        fail("cannot draw into the window");
    }

    x11_ = X11Server::attach(window_, *surface_);
    if (x11_) {
        // Its raw leave events tell the translator which pointer motions are not movements.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    translator_ = std::make_unique<EventTranslator>(x11_ ? x11_->window_id() : 0);
    SDL_AddEventWatch(&Form1::watch_events, this);
    draw_picture_area();
}

Form1::~Form1() {
    SDL_DelEventWatch(&Form1::watch_events, this);
    for (SurfacePtr& holder : holders_) {
        holder.reset();
    }
    x11_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

void Form1::draw_picture_area() {
    fill(surface_, {0, 0, kClientWidth, kClientHeight}, kBackground);
    // The bottom edge lies below the client area and is never seen.
    fill(surface_, {0, 0, kPictureOuterWidth, 1}, kShadow);
    fill(surface_, {0, 0, 1, kClientHeight}, kShadow);
    fill(surface_, {1, 1, kPictureOuterWidth - 2, 1}, kDarkShadow);
    fill(surface_, {1, 1, 1, kClientHeight - 1}, kDarkShadow);
    fill(surface_, {kPictureOuterWidth - 1, 0, 1, kClientHeight}, kHighlight);
    fill(surface_, {kPictureOuterWidth - 2, 1, 1, kClientHeight - 1}, kLight);
}

void Form1::fill_holders(std::vector<DecodedFrame> frames) {
    if (frames.size() != holders_.size()) {
        throw player::Failure("the program carries " + std::to_string(frames.size()) +
                              " frames, not 24");
    }
    decoded_ = std::move(frames);
    const Uint32 window_format = surface_->format->format;
    for (std::size_t i = 0; i < holders_.size(); ++i) {
        SurfacePtr wrapped{
            SDL_CreateRGBSurfaceWithFormatFrom(decoded_[i].pixels.data(), kFrameWidth, kFrameHeight,
                                               32, kFrameWidth * 4, SDL_PIXELFORMAT_RGB888)};
        if (!wrapped) {
            fail("cannot hold frame " + std::to_string(i));
        }
        if (window_format == SDL_PIXELFORMAT_RGB888) {
            holders_[i] = std::move(wrapped);
            continue;
        }
        // Convert once here, so that showing a frame stays a plain copy.
        holders_[i].reset(SDL_ConvertSurfaceFormat(wrapped.get(), window_format, 0));
        if (!holders_[i]) {
            fail("cannot convert frame " + std::to_string(i) + " for the window");
        }
    }
    if (window_format != SDL_PIXELFORMAT_RGB888) {
        decoded_.clear();
    }
}

void Form1::show_window() {
    SDL_ShowWindow(window_);
    if (SDL_UpdateWindowSurface(window_) != 0) {
        fail("cannot draw into the window");
    }
}

player::PictureRef Form1::holder_picture(int holder) {
    if (holder < 1 || holder > player::kFrameCount ||
        !holders_[static_cast<std::size_t>(holder - 1)]) {
        throw player::Failure("frame holder " + std::to_string(holder) + " has no picture");
    }
    return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
}

void Form1::show(player::PictureRef picture) {
    if (picture.id >= holders_.size() || !holders_[picture.id]) {
        throw player::Failure("picture " + std::to_string(picture.id) + " does not exist");
    }
    on_screen_ = picture.id;
    if (x11_ && x11_->show(picture.id, *holders_[picture.id])) {
        return;
    }
    // Holders are in the window's own pixel format, so showing a frame is a plain copy of its
    // visible rows, cheaper with the C library's copy than with SDL's general blit.
    const SDL_Surface* frame = holders_[picture.id].get();
    const std::ptrdiff_t bytes_per_pixel = surface_->format->BytesPerPixel;
    const std::ptrdiff_t to_pitch = surface_->pitch;
    const std::ptrdiff_t from_pitch = frame->pitch;
    const auto row_bytes = static_cast<std::size_t>(kVisibleFrameWidth * bytes_per_pixel);
    const auto* from = static_cast<const unsigned char*>(frame->pixels);
    auto* to = static_cast<unsigned char*>(surface_->pixels) + kInnerTop * to_pitch +
               kInnerLeft * bytes_per_pixel;
    for (std::ptrdiff_t row = 0; row < kVisibleFrameHeight; ++row) {
        std::memcpy(to + row * to_pitch, from + row * from_pitch, row_bytes);
    }
    const SDL_Rect visible{kInnerLeft, kInnerTop, kVisibleFrameWidth, kVisibleFrameHeight};
    if (SDL_UpdateWindowSurfaceRects(window_, &visible, 1) != 0) {
        fail("cannot show frame " + std::to_string(picture.id));
    }
}

int SDLCALL Form1::watch_events(void* form, SDL_Event* event) {
    auto* self = static_cast<Form1*>(form);
    if (EventTranslator::is_end_request(*event)) {
        self->end_requested_ = true;
    }
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED) {
        self->exposed_ = true;
    }
    return 0;
}

void Form1::repaint_if_exposed() {
    if (exposed_) {
        exposed_ = false;
        if (SDL_UpdateWindowSurface(window_) != 0) {
            fail("cannot draw into the window");
        }
        // The window surface does not hold the frames the X server keeps.
        if (x11_ && on_screen_ < holders_.size()) {
            x11_->show(on_screen_, *holders_[on_screen_]);
        }
    }
}

void Form1::take_pending_events(std::vector<input::Event>& events) {
    SDL_PumpEvents();
    // Only what has arrived by now: events that come in meanwhile wait for the next round.
    std::array<SDL_Event, 64> batch;
    int taken = 0;
    while ((taken = SDL_PeepEvents(batch.data(), static_cast<int>(batch.size()), SDL_GETEVENT,
                                   SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < taken; ++i) {
            translator_->translate(batch[static_cast<std::size_t>(i)], events);
        }
    }
    repaint_if_exposed();
}

player::WaitOutcome Form1::wait(std::chrono::nanoseconds duration) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        duration >= Clock::time_point::max() - start ? Clock::time_point::max() : start + duration;
    for (;;) {
        // Only end requests and repaints are acted on here; every other event stays queued.
        SDL_PumpEvents();
        if (end_requested_) {
            return player::WaitOutcome::EndRequested;
        }
        repaint_if_exposed();
        if (Clock::now() >= deadline) {
            return player::WaitOutcome::Elapsed;
        }
        sleep_until_input(deadline);
        // What arrived by the deadline is taken by the event round that follows at once.
        if (Clock::now() >= deadline) {
            return player::WaitOutcome::Elapsed;
        }
    }
}

void Form1::sleep_until_input(Clock::time_point deadline) const {
    if (x11_) {
        x11_->sleep_until_input(deadline);
        return;
    }
    std::this_thread::sleep_until(std::min(deadline, Clock::now() + kEndRequestPollInterval));
}

}  // namespace display
