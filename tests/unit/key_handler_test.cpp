/*
 * Checks that input::on_key turns each of the five command characters into its command, leaving
 * frame and wait counts alone; that the last of several keys sets the command; and that any other
 * character, Escape, control, non-ASCII or surrogate units included, changes nothing.
 */
#include "input/key_handler.h"

#include <gtest/gtest.h>

#include "input/key_bindings.h"

namespace {

using player::PlayerState;
namespace command = player::command;

TEST(KeyHandler, EachCommandCharacterLeavesItsCommand) {
    const struct {
        char16_t key;
        int command;
    } cases[] = {{u'-', command::kRunBackwards},
                 {u'+', command::kRunForwards},
                 {u'/', command::kStopOrStepBack},
                 {u'*', command::kStopOrStepForward},
                 {u' ', command::kStopOrStepForward}};
    for (const auto& c : cases) {
        // A fresh running state per case, with non-default frame and wait counts, so any change
        // shows.
        PlayerState s;
        s.command = command::kRunning;
        s.frame = 7;
        s.wait_counts = 42;
        input::on_key(s, c.key);
        EXPECT_EQ(s.command, c.command) << static_cast<int>(c.key);
        EXPECT_EQ(s.frame, 7);
        EXPECT_EQ(s.wait_counts, 42);
    }
}

TEST(KeyHandler, LastKeyBeforeAPassWins) {
    PlayerState s;
    // 'x' is ignored and '/' overwrites '+', giving kStopOrStepBack.
    for (char16_t key : {u'+', u'x', u'/'}) {
        input::on_key(s, key);
    }
    EXPECT_EQ(s.command, command::kStopOrStepBack);
}

TEST(KeyHandler, OtherCharactersChangeNothing) {
    for (char16_t key : {input::kEscape, u'a', u'=', u'_', u'0', u'\r', u'\x7f', u'\xd7', u'\xf7',
                         u'\xd800', u'\xffff'}) {
        PlayerState s;
        s.command = command::kRunning;
        s.running_backwards = 1;
        input::on_key(s, key);
        EXPECT_EQ(s.command, command::kRunning) << static_cast<int>(key);
        EXPECT_EQ(s.running_backwards, 1);
    }
}

}  // namespace
