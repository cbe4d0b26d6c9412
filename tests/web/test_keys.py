"""Keys typed into the page, main keyboard and keypad, from the start-up run, from runs a key
started and from a stopped cycle, read from what the canvas shows next."""

import unittest
from dataclasses import dataclass
from typing import Optional, Tuple

from selenium.webdriver.common.keys import Keys

from page_harness import FRAME_COUNT, START_UP_WAIT, PageTest, TimingMiss, with_retries

# A key typed later than this into a pass of the start-up pace may meet the next pass instead.
LATEST_IN_PASS = START_UP_WAIT - 0.03


@dataclass
class Step:
    """Keys typed together and what the canvas shows next, relative to the frame shown when they
    were typed: the first new frame `first` frames on (0: the picture does not change), then how
    the cycle goes on (`then`: +1 forwards, -1 backwards, 0 stopped)."""

    what: str
    keys: Tuple[str, ...]
    first: int
    then: int
    at_frame: Optional[int] = None  # typed while this frame shows (runs only)


@dataclass
class Keyboard:
    name: str
    plus: str
    minus: str
    slash: str
    star: str


MAIN = Keyboard("main keyboard", "+", "-", "/", "*")
KEYPAD = Keyboard("keypad", Keys.ADD, Keys.SUBTRACT, Keys.DIVIDE, Keys.MULTIPLY)


def wrap(frame):
    return frame % FRAME_COUNT


def every_command_from_every_motion(k):
    return [
        Step("+ from the start-up run", (k.plus,), +2, +1),
        Step("+ during a + run", (k.plus,), +2, +1),
        Step("/ during a + run stops on the frame reached", (k.slash,), 0, 0),
        Step("+ when stopped", (k.plus,), +2, +1),
        Step("* during a + run stops on the frame reached", (k.star,), 0, 0),
        Step("- when stopped", (k.minus,), -2, -1),
        Step("- during a - run", (k.minus,), -2, -1),
        Step("/ during a - run stops on the frame reached", (k.slash,), 0, 0),
        Step("- when stopped", (k.minus,), -2, -1),
        Step("* during a - run stops on the frame reached", (k.star,), 0, 0),
        Step("/ when stopped steps back", (k.slash,), -1, 0),
        Step("* when stopped steps forward", (k.star,), +1, 0),
        Step("space when stopped steps forward", (" ",), +1, 0),
        Step("a when stopped changes nothing", ("a",), 0, 0),
        Step("+ when stopped", (k.plus,), +2, +1),
        Step("space during a + run stops on the frame reached", (" ",), 0, 0),
        Step("- when stopped", (k.minus,), -2, -1),
        Step("space during a - run stops on the frame reached", (" ",), 0, 0),
        Step("+ then / typed together when stopped: the last counts", (k.plus, k.slash), -1, 0),
        Step("+ when stopped", (k.plus,), +2, +1),
        Step("- during a + run turns back", (k.minus,), -2, -1),
        Step("+ during a - run turns forward", (k.plus,), +2, +1),
        Step("a during a + run changes nothing", ("a",), +1, +1),
    ]


class KeysTest(PageTest):
    TIME_LIMIT = 150

    def type_mid_pass(self, page, keys, at_frame):
        """Types `keys` early in a pass of a run (one showing `at_frame` if given); returns the
        frame shown and the page time the first key arrived."""
        for _ in range(2 * FRAME_COUNT):
            seen = page.wait_for_changes(page.last_change().time, 1, 2.0)
            if not seen:
                raise AssertionError("the run stopped before the keys were typed")
            change = seen[0]
            if at_frame is None or change.frame == at_frame:
                break
        else:
            raise AssertionError(f"frame {at_frame} never showed")
        page.type(*keys)
        arrived = [event[1] / 1000.0 for event in page.inputs("keydown")]
        arrived = [t for t in arrived if t > change.time][0]
        between = page.changes(change.time)
        if arrived - change.not_before > LATEST_IN_PASS or any(c.time < arrived for c in between):
            raise TimingMiss(
                f"the keys arrived {1000 * (arrived - change.not_before):.0f} ms into the pass"
            )
        return change.frame, arrived

    def run_steps(self, steps):
        page = self.open()
        motion = +1  # the start-up run
        for step in steps:
            where = f"{step.what!r}: "
            if motion == 0:
                typed_at = page.settle(2.5 * START_UP_WAIT)
                page.type(*step.keys)
                arrived = [event[1] / 1000.0 for event in page.inputs("keydown")][-len(step.keys)]
            else:
                typed_at, arrived = self.type_mid_pass(page, step.keys, step.at_frame)
            where += f"typed at frame {typed_at}: "
            shown, shown_at = typed_at, arrived
            if step.first != 0:
                seen = page.wait_for_changes(arrived, 1, 2.0)
                expected = wrap(typed_at + step.first)
                if [c.frame for c in seen] != [expected]:
                    message = f"{where}expected frame {expected} next, saw {seen}"
                    self.assert_looked(seen, START_UP_WAIT, message)
                shown, shown_at = seen[0].frame, seen[0].time
            if step.then == 0:
                # At the start-up pace this is three passes and more.
                page.pause(3.5 * START_UP_WAIT)
                after = page.changes(shown_at)
                self.assertEqual(after, [], where + f"the picture did not stay at frame {shown}")
            else:
                seen = page.wait_for_changes(shown_at, 2, 2.0)
                expected = [wrap(shown + step.then), wrap(shown + 2 * step.then)]
                if [c.frame for c in seen] != expected:
                    message = f"{where}expected frames {expected} after {shown}, saw {seen}"
                    self.assert_looked(seen, START_UP_WAIT, message)
            motion = step.then

    def check(self, steps):
        with_retries(3, lambda attempt: self.run_steps(steps))


class KeysFromTheStartUpRun(KeysTest):
    def test_each_key_from_the_start_up_run(self):
        cases = [
            Step("+ runs forwards, two frames on", ("+",), +2, +1),
            Step("keypad + likewise", (Keys.ADD,), +2, +1),
            Step("- runs backwards, two frames back", ("-",), -2, -1),
            Step("keypad - likewise", (Keys.SUBTRACT,), -2, -1),
            Step("/ steps back one and stops", ("/",), -1, 0),
            Step("keypad / likewise", (Keys.DIVIDE,), -1, 0),
            Step("* steps forward one and stops", ("*",), +1, 0),
            Step("keypad * likewise", (Keys.MULTIPLY,), +1, 0),
            Step("space steps forward one and stops", (" ",), +1, 0),
            Step("a changes nothing", ("a",), +1, +1),
        ]
        for case in cases:
            with self.subTest(case.what):
                self.check([case])


class KeysFromEveryMotion(KeysTest):
    def test_main_keyboard(self):
        self.check(every_command_from_every_motion(MAIN))

    def test_keypad(self):
        self.check(every_command_from_every_motion(KEYPAD))

    def test_frame_index_wraps_around_both_ways(self):
        self.check(
            [
                Step("- at frame 1 goes back to 23", ("-",), -2, -1, at_frame=1),
                Step("/ stops the backward run", ("/",), 0, 0),
                Step("+ runs forwards", ("+",), +2, +1),
                Step("+ at frame 22 goes on to 0", ("+",), +2, +1, at_frame=22),
                Step("/ at frame 23 stops there", ("/",), 0, 0, at_frame=23),
                Step("* at 23 steps to 0", ("*",), +1, 0),
                Step("/ at 0 steps back to 23", ("/",), -1, 0),
                Step("+ at 23 shows 1", ("+",), +2, +1),
            ]
        )


if __name__ == "__main__":
    unittest.main()
