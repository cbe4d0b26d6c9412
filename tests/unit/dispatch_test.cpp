/*
 * Tests input::dispatch and input::is_end_request on a PlayerState set up as a running player: an
 * ending event returns Outcome::End and leaves the state as it was, and any other event reaches
 * its handler and returns Outcome::Continue.
 */
#include "input/dispatch.h"

#include <gtest/gtest.h>

#include "input/end_request.h"
#include "input/key_bindings.h"

namespace {

using player::Outcome;
using player::PlayerState;
namespace command = player::command;

bool same(const PlayerState& a, const PlayerState& b) {
    // Compares every field the handlers touch, so any change made by an ending event shows up.
    return a.wait_counts == b.wait_counts && a.frame == b.frame && a.command == b.command &&
           a.running_backwards == b.running_backwards &&
           a.running_forwards_after_key == b.running_forwards_after_key &&
           a.scrub_mode == b.scrub_mode && a.last_scrub_y == b.last_scrub_y &&
           a.saved_command == b.saved_command &&
           a.saved_running_backwards == b.saved_running_backwards &&
           a.saved_running_forwards_after_key == b.saved_running_forwards_after_key;
}

PlayerState running() {
    PlayerState s;
    // A large wait count, frame 7 and the running command stand for a player in the middle of
    // playback.
    s.wait_counts = 1000000;
    s.frame = 7;
    s.command = command::kRunning;
    s.running_forwards_after_key = 1;
    return s;
}

TEST(EndRule, EndsOnEscDoubleClickAndCloseOnly) {
    const struct {
        const char* what;
        player::Event event;
        bool ends;
    } cases[] = {
        {"ESC", player::KeyChar{input::kEscape}, true},
        {"double-click", player::DoubleClick{}, true},
        {"close request", player::CloseRequest{}, true},
        {"+", player::KeyChar{u'+'}, false},
        {"a key that is bound to nothing", player::KeyChar{u'q'}, false},
        {"the character after ESC", player::KeyChar{28}, false},
        {"click", player::Click{}, false},
        {"pointer move", player::PointerMove{10.0f, 10.0f}, false},
    };
    // The code 28 sits next to Escape and must not end, and 'q', bound to nothing, must not
    // either.
    for (const auto& c : cases) {
        EXPECT_EQ(input::is_end_request(c.event), c.ends) << c.what;
        // The dispatch asks the same rule, and an ending event reaches no handler.
        PlayerState s = running();
        const Outcome outcome = input::dispatch(s, c.event);
        EXPECT_EQ(outcome == Outcome::End, c.ends) << c.what;
        if (c.ends) {
            // Compared with a new running() because s was passed by reference and would show any
            // change in place.
            EXPECT_TRUE(same(s, running())) << c.what << " changed the player";
        }
    }
}

TEST(Dispatch, HandsEachOtherEventToItsHandler) {
    // One state goes through all three dispatches in order: the click saves the command the '-'
    // key set just before.
    PlayerState s = running();
    EXPECT_EQ(input::dispatch(s, player::KeyChar{u'-'}), Outcome::Continue);
    EXPECT_EQ(s.command, command::kRunBackwards) << "the key handler";
    EXPECT_EQ(input::dispatch(s, player::PointerMove{10.0f, 3.0f}), Outcome::Continue);
    // 600 is the fixed value the pointer-move handler is expected to leave for this move.
    EXPECT_EQ(s.wait_counts, 600.0) << "the pointer-move handler";
    EXPECT_EQ(input::dispatch(s, player::Click{}), Outcome::Continue);
    EXPECT_EQ(s.scrub_mode, 1) << "the click handler";
    EXPECT_EQ(s.saved_command, command::kRunBackwards) << "the click saved the pending command";
}

}  // namespace
