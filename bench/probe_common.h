#pragma once

// What the two window probes (window-probe on Xvfb, wayland-probe on sway) share: their command
// line and the report of what stopped them, the program they watch, what /proc tells of its CPU
// and memory, and the picture changes they see.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_process.h"
#include "harness_common.h"

// What every probe is told: "--name value" pairs, then "--" and the command it watches.
struct ProbeOptions {
    explicit ProbeOptions(double default_settle_s) : settle_s(default_settle_s) {}

    double settle_s;                     // from the first picture to the measurement
    double measure_s = 10.0;             // of steady playback
    double timeout_s = 30.0;             // for the first picture
    const char* log_path = "/dev/null";  // the program's standard error
    const char* periods_path = nullptr;  // the periods between picture changes, one a line
    std::vector<std::string> command;
};

// An option of one probe alone: its name and what its value sets.
struct ProbeOption {
    const char* name;
    std::function<void(const char* value)> set;
};

// Reads --settle, --measure, --timeout, --log, --periods, the probe's `own` options and the
// command into `options`; exits with `usage` for a name it does not know, a name without its
// value, or no command.
void read_probe_options(int argc, char** argv, const char* usage, ProbeOptions& options,
                        const std::vector<ProbeOption>& own);
// Prints `usage` on stderr and exits with status 2.
[[noreturn]] void exit_with_usage(const char* usage);
// Runs a probe's `body` and returns its status; what stops it is printed on stderr as
// "<name>: <what>", with status 1.
int run_probe(const char* name, const std::function<int()>& body);

double ms_between(window_test::Clock::time_point a, window_test::Clock::time_point b);

// User plus system time of every thread of `pid`, in seconds, counted in ticks of 10 ms.
double cpu_seconds(pid_t pid);
// Run time of every live thread of `pid`, in seconds, to the nanosecond: /proc/<pid>/stat
// counts in ticks of 10 ms, too coarse for a program that needs a few milliseconds a second.
double thread_run_seconds(pid_t pid);
// The most memory `pid` has had resident (VmHWM), in KiB.
long peak_resident_kb(pid_t pid);

// The program under watch, started from the probe's command in a process group of its own: out
// of reach of a terminal's interrupt, and ended with the probe when a signal stops the probe.
// Its standard error goes to the probe's log once it has ended.
class WatchedProgram {
public:
    // `process` gives the display and environment; the program and its arguments are the command.
    WatchedProgram(const ProbeOptions& options, window_test::AppProcess::Options process);
    ~WatchedProgram();  // ends it if it still runs
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    pid_t pid() const { return app_->pid(); }
    window_test::Clock::time_point started() const { return started_; }
    bool has_exited() { return app_->has_exited(); }
    // Asks `shows_picture` every `poll` until it answers true, and returns when it did; fails
    // when the program ends first or the probe's timeout runs out.
    window_test::Clock::time_point wait_for_picture(window_test::Clock::duration poll,
                                                    const std::function<bool()>& shows_picture);
    // SIGTERM to its group, SIGKILL after 2 s, then its standard error into the log.
    void end();
    // Ends it and throws: "<program> <what>".
    [[noreturn]] void fail(const std::string& what);

private:
    const char* log_path_;
    std::string name_;
    double timeout_s_;
    window_test::Clock::time_point started_;
    std::optional<window_test::AppProcess> app_;
    bool ended_ = false;
};

// The figures of the picture changes a probe saw.
struct PictureChanges {
    std::size_t count = 0;
    // Between the first change and the last: independent of where the measurement happens to
    // cut the cycle.
    double per_second = 0;
    double period_median_ms = 0;
    double period_min_ms = 0;
    double period_max_ms = 0;
};

// Tells the pictures a probe reads apart by their hashes, and notes when one differs from the
// picture before it.
class ChangeCounter {
public:
    void see(std::uint64_t picture_hash, window_test::Clock::time_point at);
    // Lists the periods between the changes, in the order they came, in `periods_path` when it
    // is given.
    PictureChanges figures(const char* periods_path) const;

private:
    std::optional<std::uint64_t> last_hash_;
    std::vector<window_test::Clock::time_point> changes_;
};

// The middle one of `values` (the upper middle one of an even count); 0 of none.
double median(std::vector<double> values);
