#include "display/event_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using display::EventTranslator;

SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint32 milliseconds = 1000) {
    SDL_Event e{};
    e.type = type;
    e.button.timestamp = milliseconds;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event text(const char* characters) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, characters, sizeof e.text.text - 1);
    return e;
}

SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event sdl_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event window_event(Uint8 which, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

std::vector<player::Event> translate(EventTranslator& translator, const SDL_Event& event) {
    std::vector<player::Event> out;
    translator.translate(event, out);
    return out;
}

std::vector<char16_t> characters(const std::vector<player::Event>& events) {
    std::vector<char16_t> codes;
    for (const auto& e : events) {
        codes.push_back(std::get<player::KeyChar>(e).code);
    }
    return codes;
}

TEST(EventTranslation, PointerMotionReachesThePictureOnlyOverItsInnerArea) {
    EventTranslator translator;
    auto moved = translate(translator, sdl_motion(2, 2));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(std::get<player::PointerMove>(moved[0]).x, 0.0f);
    EXPECT_EQ(std::get<player::PointerMove>(moved[0]).y, 0.0f);
    for (auto [x, y] :
         {std::pair{1, 100}, std::pair{510, 100}, std::pair{100, 0}, std::pair{-5, 40}}) {
        EXPECT_TRUE(translate(translator, sdl_motion(x, y)).empty()) << x << ", " << y;
    }
}

TEST(EventTranslation, AButtonHeldFromThePictureReportsMotionAnywhere) {
    EventTranslator translator;
    translate(translator, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 100));
    const auto far_away = translate(translator, sdl_motion(-300, 2000));
    ASSERT_EQ(far_away.size(), 1u);
    EXPECT_LT(std::get<player::PointerMove>(far_away[0]).x, 0.0f);
    EXPECT_GT(std::get<player::PointerMove>(far_away[0]).y, 1000.0f);
    translate(translator, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, -300, 2000));
    EXPECT_TRUE(translate(translator, sdl_motion(-300, 2000)).empty()) << "released";

    // A press on the border is not a press on the picture.
    translate(translator, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 100));
    EXPECT_TRUE(translate(translator, sdl_motion(-3, 100)).empty());
}

TEST(EventTranslation, TheMotionThatOnlyReportsLeavingTheWindowIsDropped) {
    // Leaving through the bottom edge: SDL reports a motion clamped to the last row, which
    // lies over the picture, although the pointer never moved there.
    EventTranslator translator;
    translator.note_pointer_leaving();
    EXPECT_TRUE(translate(translator, sdl_motion(300, 383)).empty());
    EXPECT_EQ(translate(translator, sdl_motion(300, 380)).size(), 1u) << "only that one motion";

    // When the position did not change SDL sends no motion: the next real one still counts.
    translator.note_pointer_leaving();
    translate(translator, window_event(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(translate(translator, sdl_motion(300, 383)).size(), 1u);
}

// After a button held from the picture is released outside the window, SDL reports the
// pointer's later position clamped to the window's edge: over the picture's bottom row when it
// was released below. Those reports stop when the pointer comes back into the window.
TEST(EventTranslation, AfterAReleaseOutsideTheWindowClampedMotionsAreDropped) {
    const struct {
        const char* where;
        int x, y;
        SDL_Event clamped;
    } releases[] = {
        {"below", 300, 600, sdl_motion(300, 383)},
        {"right", 700, 100, sdl_motion(511, 100)},
        {"above", 300, -40, sdl_motion(300, 0)},
        {"left", -5, 200, sdl_motion(0, 200)},
    };
    for (const auto& r : releases) {
        EventTranslator translator;
        translate(translator, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200));
        EXPECT_EQ(translate(translator, sdl_motion(r.x, r.y)).size(), 1u) << r.where;
        EXPECT_TRUE(
            translate(translator, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, r.x, r.y)).empty())
            << r.where;
        EXPECT_TRUE(translate(translator, r.clamped).empty()) << r.where;
        EXPECT_TRUE(translate(translator, sdl_motion(250, 383)).empty()) << r.where;
        translate(translator, window_event(SDL_WINDOWEVENT_LEAVE));
        translate(translator, window_event(SDL_WINDOWEVENT_ENTER));
        EXPECT_EQ(translate(translator, sdl_motion(250, 380)).size(), 1u) << r.where << ": back";
    }

    // A release inside the window, even over the border, is followed by real motions.
    EventTranslator inside;
    translate(inside, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200));
    translate(inside, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 511, 383));
    EXPECT_EQ(translate(inside, sdl_motion(300, 383)).size(), 1u);

    // Another client made the window larger: below row 383 is still inside it.
    EventTranslator larger;
    translate(larger, window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 700));
    translate(larger, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200));
    translate(larger, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 600));
    EXPECT_EQ(translate(larger, sdl_motion(300, 383)).size(), 1u);

    // A second button still held from the picture keeps reporting the drag.
    EventTranslator two_buttons;
    translate(two_buttons, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200));
    translate(two_buttons, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 200));
    translate(two_buttons, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 600));
    EXPECT_EQ(translate(two_buttons, sdl_motion(300, 650)).size(), 1u);
}

