#include "input/key_handler.h"

#include <gtest/gtest.h>

#include "input/key_bindings.h"

namespace {

using input::Outcome;
using player::PlayerState;

TEST(KeyHandler, EachCommandCharacterLeavesItsCommand) {
    const struct {
        char16_t key;
        int command;
    } cases[] = {{u'-', -1}, {u'+', 3}, {u'/', -2}, {u'*', 2}, {u' ', 2}};
    for (const auto& c : cases) {
        PlayerState s;
        s.n = 1;
        s.l = 7;
        s.k = 42;
        EXPECT_EQ(input::on_key(s, c.key), Outcome::Continue);
        EXPECT_EQ(s.n, c.command) << static_cast<int>(c.key);
        EXPECT_EQ(s.l, 7);
        EXPECT_EQ(s.k, 42);
    }
}

TEST(KeyHandler, LastKeyBeforeAPassWins) {
    PlayerState s;
    for (char16_t key : {u'+', u'x', u'/'}) {
        input::on_key(s, key);
    }
    EXPECT_EQ(s.n, -2);
}

TEST(KeyHandler, OtherCharactersChangeNothing) {
    for (char16_t key :
         {u'a', u'=', u'_', u'0', u'\r', u'\x7f', u'\xd7', u'\xf7', u'\xd800', u'\xffff'}) {
        PlayerState s;
        s.n = 1;
        s.m = 1;
        EXPECT_EQ(input::on_key(s, key), Outcome::Continue);
        EXPECT_EQ(s.n, 1) << static_cast<int>(key);
        EXPECT_EQ(s.m, 1);
    }
}

TEST(KeyHandler, EscapeEndsWithoutTouchingTheState) {
    PlayerState s;
    s.n = 3;
    EXPECT_EQ(input::on_key(s, input::kEscape), Outcome::End);
    EXPECT_EQ(s.n, 3);
}

}  // namespace
