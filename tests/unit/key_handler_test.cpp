#include "input/key_handler.h"

#include <gtest/gtest.h>

#include "input/key_bindings.h"

namespace {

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
        input::on_key(s, c.key);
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
    for (char16_t key : {input::kEscape, u'a', u'=', u'_', u'0', u'\r', u'\x7f', u'\xd7', u'\xf7',
                         u'\xd800', u'\xffff'}) {
        PlayerState s;
        s.n = 1;
        s.m = 1;
        input::on_key(s, key);
        EXPECT_EQ(s.n, 1) << static_cast<int>(key);
        EXPECT_EQ(s.m, 1);
    }
}

}  // namespace
