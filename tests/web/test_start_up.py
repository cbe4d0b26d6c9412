"""The page as it opens: every picture exact and in order, the caption, the controls, and the
single-file page opened from disk."""

import unittest

from page_harness import (
    BLANK,
    CAPTION,
    FRAME_COUNT,
    START_UP_WAIT,
    PageTest,
    page_file,
    page_url,
    references,
)


class StartUp(PageTest):
    def check_start_up_run(self, url, changes):
        """Opens `url` and checks that its canvas shows frame 0 first and then, in order, the next
        `changes` - 1 frames, each exactly its reference picture."""
        page = self.browser.open(url, capture=True)
        page.wait_for_changes(-1.0, changes + 1, changes * 0.5)
        shown = [(change, rgb) for change, rgb in page.captures() if change.frame != BLANK]
        frames = [change.frame for change, _ in shown]
        self.assertGreaterEqual(len(shown), changes, f"the canvas showed only {frames}")
        self.assertEqual(frames[0], 0, f"the first picture was not frame 0: {frames}")
        self.assert_run([c for c, _ in shown[:changes]], 1, START_UP_WAIT, "the start-up run")
        for change, rgb in shown[:changes]:
            mismatch = references().mismatch(change.frame, rgb)
            if mismatch:
                self.fail(f"the picture shown at {change}: {mismatch}")
        return page

    def test_shows_each_frame_exactly_in_order_from_frame_0(self):
        # Two more than a cycle: frame 0 again after 23, whether or not frame 0 came first alone.
        page = self.check_start_up_run(page_url(), FRAME_COUNT + 2)
        self.assertEqual(page.driver.execute_script("return document.readyState;"), "complete")

    def test_single_file_page_from_disk_shows_frame_0_then_runs(self):
        page = self.check_start_up_run(page_file("engine-cycle.html"), 4)
        title = page.driver.execute_script("return document.querySelector('title').textContent;")
        self.assertEqual(title, CAPTION)

    def test_caption_controls_and_focus(self):
        page = self.open()
        title = page.driver.execute_script("return document.querySelector('title').textContent;")
        self.assertEqual(title, CAPTION)
        controls = page.element("#controls")
        self.assertTrue(controls.is_displayed(), "the controls are not shown")
        text = controls.text.lower()
        for word in ("+", "-", "/", "*", "space", "esc", "click", "double"):
            self.assertIn(word, text, f"the controls do not name {word!r}: {controls.text!r}")
        # Keys reach the canvas without a click, which would switch scrub mode on.
        self.assertEqual(page.driver.execute_script("return document.activeElement.id;"), "picture")
        self.assertFalse(page.element("#start-again").is_displayed(), "Start again shows")
        failure = page.element("#failure")
        self.assertFalse(failure.is_displayed() and failure.text, f"failure: {failure.text!r}")


if __name__ == "__main__":
    unittest.main()
