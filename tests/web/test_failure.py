"""A browser the page cannot run in: the page says so in one line, in the user's words."""

import time

from page_harness import PageTest, page_url


class Failure(PageTest):
    def test_a_browser_without_webassembly_is_told_in_one_line(self):
        driver = self.browser.driver
        added = driver.execute_cdp_cmd(
            "Page.addScriptToEvaluateOnNewDocument", {"source": "delete window.WebAssembly;"}
        )
        try:
            driver.get(page_url())
        finally:
            driver.execute_cdp_cmd(
                "Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]}
            )
        shown = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            shown = driver.execute_script(
                "const line = document.getElementById('failure');"
                "return line.hidden ? null : [line.textContent, line.getAttribute('role'),"
                " getComputedStyle(line).display];"
            )
            if shown:
                break
            time.sleep(0.1)
        self.assertIsNotNone(shown, "no failure line on the page")
        text, role, display = shown
        self.assertEqual(text, "The engine cycle cannot play: this browser has no WebAssembly")
        self.assertEqual(role, "alert")
        self.assertNotEqual(display, "none")
        start_again_shown = driver.execute_script(
            "return document.getElementById('start-again').hidden === false;"
        )
        self.assertFalse(start_again_shown, "nothing ran, so there is nothing to start again")
