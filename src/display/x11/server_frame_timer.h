#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/frame_timer.h"
#include "display/x11/x11_handles.h"
#include "player/window.h"

namespace display::x11 {

// Frames timed by the X server itself: a run's copies go out ahead on a second connection of
// the program's own, each held back by the server until its time (the SYNC extension's wait on
// the server's clock), so the program sleeps through the run instead of waking for every frame.
//
// X orders the requests of one connection, never those of two, so the run is fenced through
// counters: a run's first copy waits until the program's connection has opened the clip of the
// timing GC, and the clip opens only once the timing connection has taken every request of the
// run before. Stopping a run empties that clip through the program's connection, reads how far
// the run got from a counter the timing connection sets before each copy, and then releases
// the copies still held back, which draw nothing.
class ServerFrameTimer final : public FrameTimer {
public:
    // A timer drawing into `window` of `program` from `pixmaps` (one per frame, held by the
    // caller); null when the server cannot time frames or a
    // second connection cannot be opened.
    static std::unique_ptr<ServerFrameTimer> open(
        Display* program, ::Window window,
        const std::array<PixmapHandle, player::kFrameCount>& pixmaps);
    ~ServerFrameTimer() override;
    ServerFrameTimer(const ServerFrameTimer&) = delete;
    ServerFrameTimer& operator=(const ServerFrameTimer&) = delete;

    bool can_time(std::chrono::nanoseconds delay) const override;
    Clock::duration lead_time() const override;
    void begin_run() override;
    void queue(std::uint32_t index, Clock::time_point due) override;
    void send() override;
    std::size_t shown() override;
    std::size_t stop() override;

    // The second connection, on which the server reports a failed copy.
    int connection_fd() const { return ConnectionNumber(timed_.get()); }
    // Reads what arrived on the second connection: Xlib's handlers end the program on an
    // error; nothing else is expected there.
    void read_reports();

private:
    ServerFrameTimer(Display* program, ::Window window,
                     const std::array<PixmapHandle, player::kFrameCount>& pixmaps)
        : program_(program), window_(window), pixmaps_(pixmaps) {}
    // Sets the clip of the timing GC through the program's connection.
    void clip_timed_copies(bool open);
    // Reads the server's clock to set the offset of its clock from the program's; false when
    // the server does not answer.
    bool read_server_clock();
    // The server clock's reading, in its milliseconds, at `time` of the program's clock.
    std::int64_t server_time_at(Clock::time_point time) const;
    // Notes how long a round trip to the server took.
    void note_round_trip(Clock::duration took);

    // Waits, when it goes, for the server to take every request of the program's connection:
    // some name the timing connection's GC and counters, which must outlive them.
    struct ProgramRequestsTaken {
        Display* program = nullptr;
        ~ProgramRequestsTaken() {
            if (program != nullptr) {
                XSync(program, False);
            }
        }
    };

    Display* program_;  // SDL's connection
    ::Window window_;
    const std::array<PixmapHandle, player::kFrameCount>& pixmaps_;
    // Made in this order on the timing connection, and freed in reverse before it closes.
    Connection timed_;
    CounterHandle progress_;  // the timed frames copied so far, set just before each copy
    CounterHandle released_;  // the last run stopped: its copies still held back go at once
    CounterHandle opened_;    // the last run whose clip the program's connection opened
    CounterHandle finished_;  // the last run whose every request the timing connection took
    GcHandle timed_gc_;
    ProgramRequestsTaken program_requests_taken_;

    XSyncCounter server_time_ = 0;  // the server's clock, as a SYNC counter
    std::int64_t run_ = 0;
    bool run_open_ = false;
    std::int64_t run_base_ = 0;  // frames copied before the run
    std::int64_t run_queued_ = 0;
    // Half the last round trips to the server: how long a request takes to get there.
    std::array<Clock::duration, 8> one_way_{};
    std::size_t next_one_way_ = 0;
    // Server milliseconds minus the program's clock in milliseconds, and when it was read.
    std::int64_t clock_offset_ms_ = 0;
    Clock::time_point clock_read_at_{};
};

}  // namespace display::x11
