#include "display/form1.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/failure.h"
#include "display/backend_choice.h"
#include "display/video_driver.h"
#include "display/window_icon.h"
#include "input/end_request.h"

namespace display {

namespace {

using Clock = std::chrono::steady_clock;

// More events than this between two rounds come only from a flood; the rest of it is dropped,
// as SDL's own queue would, so that a round's work and memory stay bounded.
constexpr std::size_t kMaxEventsPerRound = 65536;

[[noreturn]] void fail(const std::string& what) {
    throw common::Failure(what + ": " + SDL_GetError());
}

std::vector<std::string> compiled_video_drivers() {
    const int count = SDL_GetNumVideoDrivers();
    std::vector<std::string> drivers;
    drivers.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        drivers.emplace_back(SDL_GetVideoDriver(i));
    }
    return drivers;
}

void start_video() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const VideoDriverChoice choice =
        choose_video_driver(compiled_video_drivers(), requested, display);
    if (choice.driver.empty()) {
        throw common::Failure("cannot open the window: " + choice.problem);
    }
    // Only this driver: left to choose, SDL falls back to its invisible ones.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw common::Failure("cannot open the window: " +
                              describe_driver_failure(choice.driver, display, SDL_GetError()));
    }
}

}  // namespace

Form1::Form1() {
    // Plain shared-memory window surface: no GL context, no wait for vertical sync.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An animation left running must not keep an unattended desktop from blanking and locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The picture is a plain window like any other: compositors need not make an exception.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SIGTERM and SIGINT keep their usual effect: SDL would turn them into a quit event,
    // which a flood of input could keep from ever being read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window never changes the screen's mode, so SDL need not read every output's modes
    // from the X server as it starts.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_XRANDR, "0", SDL_HINT_DEFAULT);
    start_video();
    // The window is no drop target: nothing dropped on it would be used.
    for (const Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
        SDL_EventState(type, SDL_DISABLE);
    }
    SDL_SetEventFilter(&Form1::take_event, this);

    // Centred on the screen, but never starting above or left of it; a window manager places
    // it by its own rules.
    SDL_Rect screen{0, 0, kClientWidth, kClientHeight};
    SDL_GetDisplayUsableBounds(0, &screen);
    const int x = screen.x + std::max(0, (screen.w - kClientWidth) / 2);
    const int y = screen.y + std::max(0, (screen.h - kClientHeight) / 2);
    window_ = SDL_CreateWindow(kCaption, x, y, kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        fail("cannot open the window");
    }
    // The window system copies the icon, so it can go once set.
    SDL_SetWindowIcon(window_, load_window_icon().get());
    backend_ = make_window_backend(window_);
}

