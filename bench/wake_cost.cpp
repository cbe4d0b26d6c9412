// What waking once a frame costs on this machine with nothing else to do: sleeps on a timer in
// poll(), as the program's wait does, every PERIOD_MS for SECONDS, and prints its own run time
// by schedstat per wake-up and as a share of one core. The floor under the CPU of any player
// that wakes once a frame.
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Nanoseconds this process has run, all threads (the first field of /proc/self/schedstat).
long long run_ns() {
    std::ifstream schedstat("/proc/self/schedstat");
    long long ns = -1;
    schedstat >> ns;
    return ns;
}

}  // namespace

int main(int argc, char** argv) {
    const double period_ms = argc > 1 ? std::atof(argv[1]) : 100.0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (period_ms <= 0 || seconds <= 0) {
        std::fprintf(stderr, "usage: wake-cost [PERIOD_MS] [SECONDS]   (default 100 10)\n");
        return 2;
    }
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0) {
        std::perror("wake-cost: timerfd_create");
        return 1;
    }
    const auto period = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::milli>(period_ms));
    const auto wakes = static_cast<long long>(seconds * 1000.0 / period_ms);
    // Every deadline one period after the one before, on the clock the timer counts on.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t deadline = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    // The first tenth is left out of the count: first calls fault their pages in.
    const long long settle = wakes / 10;
    long long run_before = 0;
    for (long long i = 0; i < settle + wakes; ++i) {
        if (i == settle) {
            run_before = run_ns();
        }
        deadline += period.count();
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
        timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
        pollfd wait{timer, POLLIN, 0};
        poll(&wait, 1, -1);
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t got = read(timer, &expirations, sizeof expirations);
    }
    const long long run = run_ns() - run_before;
    std::printf("wakes=%lld period_ms=%.3f ns_per_wake=%.0f cpu_ns_percent=%.4f\n", wakes,
                period_ms, static_cast<double>(run) / static_cast<double>(wakes),
                100.0 * static_cast<double>(run) / (static_cast<double>(wakes) * period_ms * 1e6));
    close(timer);
    return 0;
}