TEST(EventTranslation, TextBecomesOneCharacterEventEach) {
    EventTranslator translator;
    EXPECT_EQ(characters(translate(translator, text("+-/* "))),
              (std::vector<char16_t>{u'+', u'-', u'/', u'*', u' '}));
    EXPECT_EQ(characters(translate(translator, text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"))),
              (std::vector<char16_t>{u'\xe9', u'\x20ac', u'\xd83d', u'\xde00'}));
    EXPECT_EQ(characters(translate(translator, text("\xC3+\xFF*"))),
              (std::vector<char16_t>{u'+', u'*'}))
        << "broken sequences are skipped; the characters around them still count";
    EXPECT_EQ(characters(translate(translator, text("/\xE2\x82"))), (std::vector<char16_t>{u'/'}))
        << "a sequence cut off by the end of the text is skipped";
}

TEST(EventTranslation, EscapeComesFromTheKeyOtherKeysFromText) {
    EventTranslator translator;
    EXPECT_EQ(characters(translate(translator, key(SDLK_ESCAPE))), (std::vector<char16_t>{27}));
    EXPECT_TRUE(translate(translator, key(SDLK_KP_PLUS)).empty());
    EXPECT_TRUE(translate(translator, key(SDLK_LEFT)).empty());
}

TEST(EventTranslation, ClicksCountOnlyWithButtonOneReleasedOverThePicture) {
    const struct {
        SDL_Event event;
        bool click;
    } cases[] = {
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100), true},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 511, 100), false},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 100, 100), false},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100), false},
    };
    for (const auto& c : cases) {
        EventTranslator translator;
        const auto out = translate(translator, c.event);
        const bool click = out.size() == 1 && std::holds_alternative<player::Click>(out[0]);
        EXPECT_EQ(click, c.click) << c.event.button.x << " button " << int(c.event.button.button);
        EXPECT_TRUE(out.empty() || click);
    }
}

// Two presses of button 1 make a double-click when the second is on the picture, close to the
// first in place (4 pixels) and time (500 ms), as on common desktops.
TEST(EventTranslation, ADoubleClickIsTwoPressesCloseInPlaceAndTime) {
    const struct {
        const char* what;
        int x2, y2;
        Uint32 later_ms;
        Uint8 which;
        bool double_click;
    } cases[] = {
        {"same place", 100, 100, 200, SDL_BUTTON_LEFT, true},
        {"4 px away on both axes", 104, 96, 200, SDL_BUTTON_LEFT, true},
        {"5 px across", 105, 100, 200, SDL_BUTTON_LEFT, false},
        {"5 px down", 100, 105, 200, SDL_BUTTON_LEFT, false},
        {"20 px apart", 120, 100, 100, SDL_BUTTON_LEFT, false},
        {"at 500 ms", 100, 100, 500, SDL_BUTTON_LEFT, true},
        {"at 501 ms", 100, 100, 501, SDL_BUTTON_LEFT, false},
        {"right button", 100, 100, 100, SDL_BUTTON_RIGHT, false},
        {"second press on the border", 1, 100, 100, SDL_BUTTON_LEFT, false},
    };
    for (const auto& c : cases) {
        EventTranslator translator;
        const int x1 = c.x2 == 1 ? 3 : 100;
        EXPECT_TRUE(
            translate(translator, button(SDL_MOUSEBUTTONDOWN, c.which, x1, 100, 5000)).empty());
        translate(translator, button(SDL_MOUSEBUTTONUP, c.which, x1, 100, 5050));
        const auto out = translate(
            translator, button(SDL_MOUSEBUTTONDOWN, c.which, c.x2, c.y2, 5000 + c.later_ms));
        const bool double_click =
            out.size() == 1 && std::holds_alternative<player::DoubleClick>(out[0]);
        EXPECT_EQ(double_click, c.double_click) << c.what;
    }

    // A third quick press begins a new pair instead of counting as another double-click; the
    // fourth completes that pair.
    EventTranslator translator;
    std::size_t doubles = 0;
    for (Uint32 t : {1000u, 1100u, 1200u, 1300u}) {
        const auto out =
            translate(translator, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, t));
        doubles += out.size();
        translate(translator, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50, t + 20));
    }
    EXPECT_EQ(doubles, 2u);

    // The press timer wraps after 49 days; presses across the wrap still pair up.
    EventTranslator wrapping;
    translate(wrapping, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, 0xFFFFFF00u));
    EXPECT_EQ(
        translate(wrapping, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, 0x40u)).size(),
        1u);
}

TEST(EventTranslation, CloseRequestsBecomeOneCloseEach) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EventTranslator translator;
    for (const SDL_Event& e : {quit, window_event(SDL_WINDOWEVENT_CLOSE)}) {
        const auto out = translate(translator, e);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<player::CloseRequest>(out[0]));
    }
    EXPECT_TRUE(translate(translator, window_event(SDL_WINDOWEVENT_FOCUS_GAINED)).empty());
}

}  // namespace