Form1::~Form1() {
    loader_.reset();
    SDL_SetEventFilter(nullptr, nullptr);
    backend_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

void Form1::take_frames_from(std::unique_ptr<FrameLoader> loader) {
    if (loader->size() != player::kFrameCount) {
        throw common::Failure("the program carries " + std::to_string(loader->size()) +
                              " frames, not 24");
    }
    loader_ = std::move(loader);
}

void Form1::load_holder(std::uint32_t index) {
    if (!loader_) {
        throw common::Failure("frame holder " + std::to_string(index + 1) + " has no picture");
    }
    loader_->load(index, [&](DecodedFrame& frame) { backend_->keep(index, frame); });
    for (std::uint32_t i = 0; i < player::kFrameCount; ++i) {
        if (!backend_->holds(i)) {
            return;
        }
    }
    loader_.reset();
}

void Form1::show_window() {
    SDL_ShowWindow(window_);
    backend_->repaint(on_screen_, false);
}

player::PictureRef Form1::holder_picture(int holder) {
    if (holder < 1 || holder > player::kFrameCount) {
        throw common::Failure("frame holder " + std::to_string(holder) + " has no picture");
    }
    const auto index = static_cast<std::uint32_t>(holder - 1);
    if (!backend_->holds(index)) {
        load_holder(index);
    }
    return player::PictureRef{index};
}

void Form1::show(player::PictureRef picture) {
    if (!backend_->holds(picture.id)) {
        throw common::Failure("picture " + std::to_string(picture.id) + " does not exist");
    }
    on_screen_ = picture.id;
    backend_->show(picture.id);
}

int SDLCALL Form1::take_event(void* form, SDL_Event* event) {
    static_cast<Form1*>(form)->take_event(*event);
    return 0;
}

void Form1::take_event(const SDL_Event& event) {
    if (backend_) {
        const WindowBackend::FloodCut cut = backend_->cut_flood();
        exposed_ = exposed_ || cut.exposed;
        if (cut.end_requested) {
            arrived_.emplace_back(player::CloseRequest{});
            end_requested_ = true;
        }
    }
    if (backend_ && backend_->reports_pointer_leaving(event)) {
        translator_.note_pointer_leaving();
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        exposed_ = exposed_ || event.window.event == SDL_WINDOWEVENT_EXPOSED;
        resized_ = resized_ || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    }
    const std::size_t before = arrived_.size();
    translator_.translate(event, arrived_);
    for (std::size_t i = before; i < arrived_.size(); ++i) {
        end_requested_ = end_requested_ || input::is_end_request(arrived_[i]);
    }
    if (arrived_.size() > kMaxEventsPerRound) {
        arrived_.resize(kMaxEventsPerRound);
    }
}

void Form1::repaint_if_needed() {
    if (exposed_ || resized_) {
        // SDL drops the window surface when another client resizes the window; the picture
        // keeps its size at the top-left and the background fills the rest.
        backend_->repaint(on_screen_, resized_);
        exposed_ = false;
        resized_ = false;
    }
}

void Form1::pump_events() {
    if (backend_->may_have_input()) {
        SDL_PumpEvents();
    }
}

void Form1::take_pending_events(std::vector<player::Event>& events) {
    pump_events();
    events.insert(events.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
    // A flood's worth of room goes back once the flood is over.
    if (arrived_.capacity() > 4096) {
        arrived_.shrink_to_fit();
    }
    repaint_if_needed();
}

player::TimedPlayback* Form1::timed_playback() {
    return backend_->frame_timer() != nullptr ? this : nullptr;
}

std::size_t Form1::passes_played_alone(std::chrono::nanoseconds delay) {
    FrameTimer* timer = backend_->frame_timer();
    return timer != nullptr ? timer->frames_per_run(delay) : 1;
}

player::PlayedRun Form1::play(const std::vector<player::PictureRef>& pictures,
                              std::chrono::nanoseconds delay) {
    FrameTimer* timer = backend_->frame_timer();
    if (timer == nullptr || pictures.empty() || pictures.size() > timer->frames_per_run(delay)) {
        throw common::Failure("the window cannot play a run of " + std::to_string(pictures.size()) +
                              " frames");
    }
    run_frames_.clear();
    for (const player::PictureRef picture : pictures) {
        if (!backend_->holds(picture.id)) {
            throw common::Failure("picture " + std::to_string(picture.id) + " does not exist");
        }
        run_frames_.push_back(picture.id);
    }
    const Clock::time_point start = Clock::now();
    timer->start(run_frames_, start, delay);
    on_screen_ = run_frames_.front();
    const Clock::time_point run_end = start + delay * static_cast<long>(run_frames_.size());
    for (;;) {
        pump_events();
        if (end_requested_) {
            return {0, player::WaitOutcome::EndRequested};
        }
        if (has_news()) {
            // The frame on screen now plays out its wait; the player then sees the events.
            const std::size_t shown = timer->stop();
            on_screen_ = run_frames_[shown - 1];
            const Clock::time_point pass_end = start + delay * static_cast<long>(shown);
            const Clock::time_point now = Clock::now();
            if (pass_end > now && wait(pass_end - now) == player::WaitOutcome::EndRequested) {
                return {0, player::WaitOutcome::EndRequested};
            }
            return {shown, player::WaitOutcome::Elapsed};
        }
        if (Clock::now() >= run_end) {
            on_screen_ = run_frames_.back();
            return {run_frames_.size(), player::WaitOutcome::Elapsed};
        }
        backend_->sleep_until_input(run_end);
    }
}

player::WaitOutcome Form1::wait(std::chrono::nanoseconds duration) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        duration >= Clock::time_point::max() - start ? Clock::time_point::max() : start + duration;
    for (;;) {
        // Only end requests and repaints are acted on here; every other event waits for the
        // round that follows.
        pump_events();
        if (end_requested_) {
            return player::WaitOutcome::EndRequested;
        }
        repaint_if_needed();
        if (Clock::now() >= deadline) {
            return player::WaitOutcome::Elapsed;
        }
        backend_->sleep_until_input(deadline);
        // What arrived by the deadline is taken by the event round that follows at once.
        if (Clock::now() >= deadline) {
            return player::WaitOutcome::Elapsed;
        }
    }
}

}  // namespace display
