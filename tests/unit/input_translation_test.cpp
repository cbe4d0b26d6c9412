/*
 * Drives InputTranslator with window inputs (motion, presses, releases, typed characters, window
 * news) and checks the player events it appends to the out vector. Window points map to picture
 * points as (x - 2) * 512 / 508 and (y - 2) * 384 / 764. Points such as (1, 100), (510, 100),
 * (100, 0) and (100, 384) lie off the picture and are dropped, unless a button pressed over the
 * picture is still held. Clicks, double-clicks and close requests each come out as a single event.
 */
#include "display/input_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using display::ButtonPressed;
using display::ButtonReleased;
using display::CharacterTyped;
using display::InputTranslator;
using display::PointerMoved;

// Button numbers as the translator receives them: releasing 1 makes a click and its presses pair
// into double-clicks, while 3 does neither.
constexpr int kLeft = 1;
constexpr int kRight = 3;

std::vector<player::Event> translate(InputTranslator& translator,
                                     const display::WindowInput& input) {
    // A fresh vector for each call, so the result holds only the events produced by that one
    // input.
    std::vector<player::Event> out;
    translator.translate(input, out);
    return out;
}

std::vector<char16_t> characters(const std::vector<player::Event>& events) {
    std::vector<char16_t> codes;
    for (const auto& e : events) {
        // std::get throws on any event that is not a KeyChar, so an unexpected event fails the
        // test instead of being skipped.
        codes.push_back(std::get<player::KeyChar>(e).code);
    }
    return codes;
}

TEST(InputTranslation, PointerMotionReachesThePictureOnlyOverItsInnerArea) {
    InputTranslator translator;
    auto moved = translate(translator, PointerMoved{2, 2});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(std::get<player::PointerMove>(moved[0]).x, 0.0f);
    EXPECT_EQ(std::get<player::PointerMove>(moved[0]).y, 0.0f);
    moved = translate(translator, PointerMoved{509, 383});
    ASSERT_EQ(moved.size(), 1u);
    // Worked example: (509, 383) gives x = 507 * 512 / 508, about 510.99, and y = 381 * 384 / 764,
    // about 191.5; EXPECT_FLOAT_EQ allows for float rounding.
    EXPECT_FLOAT_EQ(std::get<player::PointerMove>(moved[0]).x, 507.0f * 512 / 508);
    EXPECT_FLOAT_EQ(std::get<player::PointerMove>(moved[0]).y, 381.0f * 384 / 764);
    for (auto [x, y] : {std::pair{1, 100}, std::pair{510, 100}, std::pair{100, 0},
                        std::pair{-5, 40}, std::pair{100, 384}}) {
        EXPECT_TRUE(translate(translator, PointerMoved{x, y}).empty()) << x << ", " << y;
    }
}

TEST(InputTranslation, AButtonHeldFromThePictureReportsMotionAnywhere) {
    InputTranslator translator;
    translate(translator, ButtonPressed{kRight, 100, 100, 0});
    // A press over the picture captures the pointer, so motion is reported even off the picture
    // until the button is released.
    EXPECT_TRUE(translator.holds_pointer());
    const auto far_away = translate(translator, PointerMoved{-300, 2000});
    ASSERT_EQ(far_away.size(), 1u);
    // (-300, 2000) maps to about x = -304.4 and y = 1004.2, so positions are not clamped while a
    // button is held.
    EXPECT_LT(std::get<player::PointerMove>(far_away[0]).x, 0.0f);
    EXPECT_GT(std::get<player::PointerMove>(far_away[0]).y, 1000.0f);
    translate(translator, ButtonReleased{kRight, -300, 2000});
    EXPECT_FALSE(translator.holds_pointer());
    EXPECT_TRUE(translate(translator, PointerMoved{-300, 2000}).empty()) << "released";

    // Two buttons held: the drag goes on until the last is released.
    translate(translator, ButtonPressed{kLeft, 300, 200, 0});
    translate(translator, ButtonPressed{kRight, 300, 200, 0});
    translate(translator, ButtonReleased{kLeft, 300, 600});
    // The left button is released at (300, 600) but the right one still holds, so (300, 650), off
    // the picture, is still reported.
    EXPECT_EQ(translate(translator, PointerMoved{300, 650}).size(), 1u);
    translate(translator, ButtonReleased{kRight, 300, 600});

    // A press on the border or outside the picture is not a press on the picture.
    translate(translator, ButtonPressed{kLeft, 0, 100, 10000});
    EXPECT_FALSE(translator.holds_pointer());
    EXPECT_TRUE(translate(translator, PointerMoved{-3, 100}).empty());
}

