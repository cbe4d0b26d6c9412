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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/dispatch.h"
#include "player/frame_delay.h"
#include "player/player.h"
#include "player/stepping_rules.h"

namespace {

using player::PlayerState;

int wrap(int frame) {
    return ((frame % 24) + 24) % 24;
}

// What the user sees on the next pass, from the motion the player is in and the command
// waiting in n, in the words of the outcome table rather than the rules.
struct Outcome {
    int frame;     // the frame the pass shows
    int n, m, mm;  // the motion after it
};

Outcome expected_pass(const PlayerState& s) {
    const bool key_run = s.m == 1 || s.mm == 1;  // a run that "+" or "-" started
    switch (s.n) {
    case 0:  // stopped: the same frame again
        return {s.l, 0, s.m, s.mm};
    case 1:  // running: backwards after "-", forwards otherwise
        return {wrap(s.l + (s.m == 1 ? -1 : +1)), 1, s.m, s.mm};
    case 3:  // "+": two frames on, then forwards
        return {wrap(s.l + 2), 1, 0, 1};
    case -1:  // "-": two frames back, then backwards
        return {wrap(s.l - 2), 1, 1, 0};
    case -2:  // "/" or a scrub move up: stop on the frame reached, else one back; stopped
        return {key_run ? s.l : wrap(s.l - 1), 0, 0, 0};
    case 2:  // "*", space or a scrub move down or level: stop on the frame reached, else one on
        return {key_run ? s.l : wrap(s.l + 1), 0, 0, 0};
    default:
        ADD_FAILURE() << "a pass began with n = " << s.n << ", a value no handler writes";
        return {s.l, s.n, s.m, s.mm};
    }
}

std::string describe(const PlayerState& s) {
    std::ostringstream out;
    out << "{l " << s.l << ", n " << s.n << ", m " << s.m << ", mm " << s.mm << ", nm " << s.nm
        << ", k " << s.k << ", yyy " << s.yyy << ", saved " << s.n1 << "/" << s.m1 << "/" << s.mm1
        << "}";
    return out.str();
}

bool same(const PlayerState& a, const PlayerState& b) {
    return a.k == b.k && a.l == b.l && a.n == b.n && a.m == b.m && a.mm == b.mm && a.nm == b.nm &&
           (a.yyy == b.yyy || (std::isnan(a.yyy) && std::isnan(b.yyy))) && a.n1 == b.n1 &&
           a.m1 == b.m1 && a.mm1 == b.mm1;
}

class Fuzzer {
public:
    explicit Fuzzer(std::uint64_t seed) : random_(seed) {}

