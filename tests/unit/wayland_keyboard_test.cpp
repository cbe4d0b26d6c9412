// The Wayland window's keyboard, fed as a compositor feeds it: which keys type what, ESC, the
// repeat of a held key, and a seat whose keyboard comes without a keymap.
#include "display/wayland/keyboard.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

using display::wayland::Keyboard;
using namespace std::chrono_literals;

// A keymap for `layout`, as the compositor would send it.
std::string keymap_text(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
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
        keymap_ = keymap_text("us");
        ASSERT_GT(keymap_.size(), 1u) << "the keyboard descriptions of xkb-data are missing";
    }

    // The characters the keyboard reported since the last call, in order; any other word the
    // keyboard reported fails the test.
    std::u32string typed() {
        std::u32string out;
        for (const display::WindowInput& input : input_) {
            if (const auto* typed = std::get_if<display::CharacterTyped>(&input)) {
                out.push_back(typed->character);
            } else {
                ADD_FAILURE() << "the keyboard reported something other than a character";
            }
        }
        input_.clear();
        return out;
    }

    // Modifier masks of the US keymap: Shift, Lock, Control, then Mod1...; NumLock is Mod2.
    static constexpr std::uint32_t kShift = 1u << 0;
    static constexpr std::uint32_t kControl = 1u << 2;
    static constexpr std::uint32_t kNumLock = 1u << 4;

    std::string keymap_;
    display::wayland::InputQueue input_;
    Keyboard keyboard_{input_};
    const Keyboard::Clock::time_point t0_ = Keyboard::Clock::now();
};

TEST_F(WaylandKeyboard, EachTypingKeyTypesItsCharacterOnTheMainKeyboardAndTheKeypad) {
    keyboard_.take_keymap(keymap_);
    const struct {
        const char* what;
        std::uint32_t key;
        std::uint32_t modifiers;
        std::u32string typed;
    } cases[] = {
        {"shift and =", KEY_EQUAL, kShift, U"+"},
        {"-", KEY_MINUS, 0, U"-"},
        {"/", KEY_SLASH, 0, U"/"},
        {"shift and 8", KEY_8, kShift, U"*"},
        {"space", KEY_SPACE, 0, U" "},
        {"a letter", KEY_A, 0, U"a"},
        {"keypad +", KEY_KPPLUS, 0, U"+"},
        {"keypad -", KEY_KPMINUS, 0, U"-"},
        {"keypad /", KEY_KPSLASH, 0, U"/"},
        {"keypad *", KEY_KPASTERISK, 0, U"*"},
        {"keypad + with NumLock on", KEY_KPPLUS, kNumLock, U"+"},
        {"ESC", KEY_ESC, 0, U"\x1b"},
        {"ESC with Ctrl held", KEY_ESC, kControl, U"\x1b"},
        {"nothing typed with Ctrl held", KEY_MINUS, kControl, U""},
        {"Return types no control character", KEY_ENTER, 0, U""},
        {"Backspace types no control character", KEY_BACKSPACE, 0, U""},
        {"a key that types nothing", KEY_LEFTSHIFT, 0, U""},
    };
    for (const auto& c : cases) {
        keyboard_.take_modifiers(c.modifiers, 0, 0, 0);
        keyboard_.press(c.key, t0_);
        keyboard_.release(c.key);
        EXPECT_EQ(typed(), c.typed) << c.what;
    }
}

// Each key reports the one character it types, however many bytes it takes in UTF-8.
TEST_F(WaylandKeyboard, AKeyOfAnotherLayoutTypesItsWholeCharacter) {
    keyboard_.take_keymap(keymap_text("de"));
    keyboard_.take_modifiers(0, 0, 0, 0);
    keyboard_.press(KEY_SEMICOLON, t0_);
    keyboard_.press(KEY_E, t0_);
    EXPECT_EQ(typed(), U"\u00f6e");
}

TEST_F(WaylandKeyboard, AHeldKeyRepeatsAtTheCompositorsRateUntilReleased) {
    keyboard_.take_keymap(keymap_);
    keyboard_.take_repeat_info(25, 600);
    keyboard_.press(KEY_MINUS, t0_);
    EXPECT_EQ(typed(), U"-");
    ASSERT_TRUE(keyboard_.next_repeat());
    EXPECT_EQ(*keyboard_.next_repeat(), t0_ + 600ms);

    keyboard_.repeat_until(t0_ + 599ms);
    EXPECT_EQ(typed(), U"") << "repeated before the delay";
    keyboard_.repeat_until(t0_ + 640ms);
    EXPECT_EQ(typed(), U"--");

    keyboard_.release(KEY_MINUS);
    EXPECT_FALSE(keyboard_.next_repeat());
    keyboard_.repeat_until(t0_ + 2s);
    EXPECT_EQ(typed(), U"") << "repeated after the release";
}

TEST_F(WaylandKeyboard, AStallTypesNoBurstAndALostFocusOrNoRateRepeatsNothing) {
    keyboard_.take_keymap(keymap_);
    keyboard_.take_repeat_info(25, 600);
    keyboard_.press(KEY_SPACE, t0_);
    typed();
    keyboard_.repeat_until(t0_ + 10s);
    EXPECT_EQ(typed(), U"  ") << "two repeats at most after a stall";
    EXPECT_GT(*keyboard_.next_repeat(), t0_ + 10s);

    keyboard_.leave();
    EXPECT_FALSE(keyboard_.next_repeat());

    keyboard_.take_repeat_info(0, 600);
    keyboard_.press(KEY_SPACE, t0_);
    EXPECT_FALSE(keyboard_.next_repeat());
}

// The protocol allows any rate: above a million a second the interval rounds to nothing in
// whole microseconds, and a held key must still leave the program to do anything else.
TEST_F(WaylandKeyboard, EveryRateTheCompositorMayGiveRepeatsAndComesBack) {
    for (const std::int32_t rate : {999'999, 1'000'000, 1'000'001, 2'000'000'000, INT32_MAX}) {
        keyboard_.take_keymap(keymap_);
        keyboard_.take_repeat_info(rate, 0);
        keyboard_.press(KEY_MINUS, t0_);
        typed();
        keyboard_.repeat_until(t0_ + 1s);
        EXPECT_EQ(typed(), U"--") << rate << " a second: two repeats at most at once";
        ASSERT_TRUE(keyboard_.next_repeat()) << rate;
        EXPECT_GT(*keyboard_.next_repeat(), t0_ + 1s) << rate;
        keyboard_.release(KEY_MINUS);
    }
}

// When the seat's last keyboard goes, a new one may send modifiers and keys before its keymap.
TEST_F(WaylandKeyboard, AKeyboardWithoutKeymapReportsNothingAndWorksOnceItHasOne) {
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_EQUAL, t0_);
    keyboard_.take_keymap(std::nullopt);
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_ESC, t0_);
    EXPECT_EQ(typed(), U"");
    EXPECT_FALSE(keyboard_.next_repeat());

    keyboard_.take_keymap(keymap_);
    keyboard_.take_modifiers(kShift, 0, 0, 0);
    keyboard_.press(KEY_EQUAL, t0_);
    EXPECT_EQ(typed(), U"+");
}

}  // namespace
