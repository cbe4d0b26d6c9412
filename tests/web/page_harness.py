"""Drives the engine-cycle web page in headless Chromium and reads what its canvas shows.

tests/web/run sets these variables before the tests start:
  ENGINE_CYCLE_WEB_URL         the page's folder, served over HTTP (ends with "/")
  ENGINE_CYCLE_WEB_DIR         the same folder on disk, for the single-file page over file://
  ENGINE_CYCLE_WEB_REFERENCES  the expected canvases: 24 pictures of 512 x 384 RGB pixels
  ENGINE_CYCLE_WEB_SCRATCH     a folder of the run's own, for the browsers' profiles
"""

import atexit
import base64
import json
import math
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest
import zlib

import numpy as np
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.remote.remote_connection import RemoteConnection

WIDTH = 512
HEIGHT = 384
FRAME_COUNT = 24
CAPTION = "Torvelund Quessamor      USE: + - / * mouse       ESC to Quit"
# The cycle's pace before the pointer first moves over the picture.
START_UP_WAIT = 0.1

# What the sampler records for a canvas that shows no picture yet, and one it cannot name.
BLANK = -2
UNKNOWN = -1


def page_url(name="index.html"):
    return os.environ["ENGINE_CYCLE_WEB_URL"] + name


def page_file(name):
    return "file://" + os.path.join(os.path.abspath(os.environ["ENGINE_CYCLE_WEB_DIR"]), name)


def wait_at(x, y):
    """The wait per picture, in seconds, with the pointer at canvas pixel (x, y).

    X * 20 * Y counts of 100 ns in the picture's own scale (512 across the inner 508 pixels, 384
    down the 764 pixels of the inner area's full height), a count begun being a whole one.
    """
    scale_x = np.float32((x - 2) * 512 / 508)
    scale_y = np.float32((y - 2) * 384 / 764)
    counts = float(np.float32(float(scale_x) * 20.0 * float(scale_y)))
    return (np.floor(counts) + 1) * 100e-9


def frame_step(before, after):
    """How far the cycle moved from frame `before` to `after`: -11..12, wrapping around."""
    return (after - before + 11) % FRAME_COUNT - 11


