// Long random sequences of input and passes, fed to the input handlers and the stepping rules
// as the frame loop feeds them. After every event and every pass the state must be one a user
// could explain, and the frame shown must be the one the outcome table names for the state the
// pass began with. Each stream is seeded: a failure prints the seed, and
// ENGINE_CYCLE_FUZZ_SEED=<seed> replays it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/dispatch.h"
#include "input/key_bindings.h"
#include "input/mouse_handler.h"
#include "player/frame_delay.h"
#include "player/player.h"
#include "player/stepping_rules.h"

namespace {

using player::PlayerState;
namespace command = player::command;

int wrap(int frame) {
    return ((frame % 24) + 24) % 24;
}

// What the user sees on the next pass, from the motion the player is in and the command
// waiting in its command field, in the words of the outcome table rather than the rules.
struct Outcome {
    int frame;                                                   // the frame the pass shows
    int command, running_backwards, running_forwards_after_key;  // the motion after it
};

Outcome expected_pass(const PlayerState& s) {
    // A run that "+" or "-" started.
    const bool key_run = s.running_backwards == 1 || s.running_forwards_after_key == 1;
    switch (s.command) {
    case command::kStopped:  // the same frame again
        return {s.frame, command::kStopped, s.running_backwards, s.running_forwards_after_key};
    case command::kRunning:  // backwards after "-", forwards otherwise
        return {wrap(s.frame + (s.running_backwards == 1 ? -1 : +1)), command::kRunning,
                s.running_backwards, s.running_forwards_after_key};
    case command::kRunForwards:  // "+": two frames on, then forwards
        return {wrap(s.frame + 2), command::kRunning, 0, 1};
    case command::kRunBackwards:  // "-": two frames back, then backwards
        return {wrap(s.frame - 2), command::kRunning, 1, 0};
    case command::kStopOrStepBack:
        // "/" or a scrub move up: stop on the frame reached, else one back; stopped.
        return {key_run ? s.frame : wrap(s.frame - 1), command::kStopped, 0, 0};
    case command::kStopOrStepForward:
        // "*", space or a scrub move down or level: stop on the frame reached, else one on.
        return {key_run ? s.frame : wrap(s.frame + 1), command::kStopped, 0, 0};
    default:
        ADD_FAILURE() << "a pass began with command = " << s.command
                      << ", a value no handler writes";
        return {s.frame, s.command, s.running_backwards, s.running_forwards_after_key};
    }
}

std::string describe(const PlayerState& s) {
    std::ostringstream out;
    out << "{frame " << s.frame << ", command " << s.command << ", running_backwards "
        << s.running_backwards << ", running_forwards_after_key " << s.running_forwards_after_key
        << ", scrub_mode " << s.scrub_mode << ", wait_counts " << s.wait_counts << ", last_scrub_y "
        << s.last_scrub_y << ", saved " << s.saved_command << "/" << s.saved_running_backwards
        << "/" << s.saved_running_forwards_after_key << "}";
    return out.str();
}

bool same(const PlayerState& a, const PlayerState& b) {
    return a.wait_counts == b.wait_counts && a.frame == b.frame && a.command == b.command &&
           a.running_backwards == b.running_backwards &&
           a.running_forwards_after_key == b.running_forwards_after_key &&
           a.scrub_mode == b.scrub_mode &&
           (a.last_scrub_y == b.last_scrub_y ||
            (std::isnan(a.last_scrub_y) && std::isnan(b.last_scrub_y))) &&
           a.saved_command == b.saved_command &&
           a.saved_running_backwards == b.saved_running_backwards &&
           a.saved_running_forwards_after_key == b.saved_running_forwards_after_key;
}

class Fuzzer {
public:
    explicit Fuzzer(std::uint64_t seed) : random_(seed) {}

    // Runs `events` events in batches between passes; returns the number of passes made.
    long run(long events) {
        PlayerState s;
        s.command = command::kRunning;  // as start-up leaves it
        s.wait_counts = player::kStartUpCounts;
        long passes = 0;
        for (long done = 0; done < events;) {
            const int batch = pick(0, 6);
            for (int i = 0; i < batch && done < events; ++i, ++done) {
                one_event(s);
                if (::testing::Test::HasFailure()) {
                    return passes;
                }
            }
            one_pass(s);
            ++passes;
            if (::testing::Test::HasFailure()) {
                return passes;
            }
        }
        return passes;
    }

