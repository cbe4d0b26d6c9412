/*
 * Gives a frame's due time: the scheduled one, unless none is set or it lags `shown` by more than
 * `delay`.
 */
#include "display/frame_schedule.h"

namespace display {

FrameSchedule::Clock::time_point FrameSchedule::due(Clock::time_point shown,
                                                    std::chrono::nanoseconds delay) const {
    if (next_due_ == Clock::time_point::min() || shown - next_due_ > delay) {
        return shown;
    }
    return next_due_;
}

}  // namespace display
