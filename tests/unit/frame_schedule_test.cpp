// The frame schedule: each frame due one wait after the one before was due, so that late
// wake-ups never add up, and no burst of frames after a stall.
#include "display/frame_schedule.h"

#include <gtest/gtest.h>

namespace {

using display::FrameSchedule;
using Clock = FrameSchedule::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr milliseconds kWait{100};

// Plays `frames` passes, each frame shown `late` after it was due and followed by its wait;
// returns when the last wait ends.
Clock::time_point play(FrameSchedule& schedule, Clock::time_point start, int frames,
                       Clock::duration late) {
    Clock::time_point wake = start;
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point due = schedule.due(wake, kWait);
        const Clock::time_point wait_end = due + kWait;
        schedule.next_due_at(wait_end);
        wake = wait_end + late;
    }
    return wake - late;
}

TEST(FrameSchedule, LateWakeUpsDoNotAddUpOverManyFrames) {
    const Clock::time_point start = Clock::now();
    for (const Clock::duration late : {Clock::duration{0}, Clock::duration{microseconds{500}},
                                       Clock::duration{milliseconds{30}}}) {
        FrameSchedule schedule;
        const Clock::time_point end = play(schedule, start, 300, late);
        EXPECT_EQ(end - start, 300 * kWait)
            << "each wake-up " << std::chrono::duration<double, std::milli>(late).count()
            << " ms late";
    }
}

TEST(FrameSchedule, TheFirstFrameAndAFrameAfterAStallAreDueWhenShown) {
    FrameSchedule schedule;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(schedule.due(start, kWait), start) << "no frame before it";
    schedule.next_due_at(start + kWait);

    // Shown within a wait of when it was due: it keeps to the schedule.
    EXPECT_EQ(schedule.due(start + kWait + milliseconds{99}, kWait), start + kWait);
    // Shown early (a wait cut short by input): still due on the schedule.
    EXPECT_EQ(schedule.due(start + milliseconds{40}, kWait), start + kWait);
    // More than a wait late (the process was stopped): the schedule starts again from now, so
    // the next frames do not follow at once to catch up.
    const Clock::time_point after_stall = start + std::chrono::seconds{5};
    EXPECT_EQ(schedule.due(after_stall, kWait), after_stall);
}

// The edge between a late frame and a stall is one wait, whatever the wait: a frame shown up to
// one wait after it was due keeps to the schedule, one shown later starts it again.
TEST(FrameSchedule, AStallIsLatenessOfMoreThanOneWait) {
    const struct {
        Clock::duration wait;
        Clock::duration late;
        bool starts_again;
    } cases[] = {
        {milliseconds{100}, milliseconds{100}, false},
        {milliseconds{100}, milliseconds{100} + microseconds{1}, true},
        {milliseconds{100}, milliseconds{150}, true},
        {milliseconds{20}, milliseconds{19}, false},
        {milliseconds{20}, milliseconds{21}, true},
        {std::chrono::seconds{2}, milliseconds{1999}, false},
        {std::chrono::seconds{2}, milliseconds{2001}, true},
    };
    const Clock::time_point due = Clock::now();
    for (const auto& c : cases) {
        FrameSchedule schedule;
        schedule.next_due_at(due);
        const Clock::time_point shown = due + c.late;
        EXPECT_EQ(schedule.due(shown, c.wait), c.starts_again ? shown : due)
            << std::chrono::duration<double, std::milli>(c.late).count()
            << " ms late for a wait of "
            << std::chrono::duration<double, std::milli>(c.wait).count() << " ms";
    }
}

}  // namespace
