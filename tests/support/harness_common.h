#pragma once

// What every part of the test harness shares, on X11 and on Wayland: its clock, the bounds it
// waits within, the window's layout, and how it reports a failure of its own.

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace window_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Client pixels of the picture's inner area that the window shows.
inline constexpr int kInnerLeft = 2;
inline constexpr int kInnerTop = 2;
inline constexpr int kInnerRight = 509;   // last column
inline constexpr int kInnerBottom = 383;  // last visible row

inline constexpr const char* kCaption =
    "Torvelund Quessamor      USE: + - / * mouse       ESC to Quit";

int wrap(int frame);  // frame index modulo 24, never negative
// Runs `attempt` (which returns "" on success or what went wrong) up to `tries` times: for
// observations that a loaded machine can spoil (a key that landed one pass late). Each failed
// try is printed, so that retries stay visible in the test log. Returns "" or every failure.
std::string with_retries(int tries, const std::function<std::string(int attempt)>& attempt);

// Bounds for waiting on the program; stretched by ENGINE_CYCLE_TEST_SLOWDOWN (a whole number,
// e.g. 4 for the sanitizer build) where the program and the harness run slower.
std::chrono::milliseconds patience(std::chrono::milliseconds normal);

// True when ENGINE_CYCLE_TEST_MERGES_MOVES=1: the window system under test hands the program
// only the latest of the pointer movements that queued up while it was busy, as Windows does.
bool system_merges_moves();

// Throws: the harness itself could not do what was asked (no Xvfb, no X connection, ...).
[[noreturn]] void harness_failure(const std::string& what);

// argv for execv: the strings stay owned by `args`.
std::vector<char*> argv_of(std::vector<std::string>& args);

// Starts `args` as a child that ends with the calling process, with its standard input and
// output on /dev/null, its standard error on `stderr_fd` (-1: /dev/null), and `display` as its
// only display (empty: none). Returns the child's pid.
struct ChildOptions {
    std::string display;
    int stderr_fd = -1;
    std::vector<std::string> extra_env;  // NAME=value
    bool own_process_group = false;      // so that the whole group can be ended at once
    int death_signal = SIGKILL;          // sent to the child when the caller dies
};
int start_child(std::vector<std::string> args, const ChildOptions& options);

// Ends the child `pid` and reaps it: SIGTERM, then SIGKILL if it has not ended within 5 s.
void stop_child(int pid);

}  // namespace window_test