class References:
    """The expected canvas of each frame, and a handful of pixels that tell the frames apart."""

    PROBE_COUNT = 8

    def __init__(self, path):
        data = np.fromfile(path, dtype=np.uint8)
        if data.size != FRAME_COUNT * HEIGHT * WIDTH * 3:
            raise ValueError(f"{path} holds {data.size} bytes, not 24 canvases of 512 x 384 RGB")
        self.canvases = data.reshape(FRAME_COUNT, HEIGHT, WIDTH, 3)
        self.probes, self.separation = self._choose_probes()
        # Colours a little off still name their frame, so that timing tests read a page whose
        # pictures are not exact; the picture tests check exactness on their own.
        self.tolerance = min(16, self.separation // 3)

    def _choose_probes(self):
        """Greedily picks inner pixels so that every two frames differ widely in one of them."""
        ys = np.arange(4, HEIGHT - 2, 3)
        xs = np.arange(4, WIDTH - 4, 3)
        grid = self.canvases[:, ys][:, :, xs].astype(np.int16).reshape(FRAME_COUNT, -1, 3)
        pairs = [(a, b) for a in range(FRAME_COUNT) for b in range(a + 1, FRAME_COUNT)]
        spread = np.stack([np.abs(grid[a] - grid[b]).max(axis=1) for a, b in pairs])
        best = np.zeros(len(pairs), dtype=np.int16)
        chosen = []
        for _ in range(self.PROBE_COUNT):
            with_each = np.maximum(best[:, None], spread)
            score = with_each.min(axis=0).astype(np.int64) * 1_000_000 + with_each.sum(axis=0)
            pick = int(np.argmax(score))
            chosen.append(pick)
            best = with_each[:, pick]
        probes = [(int(xs[i % len(xs)]), int(ys[i // len(xs)])) for i in chosen]
        return probes, int(best.min())

    def probe_colours(self):
        return [
            [int(c) for x, y in self.probes for c in self.canvases[f, y, x]]
            for f in range(FRAME_COUNT)
        ]

    def mismatch(self, frame, rgb):
        """'' when `rgb` (384 x 512 x 3) is exactly frame `frame`'s canvas, else what differs."""
        expected = self.canvases[frame]
        if rgb.shape != expected.shape:
            return f"the canvas is {rgb.shape[1]} x {rgb.shape[0]}, not 512 x 384"
        wrong = np.argwhere((rgb != expected).any(axis=2))
        if len(wrong) == 0:
            return ""
        y, x = (int(v) for v in wrong[0])
        return (
            f"{len(wrong)} pixels differ from frame {frame}, the first at canvas ({x}, {y}): "
            f"{tuple(int(c) for c in rgb[y, x])} instead of {tuple(int(c) for c in expected[y, x])}"
        )


_references = None


def references():
    global _references
    if _references is None:
        _references = References(os.environ["ENGINE_CYCLE_WEB_REFERENCES"])
    return _references


# Installed in every document before the page's own scripts: at each animation frame it copies
# the canvas onto a canvas of its own (never touching the page's context), names the frame the
# probe pixels show, and records each change with its time. It records the input events the page
# receives, too, and can keep a copy of the whole canvas at each change.
SAMPLER = r"""
(() => {
  const probes = %(probes)s, colours = %(colours)s, tolerance = %(tolerance)d;
  const sampler = window.__cycleSampler = {
    changes: [], inputs: [], captures: [], capturing: false, ticks: 0, lastTick: 0, waiters: [],
  };
  let copy = null, copyContext = null, lastKey = null;
  const record = (event) => sampler.inputs.push([event.type, performance.now(), event.key || '',
                                                 event.clientX, event.clientY, event.buttons]);
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'pointermove', 'dblclick'])
    window.addEventListener(type, record, true);
  function name(pixels) {
    if (probes.every((_, i) => pixels[4 * i + 3] === 0)) return [%(blank)d, false];
    let best = %(unknown)d, bestDistance = 256;
    colours.forEach((expected, frame) => {
      let distance = 0;
      probes.forEach((_, i) => {
        for (let c = 0; c < 3; c++)
          distance = Math.max(distance, Math.abs(pixels[4 * i + c] - expected[3 * i + c]));
        if (pixels[4 * i + 3] !== 255) distance = 256;
      });
      if (distance < bestDistance) { best = frame; bestDistance = distance; }
    });
    return bestDistance <= tolerance ? [best, bestDistance === 0] : [%(unknown)d, false];
  }
  function tick() {
    requestAnimationFrame(tick);
    const now = performance.now(), previousTick = sampler.lastTick;
    sampler.ticks++;
    sampler.lastTick = now;
    const canvas = document.getElementById('picture');
    if (!canvas) return;
    if (!copy) {
      copy = document.createElement('canvas');
      copy.width = %(width)d;
      copy.height = %(height)d;
      copyContext = copy.getContext('2d', {willReadFrequently: true});
    }
    copyContext.clearRect(0, 0, %(width)d, %(height)d);
    if (canvas.width > 0 && canvas.height > 0) copyContext.drawImage(canvas, 0, 0);
    const pixels = new Uint8Array(4 * probes.length);
    probes.forEach(([x, y], i) => pixels.set(copyContext.getImageData(x, y, 1, 1).data, 4 * i));
    const key = pixels.join(',');
    if (key === lastKey) return;
    lastKey = key;
    const [frame, exact] = name(pixels);
    const change = [now, frame, exact, previousTick];
    sampler.changes.push(change);
    if (sampler.capturing)
      sampler.captures.push([change, copyContext.getImageData(0, 0, %(width)d, %(height)d).data]);
    sampler.waiters = sampler.waiters.filter((waiter) => !waiter());
  }
  requestAnimationFrame(tick);
})();
"""

# Asynchronous script: resolves with the changes recorded after arguments[0] once there are
# arguments[1] of them, or with those there are after arguments[2] ms.
WAIT_FOR_CHANGES = r"""
const [after, count, limit, done] = arguments;
const sampler = window.__cycleSampler;
const since = () => sampler.changes.filter(([t]) => t > after);
let finished = false;
const finish = () => { finished = true; done(since()); };
// Run by the sampler after each change; true once it is done with.
const waiter = () => {
  if (!finished && since().length >= count) finish();
  return finished;
};
if (!waiter()) {
  sampler.waiters.push(waiter);
  setTimeout(() => { if (!finished) finish(); }, limit);
}
"""

# Asynchronous script: waits arguments[0] ms of page time and answers how many animation
# frames the sampler saw meanwhile.
PAUSE = r"""
const [duration, done] = arguments;
const sampler = window.__cycleSampler, ticks = sampler.ticks;
setTimeout(() => done(sampler.ticks - ticks), duration);
"""

# Bytes as base64, in slices that String.fromCharCode takes.
TO_BASE64 = r"""
function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 32768)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(text);
}
"""


class Change:
    """One change of the canvas that the sampler saw, at page time `time` in seconds: the frame
    shown (or BLANK, UNKNOWN), whether exactly, and the sampler's look before, when the canvas
    did not show it yet (the change came between the two)."""

    def __init__(self, record):
        self.time = record[0] / 1000.0
        self.frame = int(record[1])
        self.exact = bool(record[2])
        self.not_before = record[3] / 1000.0 if len(record) > 3 else self.time

    def __repr__(self):
        name = {BLANK: "blank", UNKNOWN: "unknown"}.get(self.frame, str(self.frame))
        return f"{name}{'' if self.exact or self.frame < 0 else '~'}@{self.time:.3f}"


def _rgba_to_rgb(data, height=HEIGHT, width=WIDTH):
    rgba = np.frombuffer(data, dtype=np.uint8).reshape(height, width, 4)
    return rgba[:, :, :3].copy(), rgba[:, :, 3]


def decode_png(png):
    """RGB pixels (rows x columns x 3) of an 8-bit RGB or RGBA PNG, unfiltered with numpy."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, [], None
    while at < len(png):
        length = int.from_bytes(png[at : at + 4], "big")
        kind = png[at + 4 : at + 8]
        body = png[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width = int.from_bytes(header[0:4], "big")
    height = int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = np.frombuffer(zlib.decompress(b"".join(idat)), dtype=np.uint8).reshape(height, stride + 1)
    out = np.zeros((height, stride), dtype=np.uint8)
    previous = np.zeros(stride, dtype=np.uint8)
    for row in range(height):
        kind, line = raw[row, 0], raw[row, 1:]
        if kind == 0:
            current = line.copy()
        elif kind == 1:
            current = _undo_sub(line, channels)
        elif kind == 2:
            current = line + previous
        else:
            current = _undo_sequential(kind, line, previous, channels)
        out[row] = current
        previous = current
    return out.reshape(height, width, channels)[:, :, :3]


def _undo_sub(line, channels):
    # Each byte adds the one a pixel before it: a running sum per channel, modulo 256.
    per_channel = line.reshape(-1, channels).astype(np.uint64)
    return (np.cumsum(per_channel, axis=0) % 256).astype(np.uint8).reshape(-1)


def _undo_sequential(kind, line, previous, channels):
    # Average and Paeth depend on the byte just restored, so they go byte by byte.
    current = bytearray(len(line))
    up = previous.tobytes()
    data = line.tobytes()
    for i in range(len(data)):
        left = current[i - channels] if i >= channels else 0
        above = up[i]
        if kind == 3:
            value = data[i] + ((left + above) >> 1)
        else:
            corner = up[i - channels] if i >= channels else 0
            guess = left + above - corner
            pa, pb, pc = abs(guess - left), abs(guess - above), abs(guess - corner)
            predictor = left if pa <= pb and pa <= pc else above if pb <= pc else corner
            value = data[i] + predictor
        current[i] = value & 0xFF
    return np.frombuffer(bytes(current), dtype=np.uint8)


# No call to chromedriver waits forever, even for a page that hangs: above the script and page
# load timeouts, which come first when the browser answers at all.
RemoteConnection.set_timeout(60)

_browsers = []


def _close_all_browsers():
    for browser in list(_browsers):
        browser.close()


atexit.register(_close_all_browsers)


def _end_on_terminate(signum, frame):
    # Ends the process at once: unittest would take SystemExit for one more failed test.
    _close_all_browsers()
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(128 + signum)


signal.signal(signal.SIGTERM, _end_on_terminate)


class Browser:
    """A headless Chromium driven through chromedriver, with the sampler in every document."""

    def __init__(self, scale=1):
        # In the run's own folder, which tests/web/run clears of processes that name it.
        self.profile = tempfile.mkdtemp(
            prefix="chromium-", dir=os.environ.get("ENGINE_CYCLE_WEB_SCRATCH")
        )
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in (
            "--headless=new",
            "--no-sandbox",
            f"--user-data-dir={self.profile}",
            "--window-size=1280,1200",
            f"--force-device-scale-factor={scale}",
            # Timers keep their pace while the page is hidden, as on a desktop in front.
            "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--no-first-run",
            "--no-default-browser-check",
        ):
            options.add_argument(argument)
        # Chromium keeps its crash reports under $HOME: in the profile, with the rest.
        environment = {**os.environ, "HOME": self.profile, "XDG_CONFIG_HOME": self.profile}
        self.service = Service(
            executable_path="/usr/bin/chromedriver", log_path=os.devnull, env=environment
        )
        self.driver = None
        _browsers.append(self)
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
            self.driver.set_script_timeout(30)
            self.driver.set_page_load_timeout(30)
            refs = references()
            script = SAMPLER % {
                "probes": json.dumps(refs.probes),
                "colours": json.dumps(refs.probe_colours()),
                "tolerance": refs.tolerance,
                "blank": BLANK,
                "unknown": UNKNOWN,
                "width": WIDTH,
                "height": HEIGHT,
            }
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        except BaseException:
            self.close()
            raise

    def close(self):
        if self not in _browsers:
            return
        _browsers.remove(self)
        try:
            if self.driver is not None:
                with TimeLimit(10, "ending Chromium"):
                    self.driver.quit()
        except Exception:
            pass
        # Whatever outlived the driver ends by its process id: chromedriver, and the Chromium
        # processes that name this browser's own profile folder.
        process = getattr(self.service, "process", None)
        pids = [process.pid] if process is not None and process.poll() is None else []
        pids += _processes_naming(self.profile)
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url, timeout=15, capture=False):
        """Loads `url` and waits until the start-up run shows its first picture; returns the
        Page. With `capture`, the sampler keeps the whole canvas at each change from the first."""
        if capture:
            added = self.driver.execute_cdp_cmd(
                "Page.addScriptToEvaluateOnNewDocument",
                {"source": "window.__cycleSampler.capturing = true;"},
            )
        try:
            self.driver.get(url)
        finally:
            if capture:
                self.driver.execute_cdp_cmd(
                    "Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]}
                )
        page = Page(self)
        # Input while the first picture shows may meet the start-up, which sets the start-up
        # run over whatever it did; the second picture comes from the run.
        pictures = page.wait_for_changes(-1.0, 2, timeout, lambda c: c.frame != BLANK)
        if len(pictures) < 2:
            raise AssertionError(f"{url}: the canvas showed only {pictures} in {timeout} s")
        return page


def _processes_naming(text):
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if text.encode() in f.read():
                    pids.append(int(entry))
        except OSError:
            pass
    return pids


class Page:
    """The page open in a Browser: its canvas through the sampler, and real input into it.

    Canvas positions are canvas pixels from its top-left, which are CSS pixels as the canvas is
    512 x 384 CSS pixels. Times are the page's performance.now() in seconds.
    """

    def __init__(self, browser):
        self.browser = browser
        self.driver = browser.driver

    # What the canvas showed.

    def changes(self, after=-1.0):
        records = self.driver.execute_script("return window.__cycleSampler.changes;")
        return [c for c in map(Change, records) if c.time > after + 1e-6]

    def last_change(self):
        return self.changes()[-1]

    def now(self):
        return self.driver.execute_script("return performance.now();") / 1000.0

    def wait_for_changes(self, after, count, timeout, keep=lambda change: True):
        """The first `count` changes after page time `after` that `keep` accepts, or fewer when
        `timeout` seconds pass first."""
        deadline = time.monotonic() + timeout
        kept = []
        while True:
            remaining = deadline - time.monotonic()
            records = self.driver.execute_async_script(
                # A change at `after` itself, read back from seconds, is not after it.
                WAIT_FOR_CHANGES,
                after * 1000.0 + 0.001,
                count - len(kept),
                max(0, remaining) * 1000.0,
            )
            for change in map(Change, records):
                after = change.time
                if keep(change):
                    kept.append(change)
            if len(kept) >= count or time.monotonic() >= deadline:
                return kept[:count]

    def pause(self, duration):
        """Lets `duration` seconds pass; fails when the sampler stopped looking meanwhile."""
        ticks = self.driver.execute_async_script(PAUSE, duration * 1000.0)
        # Animation frames come 60 times a second; a loaded machine may drop many of them.
        if ticks < max(1, int(duration * 10)):
            raise AssertionError(f"the page drew only {ticks} animation frames in {duration} s")

    def stays(self, duration):
        """The changes seen during the next `duration` seconds (none when the canvas stays)."""
        start = self.now()
        self.pause(duration)
        return self.changes(start)

    def settle(self, quiet, timeout=5.0):
        """Waits until the canvas has not changed for `quiet` seconds; returns the frame shown."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            last = self.last_change()
            wait = quiet - (self.now() - last.time)
            if wait <= 0:
                return last.frame
            self.pause(max(wait, 0.05))
        raise AssertionError(f"the canvas kept changing for {timeout} s: {self.changes()[-8:]}")

    def mean_interval(self, count, timeout):
        """Waits for `count` + 1 changes; returns the mean time between them and the changes."""
        seen = self.wait_for_changes(self.now(), count + 1, timeout)
        if len(seen) < count + 1:
            raise AssertionError(f"only {len(seen)} changes in {timeout} s: {seen}")
        return (seen[-1].time - seen[0].time) / count, seen

    def canvas(self):
        """The canvas's RGB pixels now (384 x 512 x 3), read from a copy of it."""
        encoded = self.driver.execute_script(
            TO_BASE64
            + "const copy = document.createElement('canvas');"
            f"copy.width = {WIDTH}; copy.height = {HEIGHT};"
            "const context = copy.getContext('2d');"
            "context.drawImage(document.getElementById('picture'), 0, 0);"
            f"return toBase64(context.getImageData(0, 0, {WIDTH}, {HEIGHT}).data);"
        )
        rgb, alpha = _rgba_to_rgb(base64.b64decode(encoded))
        if (alpha != 255).any():
            raise AssertionError(f"{int((alpha != 255).sum())} canvas pixels are not opaque")
        return rgb

    def captures(self):
        """(Change, RGB pixels) for each change seen since capturing began."""
        count = self.driver.execute_script(
            "const s = window.__cycleSampler; s.capturing = false; return s.captures.length;"
        )
        taken = []
        for index in range(count):
            record, encoded = self.driver.execute_script(
                TO_BASE64 + "const [change, pixels] = window.__cycleSampler.captures[arguments[0]];"
                "return [change, toBase64(pixels)];",
                index,
            )
            rgb, _ = _rgba_to_rgb(base64.b64decode(encoded))
            taken.append((Change(record), rgb))
        self.driver.execute_script("window.__cycleSampler.captures = [];")
        return taken

    def inputs(self, kind=None):
        """The input events the page received: (type, time, key, x, y, buttons)."""
        records = self.driver.execute_script("return window.__cycleSampler.inputs;")
        return [r for r in records if kind is None or r[0] == kind]

    # The page around the canvas.

    def element(self, css):
        found = self.driver.find_elements(By.CSS_SELECTOR, css)
        if not found:
            raise AssertionError(f"the page has no {css}")
        return found[0]

    def viewport(self):
        return self.driver.execute_script("return [window.innerWidth, window.innerHeight];")

    def canvas_rect(self):
        return self.driver.execute_script(
            "const r = document.getElementById('picture').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];"
        )

    # Real input, through WebDriver's actions.

    def _viewport(self, x, y):
        # Whole viewport pixels that fall within canvas pixel (x, y), wherever the canvas lies.
        left, top, _, _ = self.canvas_rect()
        return math.ceil(left + x), math.ceil(top + y)

    def _actions(self):
        # Moves of no duration: one pointer event per move, none in between.
        return ActionBuilder(self.driver, duration=0)

    def move_to(self, x, y):
        actions = self._actions()
        actions.pointer_action.move_to_location(*self._viewport(x, y))
        actions.perform()

    def drag(self, start, end, hold):
        """Presses at `start`, moves to `end` (which may lie beyond the canvas), holds the button
        there for `hold` seconds and releases it, all in one gesture: Chromium drops a pointer
        capture between two separately performed actions."""
        actions = self._actions()
        actions.pointer_action.move_to_location(*self._viewport(*start))
        actions.pointer_action.pointer_down()
        actions.pointer_action.move_to_location(*self._viewport(*end))
        actions.pointer_action.pause(hold)
        actions.pointer_action.pointer_up()
        actions.perform()

    def click_at(self, x, y):
        actions = self._actions()
        actions.pointer_action.move_to_location(*self._viewport(x, y))
        actions.pointer_action.click()
        actions.perform()

    def click(self):
        """A click where the pointer is, with no move before it."""
        actions = self._actions()
        actions.pointer_action.click()
        actions.perform()

    def double_click_at(self, x, y):
        actions = self._actions()
        actions.pointer_action.move_to_location(*self._viewport(x, y))
        actions.pointer_action.double_click()
        actions.perform()

    def click_element(self, css):
        ActionChains(self.driver, duration=0).click(self.element(css)).perform()

    def type(self, *keys):
        """Presses and releases each key in turn, into the element that has the focus."""
        ActionChains(self.driver, duration=0).send_keys(*keys).perform()

    # The page's life.

    def freeze(self):
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})

    def resume(self):
        """Brings the page back to the front and thaws it, as when its tab is chosen again."""
        # Freezing hid the page; restoring the minimised window shows it again, which thaws it
        # too, so that its timers and animation frames start again together.
        window = self.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]
        for state in ("minimized", "normal"):
            self.driver.execute_cdp_cmd(
                "Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": state}}
            )
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        if self.driver.execute_script("return document.visibilityState;") != "visible":
            raise AssertionError("the page stays hidden after it was resumed")

    def screenshot_of_canvas(self):
        """The canvas's area of the screen as Chromium composites it, in device pixels (RGB)."""
        left, top, width, height = self.canvas_rect()
        clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
        # Encoded for speed, the PNG uses only the filters that numpy undoes at once.
        shot = self.driver.execute_cdp_cmd(
            "Page.captureScreenshot", {"format": "png", "clip": clip, "optimizeForSpeed": True}
        )
        return decode_png(base64.b64decode(shot["data"]))