    long failures_thrown = 0;

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // A coordinate in picture units: mostly on the picture, also dragged far outside, negative,
    // fractional, tiny, signed zero. |x|, |y| <= 1e15 keeps X * 20 * Y finite in single precision.
    float coordinate(float span) {
        switch (pick(0, 7)) {
        case 0:
            return 0.0f;
        case 1:
            return -0.0f;
        case 2:
            return std::uniform_real_distribution<float>(-1e15f, 1e15f)(random_);
        case 3:
            return std::uniform_real_distribution<float>(-1e-30f, 1e-30f)(random_);
        case 4:
            return static_cast<float>(pick(-100000, 100000));
        default:
            return std::uniform_real_distribution<float>(-0.1f * span, 1.1f * span)(random_);
        }
    }

    char16_t character() {
        static constexpr std::array<char16_t, 6> kCommands{u'+', u'-', u'/', u'*', u' ', 27};
        if (chance(0.6)) {
            return kCommands[static_cast<std::size_t>(
                pick(0, static_cast<int>(kCommands.size()) - 1))];
        }
        return static_cast<char16_t>(pick(0, 0xFFFF));  // anything else, surrogates included
    }

    // The fields an event may change, by kind; everything else must stay as it was.
    static bool same_except(PlayerState a, PlayerState b, bool wait_counts, bool command,
                            bool last_scrub_y) {
        if (wait_counts) {
            a.wait_counts = b.wait_counts;
        }
        if (command) {
            a.command = b.command;
        }
        if (last_scrub_y) {
            a.last_scrub_y = b.last_scrub_y;
        }
        return same(a, b);
    }

    // The invariants each kind of event keeps, checked without knowing how a handler does it.
    void one_event(PlayerState& s) {
        const PlayerState before = s;
        const int kind = pick(0, 99);
        if (kind < 45) {
            key(s, before, character());
        } else if (kind < 85) {
            pointer_move(s, before, coordinate(512.0f), coordinate(384.0f));
        } else if (kind < 88) {
            refused_move(s, before);
        } else if (kind < 96) {
            click(s, before);
        } else {
            // A double-click or a close request: the end, and nothing changed on the way.
            const player::Event ending = kind < 98 ? player::Event{player::DoubleClick{}}
                                                   : player::Event{player::CloseRequest{}};
            EXPECT_EQ(input::dispatch(s, ending), player::Outcome::End);
            EXPECT_TRUE(same(s, before)) << "an end request changed the player";
        }
    }

    // ESC ends and changes nothing. Any other key changes at most the command, to one of the four
    // commands, and the same character always leaves the same command whatever state it meets.
    void key(PlayerState& s, const PlayerState& before, char16_t code) {
        const player::Outcome outcome = input::dispatch(s, player::KeyChar{code});
        if (code == input::kEscape) {
            EXPECT_EQ(outcome, player::Outcome::End) << "ESC";
            EXPECT_TRUE(same(s, before)) << "ESC changed the player";
            return;
        }
        EXPECT_EQ(outcome, player::Outcome::Continue) << "key " << static_cast<int>(code);
        EXPECT_TRUE(same_except(s, before, false, true, false))
            << "key " << static_cast<int>(code) << ": " << describe(before) << " -> "
            << describe(s);
        const auto known = command_left_by_.find(code);
        if (s.command != before.command) {
            EXPECT_TRUE(
                s.command == command::kStopOrStepBack || s.command == command::kRunBackwards ||
                s.command == command::kStopOrStepForward || s.command == command::kRunForwards)
                << "key " << static_cast<int>(code) << " left command = " << s.command;
            if (known != command_left_by_.end()) {
                EXPECT_EQ(s.command, known->second) << "key " << static_cast<int>(code);
            }
            command_left_by_[code] = s.command;
        } else if (known != command_left_by_.end()) {
            EXPECT_EQ(s.command, known->second)
                << "key " << static_cast<int>(code) << " left its command once, not now";
        }
    }

    // Scrub mode off: only the pace changes, to a single-precision value whose sign is that of
    // the position's quadrant. Scrub mode on: the short scrub wait, one step forward for a move
    // down or level and back for a move up, and the position kept for the next move.
    void pointer_move(PlayerState& s, const PlayerState& before, float x, float y) {
        EXPECT_EQ(input::dispatch(s, player::PointerMove{x, y}), player::Outcome::Continue);
        // Built only when a check fails.
        const auto what = [&] {
            return "move " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                   describe(before) + " -> " + describe(s);
        };
        if (before.scrub_mode == 0) {
            EXPECT_TRUE(same_except(s, before, true, false, false)) << what();
            EXPECT_EQ(s.wait_counts, static_cast<double>(static_cast<float>(s.wait_counts)))
                << what();
            if ((x > 0 && y < 0) || (x < 0 && y > 0)) {
                EXPECT_LE(s.wait_counts, 0.0) << what();
            } else {
                EXPECT_GE(s.wait_counts, 0.0) << what();
            }
            return;
        }
        EXPECT_TRUE(same_except(s, before, true, true, true)) << what();
        EXPECT_EQ(s.wait_counts, input::kScrubCounts) << what();
        EXPECT_EQ(s.command,
                  y >= before.last_scrub_y ? command::kStopOrStepForward : command::kStopOrStepBack)
            << what();
        EXPECT_EQ(s.last_scrub_y, y) << what();
    }

