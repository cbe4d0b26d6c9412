"""Both ways the cycle ends, ESC and a double-click on the picture: the last picture stays, the
page offers to start again, and starting again begins anew with the start-up run."""

import unittest

from selenium.webdriver.common.keys import Keys

from page_harness import (
    START_UP_WAIT,
    PageTest,
    TimingMiss,
    references,
    with_retries,
)

# An ending acts within 50 ms: a picture may still come that soon, none later.
ENDING_LATENCY = 0.05


class Ending(PageTest):
    TIME_LIMIT = 90
    # Each way to end, and a way to start again: the keyboard that ended the cycle finds the
    # button ready for it.
    CASES = [
        (
            "Escape, then Enter",
            lambda page: page.type(Keys.ESCAPE),
            lambda page: page.type(Keys.ENTER),
        ),
        (
            "double-click, then a click on Start again",
            lambda page: page.double_click_at(256, 192),
            lambda page: page.click_element("#start-again"),
        ),
    ]

    def check_ended(self, page, ended_at):
        page.pause(0.6)
        last = page.last_change()
        # The sampler saw the change at its next animation frame; it came after the one before.
        self.assertLessEqual(
            last.not_before, ended_at + ENDING_LATENCY, f"a picture came after the end: {last}"
        )
        self.assertEqual(page.stays(0.6), [], "the canvas changed after the end")
        self.assertGreaterEqual(last.frame, 0, f"the canvas lost its picture at the end: {last}")
        mismatch = references().mismatch(last.frame, page.canvas())
        if mismatch:
            self.fail(f"the canvas does not keep the last picture: {mismatch}")
        classes = page.element("#picture").get_attribute("class").split()
        self.assertIn("ended", classes)
        self.assertTrue(page.element("#start-again").is_displayed(), "no Start again")

    def check_start_again(self, page, start_again):
        clicked_at = page.now()
        start_again(page)
        seen = page.wait_for_changes(clicked_at, 6, 3.0)
        frames = [change.frame for change in seen]
        self.assertEqual(frames[:1], [0], f"starting again did not show frame 0 first: {frames}")
        self.assertTrue(seen[0].exact, "starting again showed frame 0 inexactly")
        self.assert_run(seen, 1, START_UP_WAIT, "starting again")
        self.assertNotIn("ended", page.element("#picture").get_attribute("class").split())
        self.assertFalse(page.element("#start-again").is_displayed(), "Start again still shows")
        # The start-up pace again, whatever the pointer set before the end.
        mean = (seen[-1].time - seen[1].time) / (len(seen) - 2)
        if abs(mean / START_UP_WAIT - 1) > 0.15:
            raise TimingMiss(f"after starting again a picture lasted {1000 * mean:.0f} ms")

    def test_each_ending_keeps_the_last_picture_and_starting_again_begins_anew(self):
        for name, end, start_again in self.CASES:
            with self.subTest(name):

                def attempt(_):
                    page = self.open()
                    # A pace of its own, which starting again must forget.
                    page.move_to(450, 330)
                    before = page.wait_for_changes(page.now(), 2, 3.0)[-1].time
                    end(page)
                    # The ending came with the last key or press the page received.
                    ended_at = max(
                        event[1] / 1000.0
                        for event in page.inputs()
                        if event[0] in ("keydown", "pointerdown") and event[1] / 1000.0 > before
                    )
                    self.check_ended(page, ended_at)
                    self.check_start_again(page, start_again)

                with_retries(3, attempt)


if __name__ == "__main__":
    unittest.main()
