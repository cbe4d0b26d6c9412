#include "display/web/page_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display/picture_geometry.h"

// The page's own part of its input: the browser's key names, canvas positions and button
// numbers in the window's input words, the answer that captures the pointer, and the end
// request. The pointer rules themselves are the shared translator's, tested with it.

namespace {

using display::web::PageInput;

std::vector<player::Event> taken(PageInput& input) {
    std::vector<player::Event> events;
    input.take(events);
    return events;
}

std::u16string typed(const std::vector<player::Event>& events) {
    std::u16string text;
    for (const player::Event& event : events) {
        if (const auto* key = std::get_if<player::KeyChar>(&event)) {
            text += key->code;
        }
    }
    return text;
}

template <class Kind>
int count(const std::vector<player::Event>& events) {
    int n = 0;
    for (const player::Event& event : events) {
        n += std::holds_alternative<Kind>(event) ? 1 : 0;
    }
    return n;
}

// Where a movement to canvas position (x, y) reached the player, if it did.
std::optional<display::UserPoint> moved_to(PageInput& input, double x, double y) {
    input.pointer_move(x, y);
    const std::vector<player::Event> events = taken(input);
    if (events.empty()) {
        return std::nullopt;
    }
    const auto& move = std::get<player::PointerMove>(events.at(0));
    return display::UserPoint{move.x, move.y};
}

TEST(PageInput, KeysTypeTheirCharacterAndOnlyThePlayersOwnAreKeptFromTheBrowser) {
    struct Case {
        const char* key;
        std::u16string characters;
        bool used;
    };
    const Case cases[] = {
        {"+", u"+", true},
        {"-", u"-", true},
        {"/", u"/", true},
        {"*", u"*", true},
        {" ", u" ", true},
        {"Escape", std::u16string(1, char16_t{27}), true},
        {"a", u"a", false},
        {"\xC3\xA9", u"\u00E9", false},              // a character of two UTF-8 bytes
        {"\xF0\x9F\x98\x80", u"\U0001F600", false},  // one outside the basic plane: two units
        {"\xF0\x90\x80\xAB", u"\U0001002B", false},  // its low 16 bits are '+'; not '+' itself
        {"Enter", u"", false},
        {"F5", u"", false},
        {"Shift", u"", false},
        {"ArrowUp", u"", false},
        {"Esc", u"", false},
        {"", u"", false},
        {"\xC3", u"", false},      // cut short
        {"\xC3\x28", u"", false},  // not a continuation byte
        {"\xFF", u"", false},
    };
    for (const Case& c : cases) {
        PageInput input;
        EXPECT_EQ(input.key_down(c.key), c.used) << c.key;
        EXPECT_EQ(typed(taken(input)), c.characters) << c.key;
    }
}

TEST(PageInput, CanvasPositionsFallInTheClientPixelBelowAndRight) {
    struct Case {
        double x;
        double y;
        int client_x;
        int client_y;
    };
    const Case cases[] = {
        {258.0, 98.0, 258, 98},
        {258.9, 98.99, 258, 98},
        {-0.5, -0.01, -1, -1},  // rounded down, not towards zero
        {-40.0, 700.5, -40, 700},
        {2000.7, 1500.2, 2000, 1500},  // beyond the canvas: not held to its edge
    };
    PageInput input;
    ASSERT_TRUE(input.pointer_down(0, 100.0, 100.0, 1000));
    taken(input);
    for (const Case& c : cases) {
        const std::optional<display::UserPoint> at = moved_to(input, c.x, c.y);
        ASSERT_TRUE(at) << c.x << ", " << c.y;
        const display::UserPoint expected = display::to_user_scale(c.client_x, c.client_y);
        EXPECT_EQ(at->x, expected.x) << c.x;
        EXPECT_EQ(at->y, expected.y) << c.y;
    }
}

TEST(PageInput, ThePictureEndsWhereItsLastClientPixelEnds) {
    struct Case {
        double x;
        double y;
        bool over_picture;
    };
    const Case cases[] = {
        {1.99, 100.0, false}, {2.0, 100.0, true}, {509.99, 100.0, true}, {510.0, 100.0, false},
        {100.0, 1.99, false}, {100.0, 2.0, true}, {100.0, 383.99, true}, {100.0, 384.0, false},
    };
    for (const Case& c : cases) {
        PageInput input;
        EXPECT_EQ(moved_to(input, c.x, c.y).has_value(), c.over_picture) << c.x << ", " << c.y;
    }
}

TEST(PageInput, PositionsTheBrowserCannotMeanAreHarmless) {
    PageInput input;
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    ASSERT_TRUE(input.pointer_down(0, 100.0, 100.0, 1000));
    for (double value : odd) {
        const std::optional<display::UserPoint> at = moved_to(input, value, value);
        ASSERT_TRUE(at) << value;
        EXPECT_TRUE(std::isfinite(at->x) && std::isfinite(at->y)) << value;
    }
}

// The page captures the pointer exactly when its press holds it: the answer and the hold agree
// on every button and on both sides of the picture's edge.
TEST(PageInput, APressAnswersWhetherItHoldsThePointer) {
    struct Case {
        int button;
        double x;
        double y;
        bool on_picture;
    };
    const Case cases[] = {
        {0, 100.0, 100.0, true},  {0, 0.5, 0.5, false},      {0, 1.99, 100.0, false},
        {0, 2.0, 2.0, true},      {0, 509.99, 383.99, true}, {0, 100.0, 384.0, false},
        {0, 600.0, 100.0, false}, {1, 100.0, 100.0, true},   {2, 100.0, 100.0, true},
        {2, 0.5, 100.0, false},   {4, 100.0, 100.0, true},
    };
    for (const Case& c : cases) {
        PageInput input;
        EXPECT_EQ(input.pointer_down(c.button, c.x, c.y, 1000), c.on_picture)
            << c.button << " at " << c.x << ", " << c.y;
        EXPECT_EQ(moved_to(input, -40.0, -40.0).has_value(), c.on_picture)
            << c.button << " at " << c.x << ", " << c.y;
    }
}

// The browser's buttons count from 0 (main, middle, secondary): only its main button clicks
// and double-clicks, and each release lets go of the hold its own press took.
TEST(PageInput, TheBrowsersButtonNumbersReachTheirOwnButtons) {
    for (int button = 0; button <= 4; ++button) {
        const bool main = button == 0;
        PageInput input;
        ASSERT_TRUE(input.pointer_down(button, 100.0, 100.0, 1000));
        for (int other = 0; other <= 4; ++other) {
            if (other != button) {
                input.pointer_up(other, -40.0, -40.0);
            }
        }
        EXPECT_TRUE(moved_to(input, -40.0, -40.0)) << button << ": held through others' releases";

        input.pointer_up(button, 100.0, 100.0);
        std::vector<player::Event> events = taken(input);
        EXPECT_EQ(count<player::Click>(events), main ? 1 : 0) << button;
        EXPECT_FALSE(moved_to(input, -40.0, -40.0)) << button << ": let go on its release";

        input.pointer_down(button, 100.0, 100.0, 1100);
        EXPECT_EQ(input.end_requested(), main) << button;
        EXPECT_EQ(count<player::DoubleClick>(taken(input)), main ? 1 : 0) << button;
    }
}

// The page releases every button at (-1, -1) when the browser takes the pointer over.
TEST(PageInput, TheBrowserTakingThePointerOverEndsTheHoldWithoutAClick) {
    PageInput input;
    ASSERT_TRUE(input.pointer_down(0, 100.0, 100.0, 1000));
    ASSERT_TRUE(input.pointer_down(2, 100.0, 100.0, 1001));
    for (int button = 0; button < 5; ++button) {
        input.pointer_up(button, -1.0, -1.0);
    }
    EXPECT_TRUE(taken(input).empty());
    EXPECT_FALSE(moved_to(input, -40.0, -40.0));
}

TEST(PageInput, AnEndRequestWaitsInTheQueueUntilTaken) {
    PageInput input;
    input.key_down("a");
    input.key_down("+");
    input.pointer_down(0, 100.0, 100.0, 1000);
    input.pointer_up(0, 100.0, 100.0);
    input.pointer_move(120.0, 120.0);
    EXPECT_FALSE(input.end_requested()) << "keys, a click and a movement end nothing";

    input.key_down("Escape");
    input.key_down("+");
    EXPECT_TRUE(input.end_requested());
    const std::vector<player::Event> events = taken(input);
    EXPECT_EQ(typed(events), u"a+\x1B+") << "oldest first";
    EXPECT_EQ(events.size(), 6u);
    EXPECT_FALSE(input.end_requested());

    input.pointer_down(0, 100.0, 100.0, 3000);
    input.pointer_up(0, 100.0, 100.0);
    EXPECT_FALSE(input.end_requested());
    input.pointer_down(0, 101.0, 99.0, 3200);
    EXPECT_TRUE(input.end_requested()) << "a double-click";
}

}  // namespace
