#include "display/web/page_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "display/picture_geometry.h"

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
        {"Enter", u"", false},
        {"F5", u"", false},
        {"Shift", u"", false},
        {"ArrowUp", u"", false},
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

TEST(PageInput, PointerMovesOverThePictureCarryTheUserScale) {
    PageInput input;
    input.pointer_move(258.0, 98.0);
    input.pointer_move(258.9, 98.99);  // the same canvas pixel
    input.pointer_move(1.5, 100.0);    // on the border
    input.pointer_move(600.0, 100.0);  // beyond the canvas, no button held
    const std::vector<player::Event> events = taken(input);
    ASSERT_EQ(events.size(), 2u);
    for (const player::Event& event : events) {
        const auto& move = std::get<player::PointerMove>(event);
        EXPECT_FLOAT_EQ(move.x, 256.0f * 512.0f / 508.0f);
        EXPECT_FLOAT_EQ(move.y, 96.0f * 384.0f / 764.0f);
    }
}

TEST(PageInput, APressOnThePictureHoldsThePointerWithPositionsBeyondTheEdge) {
    PageInput input;
    EXPECT_TRUE(input.pointer_down(0, 100.0, 100.0, 1000));
    input.pointer_move(2000.0, 1500.0);
    input.pointer_up(0, 2000.0, 1500.0);
    input.pointer_move(2000.0, 1500.0);
    const std::vector<player::Event> events = taken(input);
    ASSERT_EQ(events.size(), 1u) << "no click away from the picture, no move once released";
    const auto& move = std::get<player::PointerMove>(events[0]);
    const display::UserPoint far = display::to_user_scale(2000, 1500);
    EXPECT_EQ(move.x, far.x);
    EXPECT_EQ(move.y, far.y);
    EXPECT_GT(move.x, 512.0f) << "not held to the edge";
}

TEST(PageInput, APressOnTheBorderHoldsNothingAndAnyButtonKeepsTheHold) {
    PageInput input;
    EXPECT_FALSE(input.pointer_down(0, 0.5, 0.5, 1000));
    input.pointer_move(-40.0, -40.0);
    EXPECT_TRUE(taken(input).empty());

    EXPECT_TRUE(input.pointer_down(2, 50.0, 50.0, 2000));
    input.pointer_move(-40.0, -40.0);
    input.pointer_up(2, -40.0, -40.0);
    input.pointer_up(2, 50.0, 50.0);  // only the main button clicks
    const std::vector<player::Event> events = taken(input);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<player::PointerMove>(events[0]));
}

TEST(PageInput, AReleaseOfTheMainButtonOverThePictureClicks) {
    PageInput input;
    input.pointer_down(0, 100.0, 100.0, 1000);
    input.pointer_up(0, 101.0, 100.0);
    const std::vector<player::Event> events = taken(input);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<player::Click>(events[0]));
    EXPECT_FALSE(input.end_requested());
}

TEST(PageInput, TwoPressesCloseInTimeAndPlaceMakeADoubleClickThatEnds) {
    struct Case {
        const char* what;
        std::uint32_t second_time;
        double second_x;
        int second_button;
        bool double_click;
    };
    const Case cases[] = {
        {"quick and still", 1400, 100.0, 0, true}, {"at the time limit", 1500, 100.0, 0, true},
        {"too slow", 1501, 100.0, 0, false},       {"at the distance limit", 1200, 104.0, 0, true},
        {"too far", 1200, 105.0, 0, false},        {"another button", 1200, 100.0, 2, false},
    };
    for (const Case& c : cases) {
        PageInput input;
        input.pointer_down(0, 100.0, 100.0, 1000);
        input.pointer_up(0, 100.0, 100.0);
        input.pointer_down(c.second_button, c.second_x, 100.0, c.second_time);
        EXPECT_EQ(input.end_requested(), c.double_click) << c.what;
        const std::vector<player::Event> events = taken(input);
        EXPECT_EQ(std::holds_alternative<player::DoubleClick>(events.back()), c.double_click)
            << c.what;
    }

    PageInput input;
    for (std::uint32_t time : {1000u, 1100u, 1200u}) {
        input.pointer_down(0, 100.0, 100.0, time);
    }
    std::vector<player::Event> events = taken(input);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const player::Event& e) {
                                return std::holds_alternative<player::DoubleClick>(e);
                            }),
              1)
        << "the press that completes a double-click begins no other";
}

TEST(PageInput, PositionsTheBrowserCannotMeanAreHarmless) {
    PageInput input;
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    EXPECT_TRUE(input.pointer_down(0, 100.0, 100.0, 1000));
    for (double value : odd) {
        input.pointer_move(value, value);
    }
    for (const player::Event& event : taken(input)) {
        const auto& move = std::get<player::PointerMove>(event);
        EXPECT_TRUE(std::isfinite(move.x) && std::isfinite(move.y));
    }
}

}  // namespace