class TimingMiss(AssertionError):
    """A timing the test needs did not happen, or a pace missed its tolerance: worth another try
    on a loaded machine."""


def with_retries(attempts, check):
    """Runs check(attempt) until it passes, at most `attempts` times; only a TimingMiss is
    retried, and the last one fails with what each attempt met."""
    misses = []
    for attempt in range(attempts):
        try:
            return check(attempt)
        except TimingMiss as miss:
            misses.append(f"attempt {attempt + 1}: {miss}")
            print(f"\n  timing missed, {misses[-1]}", file=sys.stderr, flush=True)
    raise TimingMiss("\n".join(misses))


class TimeLimitExceeded(Exception):
    """Not a TimeoutError: the HTTP client under WebDriver takes those for a slow socket and
    tries again."""


class TimeLimit:
    """Raises TimeLimitExceeded in the main thread when `seconds` pass before it is cancelled."""

    def __init__(self, seconds, what):
        self.seconds = seconds
        self.what = what

    def __enter__(self):
        def expire(signum, frame):
            raise TimeLimitExceeded(f"{self.what} took longer than {self.seconds} s")

        self.previous = signal.signal(signal.SIGALRM, expire)
        signal.setitimer(signal.ITIMER_REAL, self.seconds)
        return self

    def __exit__(self, *exc):
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, self.previous)
        return False


