/*
 * Shared helpers for the window probes: reading their command line, reporting what stops them,
 * reading CPU and memory figures from /proc, and starting, watching and ending the watched
 * program. WatchedProgram publishes its process group in a file-level variable so that a signal
 * stopping the probe also kills the program. The constructor starts the program, wait_for_picture
 * polls until a picture shows, and end or the destructor stops it and writes its log.
 * ChangeCounter takes one hash per read picture and turns the moments of change into period
 * figures.
 */
#include "probe_common.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

using window_test::Clock;

namespace {

// The group of the program under watch, for the signal handler; 0 when none runs.
volatile sig_atomic_t watched_group = 0;

// Runs as the handler for SIGINT, SIGTERM and SIGHUP. The negative pid kills the whole group. The
// exit status follows the shell's 128 + signal rule, so SIGINT (2) gives 130.
void end_watched_and_exit(int signal_number) {
    if (watched_group > 0) {
        kill(-watched_group, SIGKILL);
    }
    _exit(128 + signal_number);
}

}  // namespace

void read_probe_options(int argc, char** argv, const char* usage, ProbeOptions& options,
                        const std::vector<ProbeOption>& own) {
    // Each setter writes through the captured `options`, so values land directly in the caller's
    // struct.
    const std::vector<ProbeOption> shared = {
        {"--settle", [&](const char* value) { options.settle_s = std::atof(value); }},
        {"--measure", [&](const char* value) { options.measure_s = std::atof(value); }},
        {"--timeout", [&](const char* value) { options.timeout_s = std::atof(value); }},
        {"--log", [&](const char* value) { options.log_path = value; }},
        {"--periods", [&](const char* value) { options.periods_path = value; }}};
    int i = 1;
    for (; i < argc; ++i) {
        const std::string name = argv[i];
        // "--" ends the options, and everything after it is the command. Without "--", every
        // argument is read as a name/value pair, the loop reaches argc, the command stays empty,
        // and the usage exit follows.
        if (name == "--") {
            ++i;
            break;
        }
        // A name that is the last argument has no value.
        if (i + 1 >= argc) {
            exit_with_usage(usage);
        }
        const char* value = argv[++i];
        bool known = false;
        // The inner loops do not stop at a match, so a name present in both lists runs both
        // setters, the shared one first.
        for (const std::vector<ProbeOption>* options_of : {&shared, &own}) {
            for (const ProbeOption& option : *options_of) {
                if (name == option.name) {
                    option.set(value);
                    known = true;
                }
            }
        }
        if (!known) {
            exit_with_usage(usage);
        }
    }
    options.command.assign(argv + i, argv + argc);
    if (options.command.empty()) {
        exit_with_usage(usage);
    }
}

void exit_with_usage(const char* usage) {
    std::fputs(usage, stderr);
    std::exit(2);
}

int run_probe(const char* name, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        return 1;
    }
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces; the fields after it are plain numbers.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        throw std::runtime_error("cannot read /proc/" + std::to_string(pid) + "/stat");
    }
    // Skipping ") " makes the first token field 3, the process state.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields 3..13 precede utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    // Ticks become seconds, so 250 ticks at 100 per second give 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double thread_run_seconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir{opendir(tasks.c_str()), closedir};
    if (!dir) {
        throw std::runtime_error("cannot list " + tasks);
    }
    unsigned long long total_ns = 0;
    while (const dirent* entry = readdir(dir.get())) {
        // Skips "." and "..".
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long run_ns = 0;
        // The first schedstat number is the thread's time on the CPU in nanoseconds. A thread that
        // ended after the listing gives a failed read and is left out.
        if (schedstat >> run_ns) {
            total_ns += run_ns;
        }
    }
    return static_cast<double>(total_ns) * 1e-9;
}

long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Each line's first token is its key, and the rest of the line is skipped.
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmHWM in /proc/" + std::to_string(pid) + "/status");
}

// The handlers are installed before the program starts, but watched_group is set only after
// emplace; a signal in between kills nothing.
WatchedProgram::WatchedProgram(const ProbeOptions& options,
                               window_test::AppProcess::Options process)
    : log_path_(options.log_path), name_(options.command.front()), timeout_s_(options.timeout_s) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, end_watched_and_exit);
    }
    process.program = options.command.front();
    process.arguments.assign(options.command.begin() + 1, options.command.end());
    process.own_process_group = true;
    // The clock starts before the launch, so the timeout covers start-up as well.
    started_ = Clock::now();
    app_.emplace(process);
    watched_group = app_->pid();
}

WatchedProgram::~WatchedProgram() {
    if (!ended_) {
        end();
    }
}

Clock::time_point WatchedProgram::wait_for_picture(Clock::duration poll,
                                                   const std::function<bool()>& shows_picture) {
    // Measured from the start, not from this call.
    const auto give_up = started_ + std::chrono::duration<double>(timeout_s_);
    for (;;) {
        // The picture is checked before exit, so a picture shown just before the program ended
        // still counts.
        if (shows_picture()) {
            return Clock::now();
        }
        if (has_exited()) {
            fail("ended before showing a picture");
        }
        if (Clock::now() > give_up) {
            fail("showed no picture in time");
        }
        std::this_thread::sleep_for(poll);
    }
}

void WatchedProgram::end() {
    app_->terminate(std::chrono::seconds(2));
    // Cleared only once terminate returns, so a signal during termination still reaches the group.
    watched_group = 0;
    ended_ = true;
    std::ofstream log(log_path_);
    log << app_->stderr_text();
}

void WatchedProgram::fail(const std::string& what) {
    end();
    throw std::runtime_error(name_ + " " + what);
}

void ChangeCounter::see(std::uint64_t picture_hash, Clock::time_point at) {
    // The first hash only sets last_hash_. A repeated hash adds nothing.
    if (last_hash_ && *last_hash_ != picture_hash) {
        changes_.push_back(at);
    }
    last_hash_ = picture_hash;
}

PictureChanges ChangeCounter::figures(const char* periods_path) const {
    std::vector<double> periods;
    // n changes give n - 1 periods.
    for (std::size_t i = 1; i < changes_.size(); ++i) {
        periods.push_back(ms_between(changes_[i - 1], changes_[i]));
    }
    if (periods_path != nullptr) {
        std::ofstream listed(periods_path);
        for (const double period : periods) {
            listed << period << '\n';
        }
    }
    PictureChanges seen;
    seen.count = changes_.size();
    if (!periods.empty()) {
        // Example: 5 changes 400 ms apart from first to last give 4 periods, or 10 per second.
        seen.per_second = static_cast<double>(periods.size()) * 1000.0 /
                          ms_between(changes_.front(), changes_.back());
        seen.period_median_ms = median(periods);
        seen.period_min_ms = *std::min_element(periods.begin(), periods.end());
        seen.period_max_ms = *std::max_element(periods.begin(), periods.end());
    }
    return seen;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    // Sorts the copy; for {1, 2, 3, 4} index 2 gives 3.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
