#include "display/sdl/sdl_backend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/sdl/open_window.h"
#include "display/sdl/video_driver.h"
#include "display/window_icon.h"

namespace display::sdl {

namespace {

// SDL's wait counts whole milliseconds, and a system timer may tick this coarsely: the wait
// sleeps in SDL until this long before the deadline and finishes with a fine sleep.
constexpr std::chrono::milliseconds kCoarseTimerTick{2};
constexpr std::chrono::milliseconds kLongestSdlWait{1'000'000};

// Events taken from SDL's queue at a time.
constexpr int kEventsPerTake = 64;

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

void set_hints() {
    // Plain window surface in memory: no GL context, no wait for vertical sync.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An animation left running must not keep an unattended desktop from blanking and locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGTERM and SIGINT keep their usual effect: SDL would turn them into a quit event,
    // which a flood of input could keep from ever being read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that activates the window acts like any other click, as in the system's own
    // controls; a press taken for the activation would also lose the drag it begins.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On X11, a plain window like any other: compositors need not make an exception; and the
    // window never changes the screen's mode, so SDL need not read every output's modes.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_XRANDR, "0", SDL_HINT_DEFAULT);
}

// Starts SDL's video on the drivers chosen for it, each tried in turn; returns why none
// starts, or "" once one has.
std::string start_video() {
    // The program's own main() is the entry point: SDL needs none of its own.
    SDL_SetMainReady();
    set_hints();
    const VideoDriverChoice choice =
        choose_video_drivers(compiled_video_drivers(), std::getenv("SDL_VIDEODRIVER"));
    std::string failures = choice.problem;
    for (const std::string& driver : choice.drivers) {
        // Only this driver: left to choose, SDL falls back to its invisible ones.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            return "";
        }
        failures +=
            (failures.empty() ? "" : "; ") + describe_driver_failure(driver, SDL_GetError());
        SDL_Quit();
    }
    return failures;
}

// Centred on the screen, but never starting above or left of it; a window manager places it by
// its own rules.
SDL_Window* create_window(const char* caption) {
    SDL_Rect screen{0, 0, kClientWidth, kClientHeight};
    SDL_GetDisplayUsableBounds(0, &screen);
    const int x = screen.x + std::max(0, (screen.w - kClientWidth) / 2);
    const int y = screen.y + std::max(0, (screen.h - kClientHeight) / 2);
    SDL_Window* window =
        SDL_CreateWindow(caption, x, y, kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        fail("cannot open the window");
    }
    return window;
}

void set_icon(SDL_Window* window) {
    WindowIcon icon = load_window_icon();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        fail("cannot give the window its icon");
    }
    // The window system copies the icon, so it can go once set.
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

OpenedWindow open_window(const char* caption) {
    const std::string obstacle = start_video();
    if (!obstacle.empty()) {
        return {nullptr, obstacle};
    }
    return {std::make_unique<SdlBackend>(caption), ""};
}

SdlBackend::SdlBackend(const char* caption)
    : window_(create_window(caption)), frames_(window_.get()) {
    set_icon(window_.get());
    // The window is no drop target: nothing dropped on it would be used.
    for (const Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
        SDL_EventState(type, SDL_DISABLE);
    }
    // The keys + - / * and space arrive as text, which SDL reports only with text input on.
    SDL_StartTextInput();
}

void SdlBackend::show_window() {
    SDL_ShowWindow(window_.get());
    frames_.put_on_screen();
}

void SdlBackend::read_input(const InputSink& sink) {
    SDL_PumpEvents();
    // What is queued now, and no more: what comes while it is read waits for the next call.
    int left = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::array<SDL_Event, kEventsPerTake> events;
    while (left > 0) {
        const int taken = SDL_PeepEvents(events.data(), std::min(left, kEventsPerTake),
                                         SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (taken <= 0) {
            return;
        }
        left -= taken;
        for (int i = 0; i < taken; ++i) {
            SDL_Event after;
            const SDL_Event* next = nullptr;
            if (i + 1 < taken) {
                next = &events[static_cast<std::size_t>(i) + 1];
            } else if (SDL_PeepEvents(&after, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) ==
                       1) {
                next = &after;
            }
            reader_.read(events[static_cast<std::size_t>(i)], next, sink);
        }
    }
}

void SdlBackend::sleep_until_input(Clock::time_point deadline) {
    const Clock::time_point now = Clock::now();
    if (deadline <= now) {
        return;
    }
    const auto coarse = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min<Clock::duration>(deadline - now - kCoarseTimerTick, kLongestSdlWait));
    if (coarse.count() > 0) {
        // Leaves what arrived in SDL's queue, for read_input.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(coarse.count())) == 1) {
            return;
        }
    }
    // A sleep rounded to the system's coarse ticks may end a little early: sleep again then.
    while (Clock::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

}  // namespace display::sdl
