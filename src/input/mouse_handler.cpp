#include "input/mouse_handler.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/failure.h"

namespace input {

namespace {

// X * 20 * Y multiplied without intermediate rounding (both products are exact in a double:
// 24 + 5 + 24 significant bits) and rounded once to single precision.
float pace_product(float x, float y) {
    const double exact = static_cast<double>(x) * 20.0 * static_cast<double>(y);
    if (!std::isfinite(exact) || std::fabs(exact) > std::numeric_limits<float>::max()) {
        throw common::Failure("the pace " + std::to_string(x) + " * 20 * " + std::to_string(y) +
                              " is not a finite number");
    }
    return static_cast<float>(exact);
}

}  // namespace

void on_pointer_move(player::PlayerState& state, float x, float y) {
    if (state.nm == 0) {
        state.k = pace_product(x, y);
        return;
    }
    state.k = kScrubCounts;
    state.n = (y >= state.yyy) ? 2 : -2;
    state.yyy = y;
}

void on_click(player::PlayerState& state) {
    if (state.nm == 0) {
        state.n1 = state.n;
        state.mm1 = state.mm;
        state.m1 = state.m;
    }
    state.nm = (state.nm + 1) % 2;
    if (state.nm == 0) {
        state.n = state.n1;
        state.mm = state.mm1;
        state.m = state.m1;
    }
}

}  // namespace input
