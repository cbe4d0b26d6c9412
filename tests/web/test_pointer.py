"""The pointer over the picture: its position sets the pace, also dragged beyond the canvas
with a button held; a click switches scrub mode, in which each movement steps the cycle once."""

import unittest

from page_harness import (
    FRAME_COUNT,
    START_UP_WAIT,
    PageTest,
    TimingMiss,
    wait_at,
    with_retries,
)

# How far a mean interval between pictures may stray from the wait on a loaded 2-core machine.
TOLERANCE = 0.15
# Pictures measured at each pace: about a second's worth, and never fewer than three.
MEASURED_TIME = 1.0


class Pace(PageTest):
    TIME_LIMIT = 120

    def measure(self, page, wait, where):
        """The mean interval between the pictures that come at `wait`; a TimingMiss when it is
        off by more than the tolerance, a failure when the run does not go forwards."""
        # The pass under way when the pace changed still waits the old wait.
        page.wait_for_changes(page.now(), 1, 3.0)
        count = max(3, round(MEASURED_TIME / wait))
        mean, seen = page.mean_interval(count, count * wait * 2 + 2.0)
        self.assert_run(seen, 1, wait, where)
        if abs(mean / wait - 1) > TOLERANCE:
            raise TimingMiss(
                f"{where}: a picture lasted {1000 * mean:.1f} ms on average, "
                f"not the {1000 * wait:.1f} ms wait"
            )

    def test_pace_follows_the_pointer(self):
        # Canvas pixels and their waits: the centre (48.9 ms), lower right (120.2 ms) and the
        # inner bottom-right corner (195.7 ms, the slowest pace a pointer over the picture sets).
        positions = [(256, 192), (400, 300), (509, 383)]

        def attempt(_):
            page = self.open()
            self.measure(page, START_UP_WAIT, "at start-up")
            for x, y in positions:
                page.move_to(x, y)
                self.measure(page, wait_at(x, y), f"at ({x}, {y})")
            # Near the inner top-left there is next to no wait: pictures come as fast as the
            # page can draw them.
            page.move_to(3, 3)
            page.wait_for_changes(page.now(), 1, 3.0)
            quick = len(page.stays(1.0))
            self.assertGreater(quick, 20, f"at (3, 3) only {quick} pictures in a second")

        with_retries(3, attempt)

    def test_drag_beyond_the_canvas_keeps_setting_the_pace(self):
        # Pressed on the picture and dragged below and right of the canvas: the position beyond
        # the edge counts as it is, a wait over three times the slowest within the picture.
        def attempt(_):
            page = self.open()
            # As far as the viewport lets the pointer go, up to (900, 700).
            left, top, _, _ = page.canvas_rect()
            width, height = page.viewport()
            far = (min(900, int(width - left) - 1), min(700, int(height - top) - 1))
            wait = wait_at(*far)
            self.assertGreater(wait, 3 * wait_at(509, 383), f"the viewport ends near {far}")
            page.drag((256, 192), far, hold=4.5 * wait + 0.3)
            moved = [e[1] / 1000.0 for e in page.inputs("pointermove") if e[5] == 1][-1]
            released = page.inputs("pointerup")[-1][1] / 1000.0
            # The pass under way when the pointer arrived still waits the old wait.
            seen = page.changes(moved)[1:]
            seen = [change for change in seen if change.time <= released]
            self.assertGreaterEqual(len(seen), 3, f"too few pictures while held far: {seen}")
            self.assert_run(seen, 1, wait, f"dragged to {far}")
            mean = (seen[-1].time - seen[0].time) / (len(seen) - 1)
            if abs(mean / wait - 1) > TOLERANCE:
                raise TimingMiss(
                    f"dragged to {far}: a picture lasted {1000 * mean:.1f} ms on average, "
                    f"not the {1000 * wait:.1f} ms wait"
                )

        with_retries(3, attempt)


class Scrub(PageTest):
    def test_click_then_moves_step_the_cycle(self):
        page = self.open()
        page.type("*")
        page.settle(2.5 * START_UP_WAIT)
        page.click_at(256, 150)
        frame = page.settle(0.3)
        moves = [
            ("down", (256, 160), +1),
            ("down", (256, 175), +1),
            ("level", (270, 175), +1),
            ("up", (270, 165), -1),
            ("up", (270, 140), -1),
            ("down a pixel", (270, 141), +1),
        ]
        moves_before = len(page.inputs("pointermove"))
        for what, (x, y), step in moves:
            moved_at = page.now()
            page.move_to(x, y)
            seen = page.wait_for_changes(moved_at, 1, 2.0)
            expected = (frame + step) % FRAME_COUNT
            self.assertEqual([c.frame for c in seen], [expected], f"moved {what} from {frame}")
            frame = expected
            self.assertEqual(page.stays(0.2), [], f"moved {what}: the cycle did not stay")
        # Each move of the harness is one pointer event, so each step above answered one.
        self.assertEqual(len(page.inputs("pointermove")) - moves_before, len(moves))
        # A second click, where the pointer is, away from the first press, switches scrub mode
        # off: moves set the pace again and the stopped cycle stays stopped.
        page.click()
        moved_at = page.now()
        page.move_to(270, 200)
        page.pause(0.4)
        self.assertEqual(page.changes(moved_at), [], "a move after scrub mode stepped the cycle")


if __name__ == "__main__":
    unittest.main()
