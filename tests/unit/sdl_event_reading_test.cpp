// SDL's events read as the window's input words, SDL's made-up pointer reports left out.
#include "display/sdl/event_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using display::sdl::EventReader;

SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint32 milliseconds = 1000) {
    SDL_Event e{};
    e.type = type;
    e.button.timestamp = milliseconds;
    e.button.button = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event press(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    return button(SDL_MOUSEBUTTONDOWN, which, x, y);
}

SDL_Event release(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    return button(SDL_MOUSEBUTTONUP, which, x, y);
}

SDL_Event text(const char* characters) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, characters, sizeof e.text.text - 1);
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event motion(int x, int y) {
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

SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

const SDL_Event kLeave = window_event(SDL_WINDOWEVENT_LEAVE);
const SDL_Event kEnter = window_event(SDL_WINDOWEVENT_ENTER);

// A word as a line of text, so that a failure shows what was read.
std::string describe(const display::WindowInput& input) {
    return std::visit(
        [](const auto& what) -> std::string {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, display::CharacterTyped>) {
                return "typed U+" + std::to_string(static_cast<std::uint32_t>(what.character));
            } else if constexpr (std::is_same_v<What, display::PointerMoved>) {
                return "moved " + std::to_string(what.x) + "," + std::to_string(what.y);
            } else if constexpr (std::is_same_v<What, display::ButtonPressed>) {
                return "pressed " + std::to_string(what.button) + " at " + std::to_string(what.x) +
                       "," + std::to_string(what.y) + " time " + std::to_string(what.time_ms);
            } else if constexpr (std::is_same_v<What, display::ButtonReleased>) {
                return "released " + std::to_string(what.button) + " at " + std::to_string(what.x) +
                       "," + std::to_string(what.y);
            } else if constexpr (std::is_same_v<What, display::Exposed>) {
                return "exposed";
            } else if constexpr (std::is_same_v<What, display::Resized>) {
                return "resized " + std::to_string(what.width) + "x" + std::to_string(what.height);
            } else {
                return "close asked";
            }
        },
        input);
}

// Reads `event` with `next` queued after it, as the backend does.
std::vector<std::string> read(EventReader& reader, const SDL_Event& event,
                              const SDL_Event* next = nullptr) {
    std::vector<std::string> words;
    reader.read(event, next,
                [&](const display::WindowInput& input) { words.push_back(describe(input)); });
    return words;
}

// Reads `events` in order, each with the one after it as the next, as one queue.
std::vector<std::string> read_queue(EventReader& reader, const std::vector<SDL_Event>& events) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto read_words =
            read(reader, events[i], i + 1 < events.size() ? &events[i + 1] : nullptr);
        words.insert(words.end(), read_words.begin(), read_words.end());
    }
    return words;
}

using Words = std::vector<std::string>;

TEST(SdlEventReading, EachEventBecomesItsWordOrNone) {
    const struct {
        const char* what;
        SDL_Event event;
        Words words;
    } cases[] = {
        {"quit", of_type(SDL_QUIT), {"close asked"}},
        {"close button", window_event(SDL_WINDOWEVENT_CLOSE), {"close asked"}},
        {"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), {"exposed"}},
        {"size changed", window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), {"resized 800x600"}},
        {"focus", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), {}},
        {"ESC, which types no text", key(SDL_KEYDOWN, SDLK_ESCAPE), {"typed U+27"}},
        {"ESC let go", key(SDL_KEYUP, SDLK_ESCAPE), {}},
        {"the keypad's plus, whose text comes apart", key(SDL_KEYDOWN, SDLK_KP_PLUS), {}},
        {"an arrow", key(SDL_KEYDOWN, SDLK_LEFT), {}},
        {"left press",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 120, 5000),
         {"pressed 1 at 100,120 time 5000"}},
        {"middle press",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7, 8, 9),
         {"pressed 2 at 7,8 time 9"}},
        {"right press",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8, 9),
         {"pressed 3 at 7,8 time 9"}},
        {"first extra button",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7, 8, 9),
         {"pressed 4 at 7,8 time 9"}},
        {"left release", release(300, 200), {"released 1 at 300,200"}},
        {"motion", motion(300, 200), {"moved 300,200"}},
        {"wheel", of_type(SDL_MOUSEWHEEL), {}},
        {"a file dropped", of_type(SDL_DROPFILE), {}},
    };
    for (const auto& c : cases) {
        EventReader reader;
        EXPECT_EQ(read(reader, c.event), c.words) << c.what;
    }
}