class PageTest(unittest.TestCase):
    """A test on the page in a Chromium of its class; each test has a time limit."""

    SCALE = 1
    TIME_LIMIT = 60

    @classmethod
    def setUpClass(cls):
        with TimeLimit(60, "starting Chromium"):
            cls.browser = Browser(cls.SCALE)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def run(self, result=None):
        with TimeLimit(self.TIME_LIMIT, self.id()):
            return super().run(result)

    def open(self, url=None):
        return self.browser.open(url or page_url())

    def assert_run(self, changes, step, wait, where):
        """Fails unless each change moved the cycle `step` frames on. A skip right after the
        sampler saw no animation frame for a whole `wait` may be a picture it missed (a stall
        of the loaded machine): a TimingMiss instead."""
        for before, after in zip(changes, changes[1:]):
            if frame_step(before.frame, after.frame) == step:
                continue
            message = f"{where}: not {step:+d} frame at a time: {changes}"
            unseen = after.time - after.not_before
            if unseen >= wait:
                raise TimingMiss(f"{message} (no animation frame for {1000 * unseen:.0f} ms)")
            self.fail(message)

    def assert_looked(self, changes, wait, message):
        """Fails with `message`, or raises a TimingMiss when the sampler saw no animation frame
        for a whole `wait` before one of `changes` and may have missed a picture."""
        unseen = max((c.time - c.not_before for c in changes), default=0)
        if unseen >= wait:
            raise TimingMiss(f"{message} (no animation frame for {1000 * unseen:.0f} ms)")
        self.fail(message)
