#include "player/stepping_rules.h"

namespace player {

namespace {
constexpr int kFrameCount = 24;
constexpr int kOneBack = kFrameCount - 1;  // adding this modulo 24 steps one frame back
}  // namespace

void apply_stepping_rules(PlayerState& s) {
    // Six separate tests, each on what the earlier ones left: a direction command moves
    // once here and once more in the running tests below, so it jumps two frames.
    if (s.n == -1) {  // run backwards
        s.l = (s.l + kOneBack) % kFrameCount;
        s.mm = 0;
        s.m = 1;
        s.n = 1;
    }
    if (s.n == 3) {  // run forwards
        s.l = (s.l + 1) % kFrameCount;
        s.m = 0;
        s.mm = 1;
        s.n = 1;
    }
    // A stop command undoes its own step through m and mm when a direction command
    // started the run, so that run stops on the frame it reached.
    if (s.n == -2) {
        s.l = (s.l + kOneBack + s.m + s.mm) % kFrameCount;
        s.mm = 0;
        s.m = 0;
        s.n = 0;
    }
    if (s.n == 2) {
        s.l = (s.l + 1 - s.m - s.mm) % kFrameCount;
        s.mm = 0;
        s.m = 0;
        s.n = 0;
    }
    if (s.n != 0 && s.m == 0) {
        s.l = (s.l + s.n) % kFrameCount;
    }
    if (s.m == 1) {
        s.l = (s.l + kOneBack) % kFrameCount;
    }
}

}  // namespace player
