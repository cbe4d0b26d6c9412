#include "player/stepping_rules.h"

namespace player {

namespace {
constexpr int kFrameCount = 24;
constexpr int kOneBack = kFrameCount - 1;  // adding this modulo 24 steps one frame back
}  // namespace

void apply_stepping_rules(PlayerState& s) {
    // Six separate tests, each on what the earlier ones left: a direction command moves
    // once here and once more in the running tests below, so it jumps two frames.
    if (s.command == command::kRunBackwards) {
        s.frame = (s.frame + kOneBack) % kFrameCount;
        s.running_forwards_after_key = 0;
        s.running_backwards = 1;
        s.command = command::kRunning;
    }
    if (s.command == command::kRunForwards) {
        s.frame = (s.frame + 1) % kFrameCount;
        s.running_backwards = 0;
        s.running_forwards_after_key = 1;
        s.command = command::kRunning;
    }
    // A stop command undoes its own step through running_backwards and
    // running_forwards_after_key when a direction command started the run, so that run stops
    // on the frame it reached.
    if (s.command == command::kStopOrStepBack) {
        s.frame =
            (s.frame + kOneBack + s.running_backwards + s.running_forwards_after_key) % kFrameCount;
        s.running_forwards_after_key = 0;
        s.running_backwards = 0;
        s.command = command::kStopped;
    }
    if (s.command == command::kStopOrStepForward) {
        s.frame = (s.frame + 1 - s.running_backwards - s.running_forwards_after_key) % kFrameCount;
        s.running_forwards_after_key = 0;
        s.running_backwards = 0;
        s.command = command::kStopped;
    }
    // By now the command is the run flag, so a forward run adds its 1.
    if (s.command != command::kStopped && s.running_backwards == 0) {
        s.frame = (s.frame + s.command) % kFrameCount;
    }
    if (s.running_backwards == 1) {
        s.frame = (s.frame + kOneBack) % kFrameCount;
    }
}

}  // namespace player