TEST(InputTranslation, TypedCharactersBecomeTheirUtf16Units) {
    const struct {
        char32_t typed;
        std::vector<char16_t> units;
    } cases[] = {
        {U'+', {u'+'}},       {U' ', {u' '}},           {U'\x1b', {27}},
        {U'\xe9', {u'\xe9'}}, {U'\x20ac', {u'\x20ac'}}, {U'\x1f600', {u'\xd83d', u'\xde00'}},
    };
    InputTranslator translator;
    for (const auto& c : cases) {
        EXPECT_EQ(characters(translate(translator, CharacterTyped{c.typed})), c.units)
            << static_cast<unsigned>(c.typed);
    }
}

TEST(InputTranslation, ClicksCountOnlyWithButtonOneReleasedOverThePicture) {
    const struct {
        display::WindowInput input;
        bool click;
    } cases[] = {
        {ButtonReleased{kLeft, 100, 100}, true},    {ButtonReleased{kLeft, 511, 100}, false},
        {ButtonReleased{kLeft, 100, 400}, false},   {ButtonReleased{kRight, 100, 100}, false},
        {ButtonPressed{kLeft, 100, 100, 0}, false},
    };
    for (const auto& c : cases) {
        InputTranslator translator;
        const auto out = translate(translator, c.input);
        const bool click = out.size() == 1 && std::holds_alternative<player::Click>(out[0]);
        // index() names which WindowInput alternative failed.
        EXPECT_EQ(click, c.click) << c.input.index();
        // No input here may produce any event other than a single Click.
        EXPECT_TRUE(out.empty() || click);
    }
}

// Two presses of button 1 make a double-click when the second is on the picture, close to the
// first in place (4 pixels) and time (500 ms), as on common desktops.
TEST(InputTranslation, ADoubleClickIsTwoPressesCloseInPlaceAndTime) {
    const struct {
        const char* what;
        int x2, y2;
        std::uint32_t later_ms;
        int button;
        bool double_click;
    } cases[] = {
        {"same place", 100, 100, 200, kLeft, true},
        {"4 px away on both axes", 104, 96, 200, kLeft, true},
        {"5 px across", 105, 100, 200, kLeft, false},
        {"5 px down", 100, 105, 200, kLeft, false},
        {"20 px apart", 120, 100, 100, kLeft, false},
        {"at 500 ms", 100, 100, 500, kLeft, true},
        {"at 501 ms", 100, 100, 501, kLeft, false},
        {"right button", 100, 100, 100, kRight, false},
        {"second press on the border", 1, 100, 100, kLeft, false},
    };
    for (const auto& c : cases) {
        InputTranslator translator;
        // In the border case the first press is at x = 3, on the picture and only 2 px from x = 1,
        // so only the border can rule the pair out.
        const int x1 = c.x2 == 1 ? 3 : 100;
        // The first press of a pair yields nothing; only the second can yield a DoubleClick.
        EXPECT_TRUE(translate(translator, ButtonPressed{c.button, x1, 100, 5000}).empty());
        translate(translator, ButtonReleased{c.button, x1, 100});
        const auto out =
            translate(translator, ButtonPressed{c.button, c.x2, c.y2, 5000 + c.later_ms});
        const bool double_click =
            out.size() == 1 && std::holds_alternative<player::DoubleClick>(out[0]);
        EXPECT_EQ(double_click, c.double_click) << c.what;
    }

    // A third quick press begins a new pair instead of counting as another double-click; the
    // fourth completes that pair.
    InputTranslator translator;
    std::size_t doubles = 0;
    for (std::uint32_t t : {1000u, 1100u, 1200u, 1300u}) {
        // Presses at 1000 and 1100 pair up, and 1200 starts a new pair that 1300 completes, so two
        // presses give one event each.
        doubles += translate(translator, ButtonPressed{kLeft, 50, 50, t}).size();
        translate(translator, ButtonReleased{kLeft, 50, 50});
    }
    EXPECT_EQ(doubles, 2u);

    // The press clock wraps after 49 days; presses across the wrap still pair up.
    InputTranslator wrapping;
    translate(wrapping, ButtonPressed{kLeft, 50, 50, 0xFFFFFF00u});
    // Unsigned subtraction gives 0x40 - 0xFFFFFF00 = 0x140, that is 320 ms, within the 500 ms
    // limit.
    EXPECT_EQ(translate(wrapping, ButtonPressed{kLeft, 50, 50, 0x40u}).size(), 1u);
}

TEST(InputTranslation, ACloseRequestIsOneCloseAndTheWindowsOwnNewsIsNone) {
    InputTranslator translator;
    const auto out = translate(translator, display::CloseAsked{});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<player::CloseRequest>(out[0]));
    // Exposed and Resized concern only the window and give the player nothing.
    EXPECT_TRUE(translate(translator, display::Exposed{}).empty());
    EXPECT_TRUE(translate(translator, display::Resized{800, 600}).empty());
}

}  // namespace
