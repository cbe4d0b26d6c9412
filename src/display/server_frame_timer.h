#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/window_backend.h"
#include "player/window.h"

namespace display {

// Frames timed by the X server itself: a run's copies go out at once on a second connection of
// the program's own, each held back by the server until its time (the SYNC extension's wait on
// the server's clock), so the program sleeps through the run instead of waking for every frame.
// Stopping a run empties the clip of that connection's GC first, so a copy that comes due while
// the run stops draws nothing, and reads how far the run got from a counter the server set
// before each copy.
class ServerFrameTimer final : public FrameTimer {
public:
    // A timer drawing into `window` of `program_display` from `pixmaps` (one per frame, held
    // by the backend), copied into the window as `gc` of `program_display` copies them; null
    // when the server cannot time frames or a second connection cannot be opened.
    static std::unique_ptr<ServerFrameTimer> open(
        void* program_display, unsigned long window, void* gc,
        const std::array<unsigned long, player::kFrameCount>& pixmaps);
    ~ServerFrameTimer() override;
    ServerFrameTimer(const ServerFrameTimer&) = delete;
    ServerFrameTimer& operator=(const ServerFrameTimer&) = delete;

    std::size_t frames_per_run(std::chrono::nanoseconds delay) const override;
    void start(const std::vector<std::uint32_t>& frames, Clock::time_point start,
               std::chrono::nanoseconds delay) override;
    std::size_t stop() override;

    // The second connection, on which the server reports a failed copy.
    int connection_fd() const { return connection_fd_; }
    // Reads what arrived on the second connection: Xlib's handlers end the program on an
    // error; nothing else is expected there.
    void read_reports();

private:
    ServerFrameTimer(const std::array<unsigned long, player::kFrameCount>& pixmaps)
        : pixmaps_(pixmaps) {}
    // Empties the clip of the second connection's GC, through the program's connection.
    void empty_clip();
    // Lets every copy still held back go at once.
    void release_copies_left();
    // Reads the server's clock to set the offset of its clock from the program's; false when
    // the server does not answer.
    bool read_server_clock();
    // The server clock's reading, in its milliseconds, at `time` of the program's clock.
    std::int64_t server_time_at(Clock::time_point time) const;

    const std::array<unsigned long, player::kFrameCount>& pixmaps_;
    void* display_ = nullptr;  // the program's connection (SDL's)
    void* gc_ = nullptr;       // its GC, for the copy that stopping a run may owe
    void* timed_ = nullptr;    // the second connection
    void* timed_gc_ = nullptr;
    unsigned long window_ = 0;
    int connection_fd_ = -1;
    unsigned long server_time_ = 0;  // the server's clock, as a SYNC counter
    unsigned long progress_ = 0;     // set to a run's base + i + 1 just before its copy i
    unsigned long stopped_ = 0;      // raised by each stop, releasing the waits left
    std::int64_t stops_ = 0;
    std::int64_t run_base_ = 0;
    std::int64_t next_base_ = 0;
    std::vector<std::uint32_t> run_frames_;
    // Server milliseconds minus the program's clock in milliseconds, and when it was read.
    std::int64_t clock_offset_ms_ = 0;
    Clock::time_point clock_read_at_{};
};

}  // namespace display
