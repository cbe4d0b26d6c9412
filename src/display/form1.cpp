#include "display/form1.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/picture_painting.h"
#include "display/window_icon.h"
#include "input/end_request.h"

namespace display {

namespace {

using Clock = std::chrono::steady_clock;

// Without an X server to sleep on, the wait looks for end requests this often.
constexpr std::chrono::milliseconds kEndRequestPollInterval{10};

[[noreturn]] void fail(const std::string& what) {
    throw common::Failure(what + ": " + SDL_GetError());
}

}  // namespace

Form1::Form1() {
    // Plain shared-memory window surface: no GL context, no wait for vertical sync.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An animation left running must not keep an unattended desktop from blanking and locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
    watch_translator_ = std::make_unique<EventTranslator>(x11_ ? x11_->window_id() : 0);
    SDL_AddEventWatch(&Form1::watch_events, this);
    paint_picture_area(*surface_);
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

void Form1::fill_holders(std::vector<DecodedFrame> frames) {
    if (frames.size() != holders_.size()) {
        throw common::Failure("the program carries " + std::to_string(frames.size()) +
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
        throw common::Failure("frame holder " + std::to_string(holder) + " has no picture");
    }
    return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
}

void Form1::show(player::PictureRef picture) {
    if (picture.id >= holders_.size() || !holders_[picture.id]) {
        throw common::Failure("picture " + std::to_string(picture.id) + " does not exist");
    }
    on_screen_ = picture.id;
    if (x11_ && x11_->show(picture.id, *holders_[picture.id])) {
        return;
    }
    const SDL_Rect visible = frame_rect(surface_->w, surface_->h);
    if (visible.w == 0 || visible.h == 0) {
        return;
    }
    paint_frame(*surface_, *holders_[picture.id]);
    if (SDL_UpdateWindowSurfaceRects(window_, &visible, 1) != 0) {
        fail("cannot show frame " + std::to_string(picture.id));
    }
}

int SDLCALL Form1::watch_events(void* form, SDL_Event* event) {
    auto* self = static_cast<Form1*>(form);
    self->watched_.clear();
    self->watch_translator_->translate(*event, self->watched_);
    for (const player::Event& watched : self->watched_) {
        if (input::is_end_request(watched)) {
            self->end_requested_ = true;
        }
    }
    if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            self->exposed_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            self->resized_ = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

void Form1::repaint_if_needed() {
    if (resized_) {
        // SDL drops the window surface when another client resizes the window; the picture
        // keeps its size at the top-left and the background fills the rest.
        resized_ = false;
        exposed_ = true;
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr) {
            fail("cannot draw into the resized window");
        }
        paint_picture_area(*surface_);
    }
    if (!exposed_) {
        return;
    }
    exposed_ = false;
    if (on_screen_ >= holders_.size()) {
        if (SDL_UpdateWindowSurface(window_) != 0) {
            fail("cannot draw into the window");
        }
        return;
    }
    if (!x11_) {
        paint_frame(*surface_, *holders_[on_screen_]);
        if (SDL_UpdateWindowSurface(window_) != 0) {
            fail("cannot draw into the window");
        }
        return;
    }
    // The window surface does not hold the frames the X server keeps: putting its picture area
    // on screen would flash the background there before the frame is copied over it.
    const std::vector<SDL_Rect> around = parts_around_frame(surface_->w, surface_->h);
    if (!around.empty() && SDL_UpdateWindowSurfaceRects(window_, around.data(),
                                                        static_cast<int>(around.size())) != 0) {
        fail("cannot draw into the window");
    }
    if (!x11_->show(on_screen_, *holders_[on_screen_])) {
        paint_frame(*surface_, *holders_[on_screen_]);
        const SDL_Rect visible = frame_rect(surface_->w, surface_->h);
        if (visible.w > 0 && visible.h > 0 &&
            SDL_UpdateWindowSurfaceRects(window_, &visible, 1) != 0) {
            fail("cannot draw into the window");
        }
    }
}

void Form1::take_pending_events(std::vector<player::Event>& events) {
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
    repaint_if_needed();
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
        repaint_if_needed();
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
