// Keys on the main keyboard and the keypad, typed into the running window, from the start-up
// run, from runs a key started and from a stopped player.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <thread>
#include <vector>

#include "viewer.h"

namespace window_test {
namespace {

// One key and what a user sees next, relative to the frame shown when it was typed: the first
// new frame (`first` frames on; 0: the picture does not change) and how the cycle goes on
// after it (`then`: +1 forwards, -1 backwards, 0 stopped).
struct Step {
    const char* what;
    unsigned long keysym;
    int first;
    int then;
    int at_frame = -1;  // typed while this frame is shown (runs only)
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.what;
}

// The keys of one keyboard: main (characters as typed, with Shift where needed) or keypad.
struct Keys {
    const char* name;
    unsigned long plus, minus, slash, star;
};
constexpr Keys kMain{"main keyboard", XK_plus, XK_minus, XK_slash, XK_asterisk};
constexpr Keys kKeypad{"keypad", XK_KP_Add, XK_KP_Subtract, XK_KP_Divide, XK_KP_Multiply};

std::string frame_text(int frame) {
    return std::to_string(frame);
}

// Types each step's key into a freshly started program, starting from the start-up run, and
// checks what the window shows. Returns "" or what went wrong.
std::string run_steps(const std::vector<Step>& steps) {
    Viewer viewer(shared_server().display_name());
    const auto first = viewer.next_frame(-1, 5s);
    if (!first) {
        return "no built-in frame appeared";
    }
    int motion = +1;  // the start-up run
    for (const Step& step : steps) {
        const std::string where = std::string("\"") + step.what + "\": ";
        int typed_at = 0;
        if (motion == 0) {
            const auto settled = viewer.settled_frame(150ms, 3s);
            if (!settled) {
                return where + "the stopped picture did not settle";
            }
            typed_at = *settled;
            viewer.x().type(step.keysym);
        } else {
            const auto placed = viewer.type_mid_wait(step.keysym, step.at_frame);
            if (!placed) {
                return where + "the frame changed while the key was typed";
            }
            typed_at = *placed;
        }
        const int expected_first = wrap(typed_at + step.first);
        const std::string context = where + "typed at frame " + frame_text(typed_at) + ": ";
        int shown = typed_at;
        if (step.first != 0) {
            const auto seen = viewer.next_frame(typed_at, 2s);
            if (!seen || seen->frame != expected_first) {
                return context + "expected frame " + frame_text(expected_first) + " next, saw " +
                       (seen ? frame_text(seen->frame) : std::string("no change"));
            }
            shown = seen->frame;
        }
        if (step.then == 0) {
            // At the start-up pace four passes take about 0.4 s.
            std::string why;
            if (!viewer.stays(shown, 500ms, &why)) {
                return context + "expected the picture to stay at frame " + frame_text(shown) +
                       ", but " + why;
            }
        } else {
            const std::vector<int> after = viewer.next_frames(shown, 2, 2s);
            const std::vector<int> expected{wrap(shown + step.then), wrap(shown + 2 * step.then)};
            if (after != expected) {
                std::string seen_text;
                for (int f : after) {
                    seen_text += ' ';
                    seen_text += frame_text(f);
                }
                return context + "after frame " + frame_text(shown) + " expected " +
                       frame_text(expected[0]) + " " + frame_text(expected[1]) + ", saw" +
                       seen_text;
            }
        }
        motion = step.then;
    }
    return viewer.end_cleanly();
}

void check(const std::vector<Step>& steps) {
    EXPECT_EQ(with_retries(3, [&](int) { return run_steps(steps); }), "");
}

class KeysFromTheStartUpRun : public ::testing::TestWithParam<Step> {};

TEST_P(KeysFromTheStartUpRun, ShowTheExpectedFramesNext) {
    check({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysFromTheStartUpRun,
    ::testing::Values(Step{"+ runs forwards, two frames on", XK_plus, +2, +1},
                      Step{"keypad + likewise", XK_KP_Add, +2, +1},
                      Step{"- runs backwards, two frames back", XK_minus, -2, -1},
                      Step{"keypad - likewise", XK_KP_Subtract, -2, -1},
                      Step{"/ steps back one and stops", XK_slash, -1, 0},
                      Step{"keypad / likewise", XK_KP_Divide, -1, 0},
                      Step{"* steps forward one and stops", XK_asterisk, +1, 0},
                      Step{"keypad * likewise", XK_KP_Multiply, +1, 0},
                      Step{"space steps forward one and stops", XK_space, +1, 0},
                      Step{"a changes nothing", XK_a, +1, +1}),
    [](const ::testing::TestParamInfo<Step>& param) {
        return std::string(XKeysymToString(static_cast<KeySym>(param.param.keysym)));
    });

// Every command from every kind of motion: runs that "+" and "-" started, and a stopped player.
std::vector<Step> every_command_from_every_motion(const Keys& k) {
    return {
        {"+ from the start-up run", k.plus, +2, +1},
        {"+ during a + run", k.plus, +2, +1},
        {"/ during a + run stops on the frame reached", k.slash, 0, 0},
        {"+ when stopped", k.plus, +2, +1},
        {"* during a + run stops on the frame reached", k.star, 0, 0},
        {"- when stopped", k.minus, -2, -1},
        {"- during a - run", k.minus, -2, -1},
        {"/ during a - run stops on the frame reached", k.slash, 0, 0},
        {"- when stopped", k.minus, -2, -1},
        {"* during a - run stops on the frame reached", k.star, 0, 0},
        {"/ when stopped steps back", k.slash, -1, 0},
        {"* when stopped steps forward", k.star, +1, 0},
        {"space when stopped steps forward", XK_space, +1, 0},
        {"a when stopped changes nothing", XK_a, 0, 0},
        {"+ when stopped", k.plus, +2, +1},
        {"space during a + run stops on the frame reached", XK_space, 0, 0},
        {"- when stopped", k.minus, -2, -1},
        {"space during a - run stops on the frame reached", XK_space, 0, 0},
        {"+ when stopped", k.plus, +2, +1},
        {"- during a + run turns back", k.minus, -2, -1},
        {"+ during a - run turns forward", k.plus, +2, +1},
        {"a during a + run changes nothing", XK_a, +1, +1},
    };
}

TEST(Keys, MainKeyboardCommandsFromEveryMotion) {
    check(every_command_from_every_motion(kMain));
}

TEST(Keys, KeypadCommandsFromEveryMotion) {
    check(every_command_from_every_motion(kKeypad));
}

TEST(Keys, FrameIndexWrapsAroundBothWays) {
    check({
        {"- at frame 1 goes back to 23", XK_minus, -2, -1, 1},
        {"/ stops the backward run", XK_slash, 0, 0},
        {"+ runs forwards", XK_plus, +2, +1},
        {"+ at frame 22 goes on to 0", XK_plus, +2, +1, 22},
        {"/ at frame 23 stops there", XK_slash, 0, 0, 23},
        {"* at 23 steps to 0", XK_asterisk, +1, 0},
        {"/ at 0 steps back to 23", XK_slash, -1, 0},
        {"+ at 23 shows 1", XK_plus, +2, +1},
    });
}

// A stop typed at any moment of a pass, right up to the next frame's time, stops the run on a
// frame the run reached: the picture only ever steps forward until it stays, by at most the
// one frame whose time came while the key arrived. A frame drawn after the stop and then taken
// back would show as a step backwards.
TEST(Keys, AStopTypedAtAnyMomentOfAPassNeverStepsBack) {
    const std::chrono::milliseconds offsets[] = {0ms, 30ms, 60ms, 85ms, 92ms, 96ms, 98ms, 99ms};
    EXPECT_EQ(
        with_retries(
            3,
            [&](int) -> std::string {
                Viewer viewer(shared_server().display_name());
                if (!viewer.next_frame(-1, 5s)) {
                    return "no built-in frame appeared";
                }
                for (const auto offset : offsets) {
                    const std::string where =
                        "* typed " + std::to_string(offset.count()) + " ms into a pass: ";
                    viewer.x().type(XK_plus);
                    const auto running = viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s);
                    if (running.size() != 2u) {
                        return where + "+ did not start a run";
                    }
                    const auto changed = viewer.next_frame(running.back(), 2s);
                    if (!changed) {
                        return where + "the run stopped by itself";
                    }
                    std::this_thread::sleep_until(changed->at + offset);
                    viewer.x().type(XK_asterisk);
                    const std::vector<int> after = viewer.next_frames(changed->frame, 3, 300ms);
                    int expected = changed->frame;
                    for (const int frame : after) {
                        expected = wrap(expected + 1);
                        if (frame != expected) {
                            return where + "after frame " + std::to_string(changed->frame) +
                                   " the picture went to " + std::to_string(frame) + ", not " +
                                   std::to_string(expected);
                        }
                    }
                    if (after.size() > 1u) {
                        return where + "the run went on for " + std::to_string(after.size()) +
                               " frames after the stop";
                    }
                    std::string why;
                    if (!viewer.stays(after.empty() ? changed->frame : after.back(), 300ms, &why)) {
                        return where + "the picture did not stay: " + why;
                    }
                }
                return viewer.end_cleanly();
            }),
        "");
}

}  // namespace
}  // namespace window_test