    // Runs `events` events in batches between passes; returns the number of passes made.
    long run(long events) {
        PlayerState s;
        s.n = 1;  // as start-up leaves it
        s.k = player::kStartUpCounts;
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

    void one_event(PlayerState& s) {
        const PlayerState before = s;
        const int kind = pick(0, 99);
        if (kind < 45) {
            const char16_t code = character();
            const player::Outcome outcome = input::dispatch(s, player::KeyChar{code});
            int command = 0;
            bool bound = true;
            switch (code) {
            case u'-':
                command = -1;
                break;
            case u'+':
                command = 3;
                break;
            case u'/':
                command = -2;
                break;
            case u'*':
            case u' ':
                command = 2;
                break;
            default:
                bound = false;
            }
            if (code == 27) {
                EXPECT_EQ(outcome, player::Outcome::End) << "ESC";
                EXPECT_TRUE(same(s, before)) << "ESC changed the player";
            } else if (bound) {
                PlayerState expected = before;
                expected.n = command;
                EXPECT_EQ(outcome, player::Outcome::Continue);
                EXPECT_TRUE(same(s, expected)) << "key " << static_cast<int>(code) << ": "
                                               << describe(before) << " -> " << describe(s);
            } else {
                EXPECT_EQ(outcome, player::Outcome::Continue);
                EXPECT_TRUE(same(s, before))
                    << "key " << static_cast<int>(code) << " changed the player";
            }
        } else if (kind < 85) {
            const float x = coordinate(512.0f);
            const float y = coordinate(384.0f);
            EXPECT_EQ(input::dispatch(s, player::PointerMove{x, y}), player::Outcome::Continue);
            PlayerState expected = before;
            if (before.nm == 0) {
                // The pace: X * 20 * Y in single precision; nothing else changes.
                expected.k =
                    static_cast<double>(static_cast<float>(static_cast<double>(x) * 20.0 * y));
            } else {
                // Scrub mode: a short wait and one step, down or level forwards, up backwards.
                expected.k = 20000;
                expected.n = y >= before.yyy ? 2 : -2;
                expected.yyy = y;
            }
            EXPECT_TRUE(same(s, expected))
                << "move " << x << ", " << y << ": " << describe(before) << " -> " << describe(s)
                << ", expected " << describe(expected);
        } else if (kind < 88) {
            // Coordinates whose pace is not a finite number end the program with a Failure; the
            // state is left as it was. In scrub mode the position does not set the pace.
            static constexpr float kHuge = std::numeric_limits<float>::max();
            const std::array<std::pair<float, float>, 5> bad{
                {{kHuge, 2.0f},
                 {-kHuge, kHuge},
                 {1e30f, 1e30f},
                 {std::numeric_limits<float>::infinity(), 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f}}};
            const auto [x, y] =
                bad[static_cast<std::size_t>(pick(0, static_cast<int>(bad.size()) - 1))];
            if (s.nm == 0) {
                EXPECT_THROW(input::dispatch(s, player::PointerMove{x, y}), common::Failure)
                    << x << ", " << y;
                ++failures_thrown;
                EXPECT_TRUE(same(s, before)) << "a failed move changed the player";
            }
        } else if (kind < 96) {
            EXPECT_EQ(input::dispatch(s, player::Click{}), player::Outcome::Continue);
            PlayerState expected = before;
            expected.nm = 1 - before.nm;
            if (before.nm == 0) {  // on: the motion is put aside
                expected.n1 = before.n;
                expected.m1 = before.m;
                expected.mm1 = before.mm;
            } else {  // off: the motion put aside comes back
                expected.n = before.n1;
                expected.m = before.m1;
                expected.mm = before.mm1;
            }
            EXPECT_TRUE(same(s, expected))
                << "click: " << describe(before) << " -> " << describe(s);
        } else {
            const bool double_click = kind < 98;
            const player::Outcome outcome = double_click
                                                ? input::dispatch(s, player::DoubleClick{})
                                                : input::dispatch(s, player::CloseRequest{});
            EXPECT_EQ(outcome, player::Outcome::End);
            EXPECT_TRUE(same(s, before)) << "an end request changed the player";
        }
    }

    void one_pass(PlayerState& s) {
        const PlayerState before = s;
        const Outcome expected = expected_pass(before);
        player::apply_stepping_rules(s);
        ASSERT_GE(s.l, 0) << describe(before) << " -> " << describe(s);
        ASSERT_LE(s.l, 23) << describe(before) << " -> " << describe(s);
        EXPECT_TRUE(s.n == 0 || s.n == 1) << describe(before) << " -> " << describe(s);
        EXPECT_FALSE(s.m == 1 && s.mm == 1) << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.l, expected.frame)
            << "the pass from " << describe(before) << " showed the wrong frame";
        EXPECT_EQ(s.n, expected.n) << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.m, expected.m) << describe(before) << " -> " << describe(s);
        EXPECT_EQ(s.mm, expected.mm) << describe(before) << " -> " << describe(s);
        // The rules touch nothing but the frame and the motion.
        PlayerState rest = s;
        rest.l = before.l;
        rest.n = before.n;
        rest.m = before.m;
        rest.mm = before.mm;
        EXPECT_TRUE(same(rest, before)) << describe(before) << " -> " << describe(s);
        // The wait that follows is a whole, non-negative number of counts.
        EXPECT_GE(player::count_for(s.k), 0);
    }

    std::mt19937_64 random_;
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
        EXPECT_EQ(static_cast<int>(picture.id), s.l);
        if (shown > 1) {  // after the frame shown while loading
            EXPECT_TRUE(s.n == 0 || s.n == 1) << describe(s);
            EXPECT_FALSE(s.m == 1 && s.mm == 1) << describe(s);
        }
    }
    void take_pending_events(std::vector<player::Event>& events) override {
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
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override {
        const std::int64_t counts = player::count_for(player->state().k);
        EXPECT_GT(counts, 0) << "a wait of no counts was asked for";
        EXPECT_EQ(duration, player::duration_of(counts)) << "k " << player->state().k;
        EXPECT_GE(duration.count(), 0);
        return player::WaitOutcome::Elapsed;
    }

private:
    std::mt19937_64 random_;
    long rounds_left_;
};

TEST(PlayerFuzz, TheFrameLoopShowsOnlyFramesAndWaitsItCanExplain) {
    const std::uint64_t seed = 77;
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomWindow window(seed, 300'000);
    player::Player player(window, input::dispatch);
    window.player = &player;
    player.on_activate();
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
