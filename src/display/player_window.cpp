#include "display/player_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/failure.h"
#include "display/frame_timer.h"
#include "display/picture_geometry.h"
#include "display/video_driver.h"
#include "display/window_icon.h"
#include "input/end_request.h"

namespace display {

namespace {

// More events than this between two rounds come only from a flood; the rest of it is dropped,
// as SDL's own queue would, so that a round's work and memory stay bounded.
constexpr std::size_t kMaxEventsPerRound = 65536;

// A timed run keeps frames queued this far ahead, topping them up when less than
// kQueuedAhead - kTopUpEvery is left: the program wakes about once per kTopUpEvery, and a
// request that takes its time to reach the window system still arrives before its frame is due.
constexpr std::chrono::seconds kQueuedAhead{3};
constexpr std::chrono::seconds kTopUpEvery{2};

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

// Starts the window system: opens the window where the program keeps it itself, and returns its
// backend; otherwise starts SDL's video driver for it and returns null. The drivers chosen are
// tried in turn until one starts. Throws common::Failure when none does.
std::unique_ptr<WindowBackend> start_window_system(const WindowBackends& backends) {
    const SessionVariables session{std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                                   std::getenv("WAYLAND_DISPLAY")};
    const auto own_window = [&](std::string_view driver) -> const OwnWindowSystem* {
        const auto found =
            std::find_if(backends.own_windows.begin(), backends.own_windows.end(),
                         [&](const OwnWindowSystem& own) { return own.driver == driver; });
        return found != backends.own_windows.end() ? &*found : nullptr;
    };
    const VideoDriverChoice choice =
        choose_video_drivers(compiled_video_drivers(), session, own_window("wayland") != nullptr);
    if (choice.drivers.empty()) {
        throw common::Failure("cannot open the window: " + choice.problem);
    }
    std::string failures;
    for (const std::string& driver : choice.drivers) {
        std::string failure;
        if (driver == "wayland") {
            failure = wayland_obstacle(session.wayland_display, std::getenv("XDG_RUNTIME_DIR"));
        }
        if (failure.empty()) {
            if (const OwnWindowSystem* own = own_window(driver)) {
                if (auto backend = own->open(kCaption)) {
                    return backend;
                }
            } else {
                // Only this driver: left to choose, SDL falls back to its invisible ones.
                SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                    return nullptr;
                }
            }
            failure = describe_driver_failure(driver, session.display, SDL_GetError(),
                                              session.wayland_display);
        }
        failures += (failures.empty() ? "" : "; ") + failure;
    }
    throw common::Failure("cannot open the window: " + failures);
}

// `time` + `duration`, or the end of time where that lies beyond it.
std::chrono::steady_clock::time_point later(std::chrono::steady_clock::time_point time,
                                            std::chrono::nanoseconds duration) {
    using Clock = std::chrono::steady_clock;
    if (duration >= Clock::time_point::max() - time) {
        return Clock::time_point::max();
    }
    return time + std::chrono::duration_cast<Clock::duration>(duration);
}

}  // namespace

PlayerWindow::PlayerWindow(const WindowBackends& backends) {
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
    // The window's events pass through SDL's queue, whichever system they come from.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        fail("cannot start the event queue");
    }
    // The window is no drop target: nothing dropped on it would be used.
    for (const Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
        SDL_EventState(type, SDL_DISABLE);
    }
    SDL_SetEventFilter(&PlayerWindow::take_event, this);
    backend_ = start_window_system(backends);
    if (!backend_) {
        create_sdl_window(backends.make);
    }
    // The keys + - / * and space arrive as text, which SDL reports only with text input on.
    SDL_StartTextInput();
}

