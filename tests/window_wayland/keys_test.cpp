// Keys of the main keyboard and of the keypad, typed on the seat's keyboard into the native
// Wayland window: each from the start-up run, then from a stopped player and from runs.
#include <gtest/gtest.h>

#include "wayland_viewer.h"

namespace window_test {
namespace {

// A key and what the picture does next, from the frame shown when it was typed: `jump` frames
// on first (0: no new frame), then `then` a pass (+1 forwards, -1 backwards, 0 stopped).
struct KeyEffect {
    const char* what;
    const char* keysym;
    int jump;
    int then;
};

void PrintTo(const KeyEffect& effect, std::ostream* out) {
    *out << effect.what;
}

std::string frames_text(const std::vector<int>& frames) {
    std::string text;
    for (const int frame : frames) {
        text += ' ';
        text += std::to_string(frame);
    }
    return text.empty() ? " nothing" : text;
}

// Types the key and checks what follows; `moving` tells whether the cycle runs, so that a key
// is typed in the middle of a wait. Returns "" or what went wrong.
std::string check_effect(WaylandViewer& viewer, const KeyEffect& effect, bool moving) {
    const std::string where = std::string(effect.what) + ": ";
    std::optional<int> typed_at;
    if (moving) {
        typed_at = viewer.type_mid_wait(effect.keysym);
        if (!typed_at) {
            return where + "the frame changed while the key was typed";
        }
    } else {
        typed_at = viewer.settled_frame(150ms, 3s);
        if (!typed_at) {
            return where + "the stopped picture did not settle";
        }
        viewer.type(effect.keysym);
    }
    int shown = *typed_at;
    if (effect.jump != 0) {
        const auto next = viewer.next_frame(shown, 2s);
        if (!next || next->frame != wrap(shown + effect.jump)) {
            return where + "typed at frame " + std::to_string(shown) + ", frame " +
                   std::to_string(wrap(shown + effect.jump)) + " was to come next, not" +
                   frames_text(next ? std::vector<int>{next->frame} : std::vector<int>{});
        }
        shown = next->frame;
    }
    if (effect.then == 0) {
        std::string why;
        // Four passes of the start-up pace.
        if (!viewer.stays(shown, 500ms, &why)) {
            return where + "the picture was to stay at frame " + std::to_string(shown) + ", but " +
                   why;
        }
        return "";
    }
    const std::vector<int> after = viewer.next_frames(shown, 2, 2s);
    const std::vector<int> expected{wrap(shown + effect.then), wrap(shown + 2 * effect.then)};
    if (after != expected) {
        return where + "after frame " + std::to_string(shown) + " came" + frames_text(after) +
               ", not" + frames_text(expected);
    }
    return "";
}

// A fresh program, the keys typed in turn from its start-up run on. "" or what went wrong.
std::string type_in_turn(const std::vector<KeyEffect>& effects) {
    WaylandViewer viewer(shared_wayland_desktop());
    if (!viewer.next_frame(-1, 5s)) {
        return "no built-in frame appeared";
    }
    bool moving = true;
    for (const KeyEffect& effect : effects) {
        const std::string problem = check_effect(viewer, effect, moving);
        if (!problem.empty()) {
            return problem;
        }
        moving = effect.then != 0;
    }
    return viewer.end_cleanly();
}

class WaylandKeysFromTheStartUpRun : public ::testing::TestWithParam<KeyEffect> {};

TEST_P(WaylandKeysFromTheStartUpRun, ShowTheirEffect) {
    EXPECT_EQ(with_retries(3, [](int) { return type_in_turn({GetParam()}); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandKeysFromTheStartUpRun,
    ::testing::Values(KeyEffect{"+ runs forwards, two frames on", "plus", +2, +1},
                      KeyEffect{"keypad + likewise", "KP_Add", +2, +1},
                      KeyEffect{"- runs backwards, two frames back", "minus", -2, -1},
                      KeyEffect{"keypad - likewise", "KP_Subtract", -2, -1},
                      KeyEffect{"/ steps back one and stops", "slash", -1, 0},
                      KeyEffect{"keypad / likewise", "KP_Divide", -1, 0},
                      KeyEffect{"* steps forward one and stops", "asterisk", +1, 0},
                      KeyEffect{"keypad * likewise", "KP_Multiply", +1, 0},
                      KeyEffect{"space steps forward one and stops", "space", +1, 0},
                      KeyEffect{"a changes nothing", "a", +1, +1}),
    [](const ::testing::TestParamInfo<KeyEffect>& param) {
        return std::string(param.param.keysym);
    });

// Both keyboards' keys mixed, from a stopped player and from the runs that + and - start.
TEST(WaylandKeys, ActOnAStoppedPlayerAndOnRuns) {
    EXPECT_EQ(
        with_retries(
            3,
            [](int) {
                return type_in_turn({
                    {"space stops the start-up run a frame on", "space", +1, 0},
                    {"keypad / when stopped steps back", "KP_Divide", -1, 0},
                    {"* when stopped steps forward", "asterisk", +1, 0},
                    {"keypad - when stopped runs backwards", "KP_Subtract", -2, -1},
                    {"+ during a - run turns forward", "plus", +2, +1},
                    {"keypad * during a + run stops on the frame reached", "KP_Multiply", 0, 0},
                    {"keypad + when stopped runs forwards", "KP_Add", +2, +1},
                    {"/ during a + run stops on the frame reached", "slash", 0, 0},
                    {"- when stopped runs backwards", "minus", -2, -1},
                    {"keypad / during a - run stops on the frame reached", "KP_Divide", 0, 0},
                    {"a when stopped changes nothing", "a", 0, 0},
                });
            }),
        "");
}

}  // namespace
}  // namespace window_test
