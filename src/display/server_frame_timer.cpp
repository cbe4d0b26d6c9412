#include "display/server_frame_timer.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "display/picture_geometry.h"

namespace display {

namespace {

// Runs span about this much time, so that the program wakes about once in it.
constexpr std::chrono::seconds kRunSpan{2};
// The server's clock counts milliseconds: shorter delays are timed by the program.
// A server on another machine keeps a clock of its own that drifts: read it again this often.
constexpr std::chrono::seconds kClockReadingAge{60};
constexpr std::chrono::milliseconds kShortestTimedDelay{20};

XSyncValue sync_value(std::int64_t value) {
    XSyncValue result;
    XSyncIntsToValue(&result,
                     static_cast<unsigned>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu),
                     static_cast<int>(static_cast<std::uint64_t>(value) >> 32));
    return result;
}

std::int64_t int_of(const XSyncValue& value) {
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(XSyncValueHigh32(value))) << 32) |
        XSyncValueLow32(value));
}

std::int64_t whole_ms_after(std::chrono::steady_clock::time_point time) {
    const std::int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return (ns + 999'999) / 1'000'000;
}

// The condition "counter has reached value", sending no event when it holds.
XSyncWaitCondition reaches(unsigned long counter, std::int64_t value) {
    XSyncWaitCondition condition{};
    condition.trigger.counter = counter;
    condition.trigger.value_type = XSyncAbsolute;
    condition.trigger.wait_value = sync_value(value);
    condition.trigger.test_type = XSyncPositiveComparison;
    condition.event_threshold = sync_value(std::numeric_limits<std::int64_t>::max());
    return condition;
}

unsigned long server_time_counter(Display* display) {
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
    unsigned long found = 0;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(counters[i].name, "SERVERTIME") == 0) {
            found = counters[i].counter;
        }
    }
    if (counters != nullptr) {
        XSyncFreeSystemCounterList(counters);
    }
    return found;
}

}  // namespace

std::unique_ptr<ServerFrameTimer> ServerFrameTimer::open(
    void* program_display, unsigned long window, void* gc,
    const std::array<unsigned long, player::kFrameCount>& pixmaps) {
    auto* display = static_cast<Display*>(program_display);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XSyncQueryExtension(display, &event_base, &error_base) == False ||
        XSyncInitialize(display, &major, &minor) == False) {
        return nullptr;
    }
    Display* timed = XOpenDisplay(DisplayString(display));
    if (timed == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ServerFrameTimer> timer{new ServerFrameTimer(pixmaps)};
    timer->display_ = display;
    timer->gc_ = gc;
    timer->timed_ = timed;
    timer->window_ = window;
    timer->connection_fd_ = ConnectionNumber(timed);
    if (XSyncInitialize(timed, &major, &minor) == False) {
        return nullptr;
    }
    timer->server_time_ = server_time_counter(timed);
    if (timer->server_time_ == 0) {
        return nullptr;
    }
    timer->progress_ = XSyncCreateCounter(timed, sync_value(0));
    timer->stopped_ = XSyncCreateCounter(timed, sync_value(0));
    XGCValues no_exposures{};
    no_exposures.graphics_exposures = False;
    timer->timed_gc_ = XCreateGC(timed, window, GCGraphicsExposures, &no_exposures);
    // The program's connection names the counters and the GC: they must exist first.
    XSync(timed, False);
    if (!timer->read_server_clock()) {
        return nullptr;
    }
    return timer;
}

ServerFrameTimer::~ServerFrameTimer() {
    if (!run_frames_.empty()) {
        // Closing waits for the server to take every request, the held copies included:
        // release them, drawing nothing.
        empty_clip();
        release_copies_left();
    }
    // The program's connection names this connection's GC and counters: the server must have
    // taken those requests before closing frees them, or it refuses them.
    XSync(static_cast<Display*>(display_), False);
    auto* timed = static_cast<Display*>(timed_);
    if (timed_gc_ != nullptr) {
        XFreeGC(timed, static_cast<GC>(timed_gc_));
    }
    // Closing the connection frees the counters with it.
    XCloseDisplay(timed);
}