PlayerWindow::~PlayerWindow() {
    loader_.reset();
    SDL_SetEventFilter(nullptr, nullptr);
    backend_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

void PlayerWindow::create_sdl_window(const BackendFactory& make_backend) {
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
    backend_ = make_backend(window_);
}

void PlayerWindow::take_frames_from(std::unique_ptr<frames::FrameLoader> loader) {
    if (loader->size() != player::kFrameCount) {
        throw common::Failure("the program carries " + std::to_string(loader->size()) +
                              " frames, not 24");
    }
    loader_ = std::move(loader);
}

void PlayerWindow::load_holder(std::uint32_t index) {
    if (!loader_) {
        throw common::Failure("frame holder " + std::to_string(index + 1) + " has no picture");
    }
    loader_->load(index, [&](frames::DecodedFrame& frame) { store().keep(index, frame); });
    for (std::uint32_t i = 0; i < player::kFrameCount; ++i) {
        if (!store().holds(i)) {
            return;
        }
    }
    loader_.reset();
}

void PlayerWindow::show_window() {
    // A window the backend keeps appears with its first picture.
    if (window_ != nullptr) {
        SDL_ShowWindow(window_);
    }
    store().repaint(on_screen_, false);
}

player::PictureRef PlayerWindow::holder_picture(int holder) {
    if (holder < 1 || holder > player::kFrameCount) {
        throw common::Failure("frame holder " + std::to_string(holder) + " has no picture");
    }
    const auto index = static_cast<std::uint32_t>(holder - 1);
    if (!store().holds(index)) {
        load_holder(index);
    }
    return player::PictureRef{index};
}

void PlayerWindow::show(player::PictureRef picture) {
    if (!store().holds(picture.id)) {
        throw common::Failure("picture " + std::to_string(picture.id) + " does not exist");
    }
    on_screen_ = picture.id;
    store().show(picture.id);
    shown_at_ = Clock::now();
}

int SDLCALL PlayerWindow::take_event(void* window, SDL_Event* event) {
    auto* self = static_cast<PlayerWindow*>(window);
    const bool had_news = self->has_news();
    self->take_event(*event);
    if (!had_news && self->has_news() && !self->wake_queued_) {
        self->wake_queued_ = true;
        return 1;
    }
    return 0;
}

void PlayerWindow::take_event(const SDL_Event& event) {
    if (backend_) {
        const EventNotes notes = backend_->notes_on(event);
        exposed_ = exposed_ || notes.dropped_exposure;
        if (notes.dropped_end_request) {
            arrived_.emplace_back(player::CloseRequest{});
            end_requested_ = true;
        }
        if (notes.only_pointer_leaving) {
            translator_.note_pointer_leaving();
            return;
        }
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

void PlayerWindow::repaint_if_needed() {
    if (exposed_ || resized_) {
        // The picture keeps its size at the top-left and the background fills the rest.
        store().repaint(on_screen_, resized_);
        exposed_ = false;
        resized_ = false;
    }
}

void PlayerWindow::pump_events() {
    if (backend_->may_have_input()) {
        backend_->pump_events();
    }
}

void PlayerWindow::drop_wake_event() {
    if (wake_queued_) {
        // Taken already, as it arrived.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        wake_queued_ = false;
    }
}

void PlayerWindow::sleep_until(Clock::time_point deadline) {
    backend_->sleep_until_input(deadline);
    drop_wake_event();
}

void PlayerWindow::take_pending_events(std::vector<player::Event>& events) {
    pump_events();
    events.insert(events.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
    // A flood's worth of room goes back once the flood is over.
    if (arrived_.capacity() > 4096) {
        arrived_.shrink_to_fit();
    }
    drop_wake_event();
    repaint_if_needed();
}

player::TimedPlayback* PlayerWindow::timed_playback() {
    return store().frame_timer() != nullptr ? this : nullptr;
}

bool PlayerWindow::can_time(std::chrono::nanoseconds delay) {
    FrameTimer* timer = store().frame_timer();
    return timer != nullptr && timer->can_time(delay);
}

player::PlayedRun PlayerWindow::play(player::PassPlan& plan, std::chrono::nanoseconds delay) {
    FrameTimer* timer = store().frame_timer();
    if (timer == nullptr || !timer->can_time(delay)) {
        throw common::Failure("the window cannot time frames " + std::to_string(delay.count()) +
                              " ns apart");
    }
    run_frames_.clear();
    first_kept_ = 1;
    std::uint64_t queued = 0;
    timer->begin_run();
    // The run's first frame is due when the wait of the pass before it ends.
    Clock::time_point next_due = schedule_.due(Clock::now(), delay);
    const auto top_up = [&] {
        const Clock::time_point now = Clock::now();
        // A frame due sooner than it can reach the window system would be shown late, and the
        // next at once after it: the run starts again from when it can be shown, without a
        // burst to catch up after a stall or a slow cut.
        next_due = std::max(next_due, now + timer->lead_time());
        const Clock::time_point horizon = now + kQueuedAhead;
        do {
            const std::uint32_t frame = plan.next_picture().id;
            if (!store().holds(frame)) {
                throw common::Failure("picture " + std::to_string(frame) + " does not exist");
            }
            timer->queue(frame, next_due);
            run_frames_.push_back({frame, next_due});
            ++queued;
            next_due += delay;
        } while (next_due <= horizon);
        timer->send();
    };
    top_up();
    for (;;) {
        pump_events();
        if (end_requested_) {
            timer->stop();
            return {0, player::WaitOutcome::EndRequested};
        }
        if (has_news()) {
            // The run's first pass began when the player asked for it: a cut before its frame
            // reached the screen shows it at once.
            const std::uint64_t shown =
                std::clamp<std::uint64_t>(timer->stop(), first_kept_, queued);
            const QueuedFrame& last = run_frames_[shown - first_kept_];
            on_screen_ = last.frame;
            // The stop may have cut its copy short, or come before it.
            store().show(on_screen_);
            // The frame on screen plays out its wait; the player then sees the events.
            const Clock::time_point pass_end = last.due + delay;
            schedule_.next_due_at(pass_end);
            if (wait_until(pass_end) == player::WaitOutcome::EndRequested) {
                return {0, player::WaitOutcome::EndRequested};
            }
            return {shown, player::WaitOutcome::Elapsed};
        }
        const Clock::time_point top_up_at = next_due - (kQueuedAhead - kTopUpEvery);
        if (Clock::now() >= top_up_at) {
            // Frames shown already are done with, but for the last of them.
            const std::uint64_t shown = timer->shown();
            while (first_kept_ < shown) {
                run_frames_.pop_front();
                ++first_kept_;
            }
            top_up();
            continue;
        }
        sleep_until(top_up_at);
    }
}

player::WaitOutcome PlayerWindow::wait(std::chrono::nanoseconds duration) {
    const Clock::time_point deadline = later(schedule_.due(shown_at_, duration), duration);
    schedule_.next_due_at(deadline);
    return wait_until(deadline);
}

player::WaitOutcome PlayerWindow::wait_until(Clock::time_point deadline) {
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
        sleep_until(deadline);
        // What arrived by the deadline is taken by the event round that follows at once.
        if (Clock::now() >= deadline) {
            return player::WaitOutcome::Elapsed;
        }
    }
}

}  // namespace display
