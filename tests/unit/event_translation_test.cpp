// gtest first: the X11 headers behind SDL_syswm.h define macros that clash with its names.
#include <gtest/gtest.h>

#include "display/event_translation.h"
#include "input/end_request.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using display::EventTranslator;

constexpr unsigned long kWindow = 0x400007;

SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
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

// The raw X11 event SDL queues just before its own events for the pointer leaving a window.
struct X11Leave {
    SDL_SysWMmsg msg{};
    SDL_Event event{};
    explicit X11Leave(unsigned long window = kWindow) {
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event.type = LeaveNotify;
        msg.msg.x11.event.xcrossing.window = window;
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &msg;
    }
};

SDL_Event window_event(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

std::vector<player::Event> translate(EventTranslator& translator, const SDL_Event& event) {
    std::vector<player::Event> out;
    translator.translate(event, out);
    return out;
}

// What the window's watch makes of an event during a wait: its translation, put to the end rule.
bool ends_the_program(const SDL_Event& event) {
    EventTranslator translator(kWindow);
    const auto out = translate(translator, event);
    return std::any_of(out.begin(), out.end(), input::is_end_request);
}

std::vector<char16_t> characters(const std::vector<player::Event>& events) {
    std::vector<char16_t> codes;
    for (const auto& e : events) {
        codes.push_back(std::get<player::KeyChar>(e).code);
    }
    return codes;
}

TEST(EventTranslation, PointerMotionReachesThePictureOnlyOverItsInnerArea) {
    EventTranslator translator(kWindow);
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
    EventTranslator translator(kWindow);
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
    EventTranslator translator(kWindow);
    X11Leave leave;
    EXPECT_TRUE(translate(translator, leave.event).empty());
    EXPECT_TRUE(translate(translator, sdl_motion(300, 383)).empty());
    EXPECT_EQ(translate(translator, sdl_motion(300, 380)).size(), 1u) << "only that one motion";

    // When the position did not change SDL sends no motion: the next real one still counts.
    translate(translator, leave.event);
    translate(translator, window_event(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(translate(translator, sdl_motion(300, 383)).size(), 1u);

    X11Leave other_window(kWindow + 1);
    translate(translator, other_window.event);
    EXPECT_EQ(translate(translator, sdl_motion(300, 383)).size(), 1u);

    EventTranslator not_x11(0);
    translate(not_x11, leave.event);
    EXPECT_EQ(translate(not_x11, sdl_motion(300, 383)).size(), 1u);
}

TEST(EventTranslation, TextBecomesOneCharacterEventEach) {
    EventTranslator translator(kWindow);
    EXPECT_EQ(characters(translate(translator, text("+-/* "))),
              (std::vector<char16_t>{u'+', u'-', u'/', u'*', u' '}));
    EXPECT_EQ(characters(translate(translator, text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"))),
              (std::vector<char16_t>{u'\xe9', u'\x20ac', u'\xd83d', u'\xde00'}));
    EXPECT_EQ(characters(translate(translator, text("\xC3+\xFF*"))),
              (std::vector<char16_t>{u'+', u'*'}))
        << "broken sequences are skipped; the characters around them still count";
}

TEST(EventTranslation, EscapeComesFromTheKeyOtherKeysFromText) {
    EventTranslator translator(kWindow);
    EXPECT_EQ(characters(translate(translator, key(SDLK_ESCAPE))), (std::vector<char16_t>{27}));
    EXPECT_TRUE(translate(translator, key(SDLK_KP_PLUS)).empty());
    EXPECT_TRUE(translate(translator, key(SDLK_LEFT)).empty());
}

TEST(EventTranslation, ClicksAndDoubleClicksCountOnlyWithButtonOneOverThePicture) {
    const struct {
        SDL_Event event;
        bool click;
        bool double_click;
    } cases[] = {
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100), true, false},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 511, 100), false, false},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 100, 100), false, false},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100, 1), false, false},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100, 2), false, true},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 100, 2), false, false},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 100, 2), false, false},
    };
    for (const auto& c : cases) {
        EventTranslator translator(kWindow);
        const auto out = translate(translator, c.event);
        const bool click = out.size() == 1 && std::holds_alternative<player::Click>(out[0]);
        const bool double_click =
            out.size() == 1 && std::holds_alternative<player::DoubleClick>(out[0]);
        EXPECT_EQ(click, c.click) << c.event.button.x << " button " << int(c.event.button.button);
        EXPECT_EQ(double_click, c.double_click) << c.event.button.x;
        EXPECT_EQ(ends_the_program(c.event), c.double_click);
    }
}

TEST(EventTranslation, CloseRequestsEndTheProgram) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EventTranslator translator(kWindow);
    for (const SDL_Event& e : {quit, close}) {
        const auto out = translate(translator, e);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<player::CloseRequest>(out[0]));
        EXPECT_TRUE(ends_the_program(e));
    }
    EXPECT_TRUE(translate(translator, focus).empty());
    EXPECT_FALSE(ends_the_program(focus));
    EXPECT_TRUE(ends_the_program(key(SDLK_ESCAPE)));
}

}  // namespace