void ServerFrameTimer::empty_clip() {
    xcb_set_clip_rectangles(
        XGetXCBConnection(static_cast<Display*>(display_)), XCB_CLIP_ORDERING_UNSORTED,
        static_cast<xcb_gcontext_t>(XGContextFromGC(static_cast<GC>(timed_gc_))), 0, 0, 0, nullptr);
}

void ServerFrameTimer::release_copies_left() {
    ++stops_;
    XSyncSetCounter(static_cast<Display*>(display_), stopped_, sync_value(stops_));
}

std::size_t ServerFrameTimer::frames_per_run(std::chrono::nanoseconds delay) const {
    if (delay < kShortestTimedDelay || delay > kRunSpan) {
        return 1;
    }
    return std::min<std::size_t>(static_cast<std::size_t>(kRunSpan / delay), player::kFrameCount);
}

bool ServerFrameTimer::read_server_clock() {
    // Through the program's connection, which no held copy ever blocks.
    const Clock::time_point before = Clock::now();
    XSyncValue now;
    if (XSyncQueryCounter(static_cast<Display*>(display_), server_time_, &now) == False) {
        return false;
    }
    const Clock::time_point after = Clock::now();
    clock_offset_ms_ = int_of(now) - whole_ms_after(before + (after - before) / 2);
    clock_read_at_ = after;
    return true;
}

std::int64_t ServerFrameTimer::server_time_at(Clock::time_point time) const {
    return whole_ms_after(time) + clock_offset_ms_;
}

void ServerFrameTimer::start(const std::vector<std::uint32_t>& frames, Clock::time_point start,
                             std::chrono::nanoseconds delay) {
    auto* timed = static_cast<Display*>(timed_);
    auto* gc = static_cast<GC>(timed_gc_);
    if (start - clock_read_at_ > kClockReadingAge) {
        read_server_clock();
    }
    run_frames_ = frames;
    run_base_ = next_base_;
    next_base_ += static_cast<std::int64_t>(frames.size()) + 1;
    // Lifts the empty clip a stop left; queued behind the copies that stop cut.
    XRectangle everywhere{0, 0, 32767, 32767};
    XSetClipRectangles(timed, gc, 0, 0, &everywhere, 1, Unsorted);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            XSyncWaitCondition due_or_stopped[] = {
                reaches(server_time_, server_time_at(start + delay * static_cast<long>(i))),
                reaches(stopped_, stops_ + 1)};
            XSyncAwait(timed, due_or_stopped, 2);
        }
        // Set before the copy: a stop that reads it knows the copy comes after its empty clip.
        XSyncSetCounter(timed, progress_, sync_value(run_base_ + static_cast<std::int64_t>(i) + 1));
        XCopyArea(timed, pixmaps_[frames[i]], window_, gc, 0, 0, kVisibleFrameWidth,
                  kVisibleFrameHeight, kInnerLeft, kInnerTop);
    }
    XFlush(timed);
}

std::size_t ServerFrameTimer::stop() {
    auto* display = static_cast<Display*>(display_);
    // Empties the clip before reading the counter: a copy the counter does not count yet
    // draws nothing, and one it counts may have drawn; drawing the counted one again below
    // leaves the screen right in both cases.
    empty_clip();
    XSyncValue progress;
    XSyncQueryCounter(display, progress_, &progress);
    const std::int64_t reached = int_of(progress) - run_base_;
    const std::size_t count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(reached, 1, static_cast<std::int64_t>(run_frames_.size())));
    release_copies_left();
    XCopyArea(display, pixmaps_[run_frames_[count - 1]], window_, static_cast<GC>(gc_), 0, 0,
              kVisibleFrameWidth, kVisibleFrameHeight, kInnerLeft, kInnerTop);
    XFlush(display);
    return count;
}

void ServerFrameTimer::read_reports() {
    auto* timed = static_cast<Display*>(timed_);
    XEventsQueued(timed, QueuedAfterReading);
    while (XEventsQueued(timed, QueuedAlready) > 0) {
        XEvent ignored;
        XNextEvent(timed, &ignored);
    }
}

}  // namespace display

#endif  // SDL_VIDEO_DRIVER_X11
