// The Wayland window's keyboard, fed as a compositor feeds it: which keys type what, ESC, the
// repeat of a held key, and a seat whose keyboard comes without a keymap.
#include "display/wayland/keyboard.h"

#include <SDL.h>
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display::wayland::Keyboard;
using namespace std::chrono_literals;

// What the keyboard reported, in order: "text:<text>", "esc" or "key" (a key press of no other
// meaning), with "+repeat" for a repeated press.
std::vector<std::string> reported() {
    std::vector<std::string> out;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type == SDL_TEXTINPUT) {
            out.push_back(std::string("text:") + event.text.text);
        } else if (event.type == SDL_KEYDOWN) {
            out.push_back(std::string(event.key.keysym.sym == SDLK_ESCAPE ? "esc" : "key") +
                          (event.key.repeat != 0 ? "+repeat" : ""));
        }
    }
    return out;
}

// A US keyboard's keymap, as the compositor would send it.
std::string us_keymap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::string text;
    if (keymap != nullptr) {
        char* as_string = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        text = as_string;
        free(as_string);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    // The compositor sends it with its terminating zero.
    text.push_back('\0');
    return text;
}

class WaylandKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_StartTextInput();
        keymap_ = us_keymap();
        ASSERT_GT(keymap_.size(), 1u) << "the keyboard descriptions of xkb-data are missing";
    }
    void TearDown() override { SDL_Quit(); }

    // Modifier masks of the US keymap: Shift, Lock, Control, then Mod1...; NumLock is Mod2.
    static constexpr std::uint32_t kShift = 1u << 0;
    static constexpr std::uint32_t kControl = 1u << 2;
    static constexpr std::uint32_t kNumLock = 1u << 4;

    std::string keymap_;
    Keyboard keyboard_;
    const Keyboard::Clock::time_point t0_ = Keyboard::Clock::now();
};

TEST_F(WaylandKeyboard, EachCommandKeyTypesItsCharacterOnTheMainKeyboardAndTheKeypad) {
    keyboard_.take_keymap(keymap_);
    const struct {
        const char* what;
        std::uint32_t key;
        std::uint32_t modifiers;
        std::vector<std::string> reports;
    } cases[] = {
        {"shift and =", KEY_EQUAL, kShift, {"key", "text:+"}},
        {"-", KEY_MINUS, 0, {"key", "text:-"}},
        {"/", KEY_SLASH, 0, {"key", "text:/"}},
        {"shift and 8", KEY_8, kShift, {"key", "text:*"}},
        {"space", KEY_SPACE, 0, {"key", "text: "}},
        {"keypad +", KEY_KPPLUS, 0, {"key", "text:+"}},
        {"keypad -", KEY_KPMINUS, 0, {"key", "text:-"}},
        {"keypad /", KEY_KPSLASH, 0, {"key", "text:/"}},
        {"keypad *", KEY_KPASTERISK, 0, {"key", "text:*"}},
        {"keypad + with NumLock on", KEY_KPPLUS, kNumLock, {"key", "text:+"}},
        {"ESC types nothing", KEY_ESC, 0, {"esc"}},
        {"nothing typed with Ctrl held", KEY_MINUS, kControl, {"key"}},
    };
    for (const auto& c : cases) {
        keyboard_.take_modifiers(c.modifiers, 0, 0, 0);
        keyboard_.press(c.key, t0_);
        keyboard_.release(c.key);
        EXPECT_EQ(reported(), c.reports) << c.what;
    }
}

TEST_F(WaylandKeyboard, AHeldKeyRepeatsAtTheCompositorsRateUntilReleased) {
    keyboard_.take_keymap(keymap_);
    keyboard_.take_repeat_info(25, 600);
    keyboard_.press(KEY_MINUS, t0_);
    EXPECT_EQ(reported(), (std::vector<std::string>{"key", "text:-"}));
    ASSERT_TRUE(keyboard_.next_repeat());
    EXPECT_EQ(*keyboard_.next_repeat(), t0_ + 600ms);

    keyboard_.repeat_until(t0_ + 599ms);
    EXPECT_TRUE(reported().empty()) << "repeated before the delay";
    keyboard_.repeat_until(t0_ + 640ms);
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"key+repeat", "text:-", "key+repeat", "text:-"}));

    keyboard_.release(KEY_MINUS);
    EXPECT_FALSE(keyboard_.next_repeat());
    keyboard_.repeat_until(t0_ + 2s);
    EXPECT_TRUE(reported().empty()) << "repeated after the release";
}

TEST_F(WaylandKeyboard, AStallTypesNoBurstAndALostFocusOrNoRateRepeatsNothing) {
    keyboard_.take_keymap(keymap_);
    keyboard_.take_repeat_info(25, 600);
    keyboard_.press(KEY_SPACE, t0_);
    reported();
    keyboard_.repeat_until(t0_ + 10s);
    EXPECT_EQ(reported().size(), 4u) << "two repeats at most after a stall";
    EXPECT_GT(*keyboard_.next_repeat(), t0_ + 10s);

    keyboard_.leave();
    EXPECT_FALSE(keyboard_.next_repeat());

    keyboard_.take_repeat_info(0, 600);
    keyboard_.press(KEY_SPACE, t0_);
    EXPECT_FALSE(keyboard_.next_repeat());
}

// When the seat's last keyboard goes, a new one may send modifiers and keys before its keymap.
TEST_F(WaylandKeyboard, AKeyboardWithoutKeymapReportsNothingAndWorksOnceItHasOne) {
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_EQUAL, t0_);
    keyboard_.take_keymap(std::nullopt);
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_ESC, t0_);
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(keyboard_.next_repeat());

    keyboard_.take_keymap(keymap_);
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_EQUAL, t0_);
    EXPECT_EQ(reported(), (std::vector<std::string>{"key", "text:+"}));
}

}  // namespace
