"""How the canvas reaches the screen: crisp at device pixel ratios 1 and 2, and a page frozen in
the background and resumed goes on at its pace."""

import time
import unittest

import numpy as np

from page_harness import (
    HEIGHT,
    START_UP_WAIT,
    WIDTH,
    PageTest,
    TimingMiss,
    references,
    with_retries,
)


class Crisp(PageTest):
    def test_screen_shows_each_canvas_pixel_as_a_block_of_its_colour(self):
        page = self.open()
        ratio = page.driver.execute_script("return window.devicePixelRatio;")
        self.assertEqual(ratio, self.SCALE)
        size = page.driver.execute_script(
            "const c = document.getElementById('picture'); return [c.width, c.height];"
        )
        self.assertEqual(size, [WIDTH, HEIGHT], "the canvas is not 512 x 384 pixels")
        self.assertEqual(page.canvas_rect()[2:], [WIDTH, HEIGHT], "not 512 x 384 CSS pixels")
        page.type("*")
        frame = page.settle(2.5 * START_UP_WAIT)
        shot = page.screenshot_of_canvas()
        expected = references().canvases[frame]
        expected = expected.repeat(self.SCALE, axis=0).repeat(self.SCALE, axis=1)
        self.assertEqual(shot.shape, expected.shape, "the canvas's area on the screen")
        wrong = np.argwhere((shot != expected).any(axis=2))
        if len(wrong):
            y, x = (int(v) for v in wrong[0])
            # Something drawn over the canvas's edge (a focus ring, say) shows here.
            rim = 2 * self.SCALE
            on_rim = np.count_nonzero(
                (wrong[:, 0] < rim)
                | (wrong[:, 0] >= shot.shape[0] - rim)
                | (wrong[:, 1] < rim)
                | (wrong[:, 1] >= shot.shape[1] - rim)
            )
            self.fail(
                f"{len(wrong)} screen pixels differ from frame {frame} at scale {self.SCALE}, "
                f"{on_rim} of them within 2 canvas pixels of its edge; the first at ({x}, {y}): "
                f"{tuple(int(c) for c in shot[y, x])} instead of "
                f"{tuple(int(c) for c in expected[y, x])}"
            )


class CrispAtRatio2(Crisp):
    SCALE = 2


class FrozenAndResumed(PageTest):
    FROZEN = 2.0
    WATCHED = 1.5

    def test_goes_on_at_its_pace_with_no_catching_up(self):
        def attempt(_):
            page = self.open()
            page.wait_for_changes(page.now(), 3, 2.0)
            frozen_at = page.now()
            page.freeze()
            time.sleep(self.FROZEN)
            page.resume()
            resumed_at = page.now()
            page.pause(self.WATCHED)
            seen = page.changes(frozen_at)
            before = [c for c in page.changes() if c.time <= frozen_at][-1]
            self.assertGreater(resumed_at - frozen_at, self.FROZEN)
            # The pass under way when the page froze may end at once; every later one waits.
            self.assert_run([before] + seen, 1, START_UP_WAIT, "after resuming")
            intervals = [b.time - a.time for a, b in zip(seen, seen[1:])]
            # One animation frame's uncertainty on each side of an interval.
            shortest = START_UP_WAIT * 0.85 - 1 / 60
            if any(i < shortest for i in intervals):
                raise TimingMiss(
                    "pictures came in a burst after the page resumed: "
                    + ", ".join(f"{1000 * i:.0f}" for i in intervals)
                    + " ms apart"
                )
            expected = self.WATCHED / START_UP_WAIT
            if len(seen) < 0.7 * expected:
                raise TimingMiss(f"only {len(seen)} pictures in {self.WATCHED} s after resuming")

        with_retries(3, attempt)


if __name__ == "__main__":
    unittest.main()