    // Positions whose pace is not a finite number end the program with a Failure and leave the
    // state as it was. In scrub mode the position does not set the pace.
    void refused_move(PlayerState& s, const PlayerState& before) {
        if (s.scrub_mode != 0) {
            return;
        }
        static constexpr float kHuge = std::numeric_limits<float>::max();
        const std::array<std::pair<float, float>, 5> bad{
            {{kHuge, 2.0f},
             {-kHuge, kHuge},
             {1e30f, 1e30f},
             {std::numeric_limits<float>::infinity(), 0.0f},
             {std::numeric_limits<float>::quiet_NaN(), 1.0f}}};
        const auto [x, y] =
            bad[static_cast<std::size_t>(pick(0, static_cast<int>(bad.size()) - 1))];
        EXPECT_THROW(input::dispatch(s, player::PointerMove{x, y}), common::Failure)
            << x << ", " << y;
        ++failures_thrown;
        EXPECT_TRUE(same(s, before)) << "a refused move changed the player";
    }

    // A click toggles scrub mode and nothing the user sees at once; the click that switches it
    // off brings back the motion (command, running_backwards, running_forwards_after_key) the
    // player was in when it was switched on.
    void click(PlayerState& s, const PlayerState& before) {
        EXPECT_EQ(input::dispatch(s, player::Click{}), player::Outcome::Continue);
        EXPECT_EQ(s.scrub_mode, 1 - before.scrub_mode) << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.frame, before.frame);
        EXPECT_EQ(s.wait_counts, before.wait_counts);
        if (s.scrub_mode == 1) {
            EXPECT_EQ(s.command, before.command);
            EXPECT_EQ(s.running_backwards, before.running_backwards);
            EXPECT_EQ(s.running_forwards_after_key, before.running_forwards_after_key);
            motion_when_scrub_began_ = {before.command, before.running_backwards,
                                        before.running_forwards_after_key};
        } else {
            EXPECT_EQ(
                (std::array<int, 3>{s.command, s.running_backwards, s.running_forwards_after_key}),
                motion_when_scrub_began_)
                << "the click that ends scrub mode: " << describe(before) << " -> " << describe(s);
        }
    }

    void one_pass(PlayerState& s) {
        const PlayerState before = s;
        const Outcome expected = expected_pass(before);
        player::apply_stepping_rules(s);
        ASSERT_GE(s.frame, 0) << describe(before) << " -> " << describe(s);
        ASSERT_LE(s.frame, 23) << describe(before) << " -> " << describe(s);
        EXPECT_TRUE(s.command == command::kStopped || s.command == command::kRunning)
            << describe(before) << " -> " << describe(s);
        EXPECT_FALSE(s.running_backwards == 1 && s.running_forwards_after_key == 1)
            << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.frame, expected.frame)
            << "the pass from " << describe(before) << " showed the wrong frame";
        EXPECT_EQ(s.command, expected.command) << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.running_backwards, expected.running_backwards)
            << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.running_forwards_after_key, expected.running_forwards_after_key)
            << describe(before) << " -> " << describe(s);
        // The rules touch nothing but the frame and the motion.
        PlayerState rest = s;
        rest.frame = before.frame;
        rest.command = before.command;
        rest.running_backwards = before.running_backwards;
        rest.running_forwards_after_key = before.running_forwards_after_key;
        EXPECT_TRUE(same(rest, before)) << describe(before) << " -> " << describe(s);
        // The wait that follows is a whole, non-negative number of counts.
        EXPECT_GE(player::count_for(s.wait_counts), 0);
    }

    std::mt19937_64 random_;
    std::map<char16_t, int> command_left_by_;
    // The motion each click that switches scrub mode on found.
    std::array<int, 3> motion_when_scrub_began_{0, 0, 0};
};

// The whole frame loop under random input: a window that hands out random events each round
// and checks every frame shown and every wait asked for, until it closes the program.
class RandomWindow final : public player::Window {
public:
    RandomWindow(std::uint64_t seed, long rounds) : random_(seed), rounds_left_(rounds) {}

