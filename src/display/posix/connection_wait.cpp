/*
 * Arms one absolute timer on the monotonic clock for the deadline, then polls up to four
 * connections together with the timer and no poll timeout. This way the timer alone ends a wait
 * that no input ends. Afterwards it marks which connections became readable and reads the timer's
 * count, so that the timer does not stay readable into the next wait.
 */
#include "display/posix/connection_wait.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "common/failure.h"

namespace display::posix {

ConnectionWait::ConnectionWait()
    : timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (timer_.get() < 0) {
        throw common::Failure(std::string("cannot make a timer for the waits: ") +
                              std::strerror(errno));
    }
}

void ConnectionWait::sleep(std::span<const int> connections, Clock::time_point deadline,
                           std::span<bool> readable) {
    // steady_clock is the monotonic clock the timer counts on.
    const std::int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(
        std::min<std::int64_t>(ns / 1'000'000'000, std::numeric_limits<time_t>::max()));
    // A deadline 5,250,000,000 ns after the epoch gives tv_sec 5 and tv_nsec 250,000,000.
    when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // A zero time would disarm the timer instead of firing it.
    if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec <= 0) {
        when.it_value.tv_nsec = 1;
    }
    // With TFD_TIMER_ABSTIME, a deadline already past fires at once.
    timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME, &when, nullptr);

    constexpr std::size_t kMaxConnections = 4;
    std::array<pollfd, kMaxConnections + 1> waits{};
    // Connections past the fourth are not waited on, and their entries in readable are left as
    // they were.
    const std::size_t count = std::min(connections.size(), kMaxConnections);
    for (std::size_t i = 0; i < count; ++i) {
        waits[i] = {connections[i], POLLIN, 0};
    }
    waits[count] = {timer_.get(), POLLIN, 0};
    // A timeout of -1 waits with no limit; the timer's descriptor is what ends the wait at the
    // deadline.
    poll(waits.data(), count + 1, -1);
    for (std::size_t i = 0; i < count && i < readable.size(); ++i) {
        readable[i] = waits[i].revents != 0;
    }
    if (waits[count].revents != 0) {
        std::uint64_t expirations = 0;
        // Reading the expiration count is what makes the timer descriptor stop being readable.
        [[maybe_unused]] const ssize_t got = read(timer_.get(), &expirations, sizeof expirations);
    }
}

}  // namespace display::posix
