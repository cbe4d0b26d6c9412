/*
 * Each seat device runs the device helper with its kind as arguments and the session's client
 * environment, then waits for "ready". send writes one command and waits for "ok", and fails the
 * harness otherwise; SeatPointer and SeatKeyboard only build the commands. type_with_key_sender
 * instead runs wtype and waits for it to exit.
 */
#include "seat_input.h"

#include <sys/wait.h>

#include "harness_common.h"

#ifndef WAYLAND_TEST_DEVICE
#error "WAYLAND_TEST_DEVICE must name the seat device helper"
#endif

namespace window_test {

SeatDevice::SeatDevice(SwaySession& session, const std::vector<std::string>& kind) {
    std::vector<std::string> args{WAYLAND_TEST_DEVICE};
    args.insert(args.end(), kind.begin(), kind.end());
    helper_ = std::make_unique<PipedProcess>(args, session_environment(session.client_settings()));
    // A helper that ends or stays silent gives an empty optional, which never equals "ready".
    if (helper_->read_line(patience(10s)) != "ready") {
        harness_failure("no " + kind.front() + " came to the seat");
    }
}

// Closing the helper's input ends its read loop, so it can remove the device and exit within the
// grace period.
SeatDevice::~SeatDevice() {
    // The helper takes its device off the seat, waits for the compositor and ends.
    helper_->finish(patience(5s));
}

void SeatDevice::send(const std::string& command) {
    // If the write fails, no answer is awaited.
    if (!helper_->write_line(command) || helper_->read_line(patience(5s)) != "ok") {
        harness_failure("the seat's device did not do \"" + command + "\"");
    }
}

// The pointer's extent is the session's output size, so move_to's coordinates land on output
// pixels one for one.
SeatPointer::SeatPointer(SwaySession& session)
    : SeatDevice(session, {"pointer", std::to_string(SwaySession::kWidth),
                           std::to_string(SwaySession::kHeight)}) {}

void SeatPointer::move_to(int x, int y) {
    send("move " + std::to_string(x) + " " + std::to_string(y));
}

void SeatPointer::click() {
    press();
    release();
}

SeatKeyboard::SeatKeyboard(SwaySession& session, Keymap keymap)
    : SeatDevice(session, keymap == Keymap::Described
                              ? std::vector<std::string>{"keyboard"}
                              : std::vector<std::string>{"keyboard", "undescribed"}) {}

void type_with_key_sender(SwaySession& session, const std::string& keysym) {
    ChildOptions options;
    options.extra_env = session.client_settings();
    const int pid = start_child({"wtype", "-k", keysym}, options);
    int status = 0;
    waitpid(pid, &status, 0);
    // Being killed by a signal and exiting non-zero both count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        harness_failure("wtype could not type " + keysym);
    }
}

}  // namespace window_test