    const player::Player* player = nullptr;
    long shown = 0;

    player::PictureRef holder_picture(int holder) override {
        EXPECT_TRUE(holder >= 1 && holder <= 24) << holder;
        return player::PictureRef{static_cast<std::uint32_t>(holder - 1)};
    }
    void show(player::PictureRef picture) override {
        ++shown;
        EXPECT_LT(picture.id, 24u);
        const PlayerState& s = player->state();
        EXPECT_EQ(static_cast<int>(picture.id), s.frame);
        if (shown > 1) {  // after the frame shown while loading
            EXPECT_TRUE(s.command == command::kStopped || s.command == command::kRunning)
                << describe(s);
            EXPECT_FALSE(s.running_backwards == 1 && s.running_forwards_after_key == 1)
                << describe(s);
            wait_due_ = player::count_for(s.wait_counts) > 0;
        }
    }
    void take_pending_events(std::vector<player::Event>& events) override {
        // Each pass waits once before its events exactly when its wait makes counts; loading
        // never waits.
        EXPECT_EQ(waits_since_events_, wait_due_ ? 1 : 0)
            << "wait_counts " << player->state().wait_counts;
        waits_since_events_ = 0;
        wait_due_ = false;
        if (--rounds_left_ <= 0) {
            events.emplace_back(player::CloseRequest{});
            return;
        }
        const int count = std::uniform_int_distribution<int>(0, 4)(random_);
        for (int i = 0; i < count; ++i) {
            switch (std::uniform_int_distribution<int>(0, 3)(random_)) {
            case 0: {
                static constexpr std::array<char16_t, 7> kKeys{u'+', u'-', u'/', u'*',
                                                               u' ', u'a', u'0'};
                events.emplace_back(player::KeyChar{
                    kKeys[std::uniform_int_distribution<std::size_t>(0, 6)(random_)]});
                break;
            }
            case 1:
            case 2: {
                // Anywhere a held button can take the pointer, however far: the waits get huge.
                std::uniform_real_distribution<float> coordinate(-1e15f, 1e15f);
                std::uniform_real_distribution<float> near(-50.0f, 600.0f);
                const bool far = std::bernoulli_distribution(0.2)(random_);
                events.emplace_back(player::PointerMove{far ? coordinate(random_) : near(random_),
                                                        far ? coordinate(random_) : near(random_)});
                break;
            }
            default:
                events.emplace_back(player::Click{});
            }
        }
    }
    // Lets a pass's wait pass; a step that makes no wait calls no wait at all.
    void wait(std::chrono::nanoseconds duration) {
        if (duration == std::chrono::nanoseconds::zero()) {
            return;
        }
        const std::int64_t counts = player::count_for(player->state().wait_counts);
        EXPECT_GT(counts, 0) << "a wait of no counts was asked for";
        EXPECT_EQ(duration, player::duration_of(counts))
            << "wait_counts " << player->state().wait_counts;
        EXPECT_GE(duration.count(), 0);
        ++waits_since_events_;
    }

private:
    std::mt19937_64 random_;
    long rounds_left_;
    int waits_since_events_ = 0;
    bool wait_due_ = false;
};

TEST(PlayerFuzz, TheFrameLoopShowsOnlyFramesAndWaitsItCanExplain) {
    const std::uint64_t seed = 77;
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomWindow window(seed, 300'000);
    player::Player player(window, input::dispatch);
    window.player = &player;
    player::run_to_end(player, [&](std::chrono::nanoseconds wait) {
        window.wait(wait);
        return true;
    });
    EXPECT_GT(window.shown, 299'000);
}

constexpr long kEventsPerStream = 1'000'000;

void run_stream(std::uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 "; replay with ENGINE_CYCLE_FUZZ_SEED=" + std::to_string(seed));
    Fuzzer fuzzer(seed);
    const long passes = fuzzer.run(kEventsPerStream);
    std::cout << "seed " << seed << ": " << kEventsPerStream << " events, " << passes << " passes, "
              << fuzzer.failures_thrown << " non-finite paces refused\n";
    EXPECT_GT(fuzzer.failures_thrown, 0);
}

// The same stream every run, so that a change in behaviour shows at once.
TEST(PlayerFuzz, FixedSeedStream) {
    run_stream(20240601);
}

// A new stream each run unless ENGINE_CYCLE_FUZZ_SEED names one to replay.
TEST(PlayerFuzz, FreshSeedStream) {
    const char* given = std::getenv("ENGINE_CYCLE_FUZZ_SEED");
    run_stream(given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}());
}

}  // namespace
