#include "input/dispatch.h"

#include <gtest/gtest.h>

#include "input/end_request.h"
#include "input/key_bindings.h"

namespace {

using player::Outcome;
using player::PlayerState;

bool same(const PlayerState& a, const PlayerState& b) {
    return a.k == b.k && a.l == b.l && a.n == b.n && a.m == b.m && a.mm == b.mm && a.nm == b.nm &&
           a.yyy == b.yyy && a.n1 == b.n1 && a.m1 == b.m1 && a.mm1 == b.mm1;
}

PlayerState running() {
    PlayerState s;
    s.k = 1000000;
    s.l = 7;
    s.n = 1;
    s.mm = 1;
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
    for (const auto& c : cases) {
        EXPECT_EQ(input::is_end_request(c.event), c.ends) << c.what;
        // The dispatch asks the same rule, and an ending event reaches no handler.
        PlayerState s = running();
        const Outcome outcome = input::dispatch(s, c.event);
        EXPECT_EQ(outcome == Outcome::End, c.ends) << c.what;
        if (c.ends) {
            EXPECT_TRUE(same(s, running())) << c.what << " changed the player";
        }
    }
}

TEST(Dispatch, HandsEachOtherEventToItsHandler) {
    PlayerState s = running();
    EXPECT_EQ(input::dispatch(s, player::KeyChar{u'-'}), Outcome::Continue);
    EXPECT_EQ(s.n, -1) << "the key handler";
    EXPECT_EQ(input::dispatch(s, player::PointerMove{10.0f, 3.0f}), Outcome::Continue);
    EXPECT_EQ(s.k, 600.0) << "the pointer-move handler";
    EXPECT_EQ(input::dispatch(s, player::Click{}), Outcome::Continue);
    EXPECT_EQ(s.nm, 1) << "the click handler";
    EXPECT_EQ(s.n1, -1) << "the click saved the pending command";
}

}  // namespace
