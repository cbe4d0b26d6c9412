#include "display/x11/server_frame_timer.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "display/picture_geometry.h"

namespace display::x11 {

namespace {

// The server's clock counts milliseconds: shorter delays are timed by the program. Longer ones
// wake the program seldom enough by themselves.
constexpr std::chrono::milliseconds kShortestTimedDelay{20};
constexpr std::chrono::seconds kLongestTimedDelay{2};
// A server on another machine keeps a clock of its own that drifts: read it again this often.
constexpr std::chrono::seconds kClockReadingAge{60};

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
XSyncWaitCondition reaches(XSyncCounter counter, std::int64_t value) {
    XSyncWaitCondition condition{};
    condition.trigger.counter = counter;
    condition.trigger.value_type = XSyncAbsolute;
    condition.trigger.wait_value = sync_value(value);
    condition.trigger.test_type = XSyncPositiveComparison;
    condition.event_threshold = sync_value(std::numeric_limits<std::int64_t>::max());
    return condition;
}

XSyncCounter server_time_counter(Display* display) {
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
    XSyncCounter found = 0;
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
    Display* program, ::Window window,
    const std::array<PixmapHandle, player::kFrameCount>& pixmaps) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XSyncQueryExtension(program, &event_base, &error_base) == False ||
        XSyncInitialize(program, &major, &minor) == False) {
        return nullptr;
    }
    std::unique_ptr<ServerFrameTimer> timer{new ServerFrameTimer(program, window, pixmaps)};
    timer->timed_.reset(XOpenDisplay(DisplayString(program)));
    Display* t = timer->timed_.get();
    if (t == nullptr || XSyncInitialize(t, &major, &minor) == False) {
        return nullptr;
    }
    timer->server_time_ = server_time_counter(t);
    if (timer->server_time_ == 0) {
        return nullptr;
    }
    timer->progress_ = CounterHandle(t, XSyncCreateCounter(t, sync_value(0)));
    timer->released_ = CounterHandle(t, XSyncCreateCounter(t, sync_value(0)));
    timer->opened_ = CounterHandle(t, XSyncCreateCounter(t, sync_value(0)));
    timer->finished_ = CounterHandle(t, XSyncCreateCounter(t, sync_value(0)));
    XGCValues no_exposures{};
    no_exposures.graphics_exposures = False;
    timer->timed_gc_ = GcHandle(t, XCreateGC(t, window, GCGraphicsExposures, &no_exposures));
    // Until a run opens it, no copy of the timing connection draws.
    XRectangle nowhere{0, 0, 0, 0};
    XSetClipRectangles(t, timer->timed_gc_.get(), 0, 0, &nowhere, 0, Unsorted);
    // The program's connection names the counters and the GC: they must exist first.
    XSync(t, False);
    timer->program_requests_taken_.program = program;
    if (!timer->read_server_clock()) {
        return nullptr;
    }
    return timer;
}

ServerFrameTimer::~ServerFrameTimer() {
    if (run_open_) {
        // Closing waits for the server to take every request, the held copies included.
        stop();
    }
}

bool ServerFrameTimer::can_time(std::chrono::nanoseconds delay) const {
    return delay >= kShortestTimedDelay && delay <= kLongestTimedDelay;
}

void ServerFrameTimer::clip_timed_copies(bool open) {
    const xcb_rectangle_t everywhere{0, 0, 32767, 32767};
    xcb_set_clip_rectangles(XGetXCBConnection(program_), XCB_CLIP_ORDERING_UNSORTED,
                            static_cast<xcb_gcontext_t>(XGContextFromGC(timed_gc_.get())), 0, 0,
                            open ? 1 : 0, &everywhere);
}

ServerFrameTimer::Clock::duration ServerFrameTimer::lead_time() const {
    // The longest of the last few: a link whose delay varies must not bunch frames either.
    return *std::max_element(one_way_.begin(), one_way_.end());
}

void ServerFrameTimer::note_round_trip(Clock::duration took) {
    one_way_[next_one_way_] = took / 2;
    next_one_way_ = (next_one_way_ + 1) % one_way_.size();
}

bool ServerFrameTimer::read_server_clock() {
    // Through the program's connection, which no held copy ever blocks.
    const Clock::time_point before = Clock::now();
    XSyncValue now;
    if (XSyncQueryCounter(program_, server_time_, &now) == False) {
        return false;
    }
    const Clock::time_point after = Clock::now();
    note_round_trip(after - before);
    clock_offset_ms_ = int_of(now) - whole_ms_after(before + (after - before) / 2);
    clock_read_at_ = after;
    return true;
}

std::int64_t ServerFrameTimer::server_time_at(Clock::time_point time) const {
    return whole_ms_after(time) + clock_offset_ms_;
}

void ServerFrameTimer::begin_run() {
    if (run_open_) {
        stop();
    }
    ++run_;
    run_open_ = true;
    run_base_ += run_queued_;
    run_queued_ = 0;
    // The clip opens only once the timing connection has taken the last run's requests, whose
    // copies, released by its stop, must still draw nothing.
    XSyncWaitCondition last_run_finished[] = {reaches(finished_.get(), run_ - 1)};
    XSyncAwait(program_, last_run_finished, 1);
    clip_timed_copies(true);
    XSyncSetCounter(program_, opened_.get(), sync_value(run_));
    // And the run's first copy waits for the clip to open.
    XSyncWaitCondition clip_opened[] = {reaches(opened_.get(), run_)};
    XSyncAwait(timed_.get(), clip_opened, 1);
}

void ServerFrameTimer::queue(std::uint32_t index, Clock::time_point due) {
    if (Clock::now() - clock_read_at_ > kClockReadingAge) {
        read_server_clock();
    }
    Display* timed = timed_.get();
    // Every frame, the first too, at its own time, or at once when the run stops.
    XSyncWaitCondition due_or_released[] = {reaches(server_time_, server_time_at(due)),
                                            reaches(released_.get(), run_)};
    XSyncAwait(timed, due_or_released, 2);
    ++run_queued_;
    // Set before the copy: a stop that reads it knows a copy it does not count comes after the
    // emptied clip.
    XSyncSetCounter(timed, progress_.get(), sync_value(run_base_ + run_queued_));
    XCopyArea(timed, pixmaps_[index].get(), window_, timed_gc_.get(), 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight, kInnerLeft, kInnerTop);
}

void ServerFrameTimer::send() {
    XFlush(program_);
    XFlush(timed_.get());
}

std::size_t ServerFrameTimer::shown() {
    XSyncValue progress;
    const Clock::time_point before = Clock::now();
    if (XSyncQueryCounter(program_, progress_.get(), &progress) == False) {
        return 0;
    }
    note_round_trip(Clock::now() - before);
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(int_of(progress) - run_base_, 0, run_queued_));
}

std::size_t ServerFrameTimer::stop() {
    // Empties the clip before reading the counter: a copy the counter does not count yet
    // draws nothing, and one it counts may be cut short, for the caller to show again.
    clip_timed_copies(false);
    const std::size_t count = shown();
    XSyncSetCounter(program_, released_.get(), sync_value(run_));
    XSyncSetCounter(timed_.get(), finished_.get(), sync_value(run_));
    send();
    run_open_ = false;
    return count;
}

void ServerFrameTimer::read_reports() {
    Display* timed = timed_.get();
    XEventsQueued(timed, QueuedAfterReading);
    while (XEventsQueued(timed, QueuedAlready) > 0) {
        XEvent ignored;
        XNextEvent(timed, &ignored);
    }
}

}  // namespace display::x11