TEST(SdlEventReading, TextBecomesOneCharacterEach) {
    const struct {
        const char* what;
        const char* text;
        Words words;
    } cases[] = {
        {"the keys",
         "+-/* ",
         {"typed U+43", "typed U+45", "typed U+47", "typed U+42", "typed U+32"}},
        {"two, three and four bytes",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {"typed U+233", "typed U+8364", "typed U+128512"}},
        {"broken sequences are skipped, the characters around them count",
         "\xC3+\xFF*",
         {"typed U+43", "typed U+42"}},
        {"a sequence cut off by the end of the text is skipped", "/\xE2\x82", {"typed U+47"}},
    };
    for (const auto& c : cases) {
        EventReader reader;
        EXPECT_EQ(read(reader, text(c.text)), c.words) << c.what;
    }
}

// SDL follows the pointer's leaving with no movement of its own: it first sends a motion to
// where the pointer left, clamped to the window's edge, then says the pointer left. Leaving
// through the bottom edge, that motion lies over the picture's last row.
TEST(SdlEventReading, TheMotionThatOnlyReportsLeavingTheWindowIsLeftOut) {
    EventReader reader;
    EXPECT_EQ(read_queue(reader, {motion(300, 380), motion(300, 383), kLeave}),
              (Words{"moved 300,380"}));
    EXPECT_EQ(read_queue(reader, {kEnter, motion(300, 383), motion(300, 300)}),
              (Words{"moved 300,383", "moved 300,300"}))
        << "back in the window, the same row is a real position";

    // The leaving may be all SDL sends, when the position did not change.
    EventReader still;
    EXPECT_EQ(read_queue(still, {kLeave, kEnter, motion(300, 383)}), (Words{"moved 300,383"}));
}

// After the last button held is released outside the window, SDL reports the pointer's later
// positions clamped to the window's edge: over the picture's bottom row when it was released
// below. Those reports stop when the pointer comes back into the window.
TEST(SdlEventReading, AfterTheLastReleaseOutsideTheWindowClampedMotionsAreLeftOut) {
    const struct {
        const char* where;
        int x, y;
        SDL_Event clamped;
    } releases[] = {
        {"below", 300, 600, motion(300, 383)},
        {"right", 700, 100, motion(511, 100)},
        {"above", 300, -40, motion(300, 0)},
        {"left", -5, 200, motion(0, 200)},
    };
    for (const auto& r : releases) {
        EventReader reader;
        EXPECT_EQ(read_queue(reader, {press(300, 200), motion(r.x, r.y), release(r.x, r.y)}).size(),
                  3u)
            << r.where << ": the drag and its release are read";
        EXPECT_TRUE(read_queue(reader, {r.clamped, motion(250, 383), motion(511, 0)}).empty())
            << r.where;
        EXPECT_EQ(read_queue(reader, {kEnter, motion(250, 383)}), (Words{"moved 250,383"}))
            << r.where << ": back in the window";
    }

    // SDL may say nothing of the pointer's coming back but its position: one off the edge is
    // inside the window.
    EventReader back;
    read_queue(back, {press(300, 200), release(300, 600), motion(300, 383)});
    EXPECT_EQ(read_queue(back, {motion(300, 370), motion(300, 383)}),
              (Words{"moved 300,370", "moved 300,383"}));

    // So is a new press.
    EventReader pressed;
    read_queue(pressed, {press(300, 200), release(300, 600)});
    EXPECT_EQ(read_queue(pressed, {press(300, 383), motion(300, 383)}),
              (Words{"pressed 1 at 300,383 time 1000", "moved 300,383"}));
}

TEST(SdlEventReading, MotionsAfterOtherReleasesAreRead) {
    const struct {
        const char* what;
        std::vector<SDL_Event> before;
    } cases[] = {
        {"a release inside the window, on its edge", {press(300, 200), release(511, 383)}},
        {"a release below row 383 of a window made larger",
         {window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 700), press(300, 200),
          release(300, 600)}},
        {"a release outside while another button is held",
         {press(300, 200), press(300, 200, SDL_BUTTON_RIGHT), release(300, 600)}},
    };
    for (const auto& c : cases) {
        EventReader reader;
        read_queue(reader, c.before);
        EXPECT_EQ(read_queue(reader, {motion(300, 383)}), (Words{"moved 300,383"})) << c.what;
    }
}

}  // namespace
