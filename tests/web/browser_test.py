#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The browser edition in headless Chromium: the real page and module, served from
127.0.0.1, driven through chromedriver.

    browser_test.py CASE SITE_DIR [HEADLESS_SNAPSHOT]

SITE_DIR is the built site (build-web/site); HEADLESS_SNAPSHOT the headless snapshot
tool of the native build (build/tests/headless_snapshot), needed by title-pixels, reload
and damaged, which compare the canvas with the headless backend's picture. CASE:

  title-pixels  the title equals the headless backend's, pixel for pixel; the canvas
                has the focus after loading
  play          a name, a hard drop, x: the result highlighted in row 1, the table
                stored (189 bytes, ann in record 1, dated today)
  reload        after a game and a reload the first table is the stored one, and the
                next result joins it
  damaged       short, long, random, empty and non-base64 stored tables: the game's
                file holds exactly the stored bytes, the table shown is the headless
                backend's for that file, and the program goes on
  no-scroll     on a page taller than the window the arrows, PageDown and space on
                the canvas scroll nothing; a click gives the canvas the keys
  ended         Esc on the title: the page says so; its button starts the game again
  keys          what the module takes for each key press, which presses the page keeps
                from the browser, Alt+Enter in and out of full screen
  screen        the picture whole, uncovered and as large as fits (a whole-number
                scale within a tenth of the largest, else the largest) at six window
                sizes, upright and across, four pixel ratios, with and without touch,
                the help folded and open; in full screen too (the button, Alt+Enter)
  errors        an abort, an uncaught error, a rejected promise, quadron.wasm or
                quadron.js missing, the page opened from a file or in a sandboxed
                frame: each said on the page
  touch         a phone by touch alone: the title by a tap, the name in the field, each
                button as its key, a held button repeating, a drop, End game, the
                result stored; no buttons and no field with a fine pointer
  small-screens  phones of 320 x 480, 375 x 667 and 844 x 390, with and without a safe
                area: every control inside it, at least 44 px each way, the buttons away
                from the edges; the picture the same while the name is typed, which
                stops at 8 characters; a finger slid from Left onto Right moves right
  end-game      End game on the title and on a result table does nothing; two taps in
                a game (at once, or a quarter of a second apart) end the game alone
  tabs          two tabs of one profile: results ended one after the other (both
                orders) and at the same moment are all stored, each ranked against the
                table as stored; a tab's next table shows the other's results
  storage       the browser refusing to store (full, site data blocked): the page says
                so once, and the run keeps its table
  stuck-storage  IndexedDB's open or its reads, or the lock across tabs, never answering:
                each save fails in time, the page says so, the lock goes, the game goes
                on and Esc ends it
  pagehide      a reload, another page, the tab closed during a game: the game stored
  hidden        a hidden page (minimised; frozen, then resumed hidden): no gravity step
                and no time passing while hidden, the game going on when shown
  offline       after one visit the page loads and plays with the server gone; the
                manifest, its icons (maskable ones on black too) and Chromium's
                installability check; a new build replaces the cached one
  first-visit   served as a plain static server does, a first visit downloads each file
                of the site once (the page and the service worker between them); a new
                build downloads the changed file alone again
  margin-click  a click beside the picture, on the help and on the bar: keys still
                reach the game
  gamepad       stand-ins for the gamepad API that count every call: none until the
                player asks for a controller, then what the page hands the program for
                each button and the stick, one press a press; a controller gone and
                back; the choice remembered, and switched off again
  gamepad-play  the controller alone: Start on the title, the name BA letter by letter,
                a game to its stored result, the next game, and the program ended
  page-text     the help: folded and open, remembered, the touch buttons first by touch;
                Shift+Tab out of the picture to the help and the page's buttons; what
                screen readers get (the help, the buttons' names, the name field, the
                end notice as an alert); every control's contrast at least 3 : 1

Exit code 0 passed, 1 failed, 77 skipped (no chromium, chromedriver or selenium).
QUADRON_CHROMIUM and QUADRON_CHROMEDRIVER name other binaries than those on PATH.
Every wait polls for what it waits for, for up to 20 s, never a fixed time; only a
check that something does not happen watches for a set while (a hidden page for
2.5 s), or for a number of the page's animation frames; and end-game spaces two taps a
quarter of a second apart, as a player does.
"""

import base64
import collections
import datetime
import functools
import http.server
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

# The shared helpers, read without leaving compiled copies in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_reader  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 640, 480
WAIT_SECONDS = 20.0
POLL_SECONDS = 0.05
TABLE_KEY = "quadron.rcrdlsta"
WRITES_KEY = "quadron.rcrdlsta.writes"
HELP_KEY = "quadron.help"
RECORD_SIZE = 21
TABLE_SIZE = 9 * RECORD_SIZE

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLUE, LIGHT_GREY, YELLOW, WHITE = 1, 7, 14, 15
OFF_PALETTE = "?"

# Keys as WebDriver names them.
ENTER, ESCAPE, TAB, F12 = "\ue007", "\ue00c", "\ue004", "\ue03c"
ARROW_LEFT, ARROW_UP, ARROW_RIGHT, ARROW_DOWN = "\ue012", "\ue013", "\ue014", "\ue015"
PAGE_DOWN, NUMPAD8 = "\ue00f", "\ue022"
SHIFT, CONTROL, ALT = "\ue008", "\ue009", "\ue00a"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def eventually(check, what, detail=None):
    """Polls check() until it is true; fails with what (and detail(), if given)."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        if check():
            return
        if time.monotonic() > deadline:
            raise Failure(what + (": " + detail() if detail else ""))
        time.sleep(POLL_SECONDS)


# ---- Pictures: 640 x 480 palette indexes, one character a pixel ----

class Picture:
    def __init__(self, pixels):
        if len(pixels) != WIDTH * HEIGHT:
            raise Failure("a picture of %d pixels" % len(pixels))
        self.pixels = pixels

    def count(self, colour, x, y, w, h):
        """Pixels of palette colour in the rectangle w x h at (x, y)."""
        mark = "%x" % colour
        return sum(self.pixels[row * WIDTH + x:row * WIDTH + x + w].count(mark) for row in range(y, y + h))

    def differences(self, other):
        return sum(1 for a, b in zip(self.pixels, other.pixels) if a != b)

    def __eq__(self, other):
        return self.pixels == other.pixels


def rgb_to_index():
    return {colour: "%x" % i for i, colour in enumerate(PALETTE)}


def decode_png(path):
    """The 8-bit RGB or RGBA PNG at path (as the headless snapshot writes) as a Picture."""
    try:
        width, height, channels, rows = png_reader.read_png(path)
    except ValueError as error:
        raise Failure(str(error))
    if (width, height) != (WIDTH, HEIGHT):
        raise Failure("%s: %d x %d, not %d x %d" % (path, width, height, WIDTH, HEIGHT))
    index = rgb_to_index()
    pixels = []
    for row in rows:
        for x in range(0, width * channels, channels):
            pixels.append(index.get((row[x] << 16) | (row[x + 1] << 8) | row[x + 2], OFF_PALETTE))
    return Picture("".join(pixels))


class Headless:
    """Pictures of the headless backend, for the canvas to equal."""

    def __init__(self, tool):
        self.tool = os.path.abspath(tool)

    def picture(self, stop, events=(), table=None):
        """The surface at STOP seconds after EVENTS, with TABLE (bytes, or None for no
        file) as the result file."""
        with tempfile.TemporaryDirectory() as work:
            if table is not None:
                with open(os.path.join(work, "rcrdlsta"), "wb") as f:
                    f.write(table)
            out = os.path.join(work, "out.png")
            run = subprocess.run([self.tool, out, str(stop)] + list(events), cwd=work,
                                 capture_output=True, text=True, timeout=60)
            if run.returncode != 0:
                raise Failure("the headless snapshot failed: " + run.stderr.strip())
            return decode_png(out)

    def title(self):
        return self.picture(0.5)

    def first_table(self, table):
        """The first result table (Enter on the title) with TABLE as the file."""
        return self.picture(1.0, ["0.5:key:13"], table)


# ---- The site and the browser ----

def serve(site, missing=(), pages=None, cached=False, downloads=None):
    """Serves SITE on 127.0.0.1 at a free port; the names in MISSING answer 404, those
    in PAGES (name: HTML bytes) with those bytes. Every answer says not to store it,
    unless CACHED: then as a plain static server does, with the file's date, which a
    browser may keep and check again (If-Modified-Since, answered 304). DOWNLOADS, a
    Counter, counts each file sent whole, by its name (index.html for the folder)."""
    pages = pages or {}

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                              **{".wasm": "application/wasm", ".js": "text/javascript"})

        def send_response(self, code, message=None):
            if downloads is not None and code == 200:
                downloads[self.path.split("?")[0].lstrip("/") or "index.html"] += 1
            super().send_response(code, message)

        def do_GET(self):
            name = self.path.split("?")[0].lstrip("/")
            if name in missing:
                self.send_error(404)
                return
            if name in pages:
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(pages[name])))
                self.end_headers()
                self.wfile.write(pages[name])
                return
            super().do_GET()

        def end_headers(self):
            if not cached:
                self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=site))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def find_binary(variable, name):
    path = os.environ.get(variable) or shutil.which(name)
    if not path or not os.access(path, os.X_OK):
        raise Skip("no %s (on PATH or in %s)" % (name, variable))
    return path


def import_selenium():
    try:
        from selenium import webdriver  # noqa: F401
        from selenium.webdriver.chrome.service import Service  # noqa: F401
    except ImportError as error:
        raise Skip("no selenium for this python (%s): %s" % (sys.executable, error))


class Browser:
    """Headless Chromium with a fresh profile (and PREFS, if given), and the page's
    handles."""

    def __init__(self, prefs=None):
        import_selenium()
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        chromium = find_binary("QUADRON_CHROMIUM", "chromium")
        chromedriver = find_binary("QUADRON_CHROMEDRIVER", "chromedriver")
        self.profile = tempfile.mkdtemp(prefix="quadron-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + self.profile, "--window-size=1024,768"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        if prefs:
            options.add_experimental_option("prefs", prefs)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(options=options, service=Service(chromedriver))
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def console(self):
        try:
            return ["%s %s" % (e.get("level"), e.get("message")) for e in self.driver.get_log("browser")]
        except Exception:
            return []

    # The canvas as palette indexes ("?" for any other colour or a pixel not opaque).
    def picture(self):
        return Picture(self.js("""
            const palette = arguments[0];
            const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 480).data;
            const index = new Map(palette.map((rgb, i) => [rgb, i.toString(16).charCodeAt(0)]));
            const out = new Uint8Array(640 * 480);
            for (let i = 0, j = 0; i < out.length; ++i, j += 4) {
              const code = index.get((data[j] << 16) | (data[j + 1] << 8) | data[j + 2]);
              out[i] = code === undefined || data[j + 3] !== 255 ? 63 : code;
            }
            return new TextDecoder().decode(out);""", PALETTE))

    def keys(self, *keys):
        """Types keys into whatever has the focus. A key is a string, or a tuple of
        modifiers and a key pressed with them held."""
        from selenium.webdriver.common.action_chains import ActionChains
        chain = ActionChains(self.driver)
        for key in keys:
            if isinstance(key, tuple):
                *modifiers, last = key
                for modifier in modifiers:
                    chain.key_down(modifier)
                chain.send_keys(last)
                for modifier in reversed(modifiers):
                    chain.key_up(modifier)
            else:
                chain.send_keys(key)
        chain.perform()

    def notice(self):
        """The page's notice (ended, or an error) as shown, or None."""
        return self.js("const n = document.getElementById('notice');"
                       "return n.hidden ? null : document.getElementById('notice-text').textContent;")

    def focused(self):
        return self.js("return document.activeElement ? document.activeElement.id : null;")

    def stored(self):
        """The stored table's bytes; None when there is none or it is not base64."""
        text = self.js("return localStorage.getItem(arguments[0]);", TABLE_KEY)
        if text is None:
            return None
        try:
            return base64.b64decode(text, validate=True)
        except ValueError:
            return None

    def game_file(self):
        """The bytes of the game's result file in the module's file system, or None."""
        data = self.js("try { return btoa(String.fromCharCode(...Module.FS.readFile('/home/web_user/rcrdlsta'))); }"
                       "catch (error) { return null; }")
        return None if data is None else base64.b64decode(data)

    def store(self, text):
        self.js("localStorage.setItem(arguments[0], arguments[1]);", TABLE_KEY, text)

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def emulate(self, width, height, ratio=1, touch=False):
        """The page's window as a desktop's (a fine pointer) or a phone's (touch only)."""
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def centre(self, selector):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)

    def touch(self, kind, point=None):
        """A touch event of the DevTools protocol: touchStart or touchEnd at a point."""
        points = [] if point is None else [{"x": point[0], "y": point[1]}]
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, selector):
        self.touch("touchStart", self.centre(selector))
        self.touch("touchEnd")

    def click_at(self, point):
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent",
                     {"type": kind, "x": point[0], "y": point[1], "button": "left", "clickCount": 1})

    def key_event(self, key, code, key_code, text=None):
        """A key pressed and let go as an on-screen keyboard sends it."""
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": key_code}
        if text is not None:
            down["text"] = text
        self.cdp("Input.dispatchKeyEvent", down)
        self.cdp("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": key_code})

    def watch_taken(self):
        """From now on window.taken lists what the module takes from the page."""
        self.js("""if (!window.taken) {
                     window.taken = [];
                     const take = QuadronPage.takeKeyEvent;
                     QuadronPage.takeKeyEvent = () => { const k = take(); if (k) taken.push(k); return k; };
                   }
                   taken.length = 0;""")

    def taken(self):
        return self.js("return taken;")

    def frames(self, count):
        """Waits for COUNT of the page's animation frames."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; let left = arguments[0];"
            "const step = () => (--left <= 0 ? done() : requestAnimationFrame(step)); requestAnimationFrame(step);",
            count)

    def shown(self, element_id):
        return self.js("const e = document.getElementById(arguments[0]); return !!e && e.getClientRects().length > 0;",
                       element_id)


# ---- What the screens look like ----

def table_shown(p):
    return p.count(BLUE, 0, 15, WIDTH, 371) > 10000


def well_shown(p):
    return p.count(LIGHT_GREY, 168, 0, 284, HEIGHT) == 25920  # the empty well's 45 grey tiles


def score_ink(p):
    return p.count(WHITE, 460, 419, 180, 29)


def row_highlighted(p, i):
    """Row i's yellow band, 40 i - 25 .. 40 i + 25: its edges wholly yellow (the text
    keeps inside), and most of it."""
    top, bottom = 40 * i - 25, 40 * i + 25
    return (p.count(YELLOW, 0, top, WIDTH, 1) == WIDTH and p.count(YELLOW, 0, bottom, WIDTH, 1) == WIDTH
            and p.count(YELLOW, 0, top, WIDTH, bottom - top + 1) > WIDTH * (bottom - top + 1) * 3 // 4)


def looks_like_title(p):
    """Without the headless picture: yellow in the title's place and the prompt's alone."""
    title, prompt = p.count(YELLOW, 0, 50, WIDTH, 390), p.count(YELLOW, 460, 440, 180, 40)
    return (title > 5000 and prompt > 300 and p.count(YELLOW, 0, 0, WIDTH, HEIGHT) == title + prompt
            and p.count(BLUE, 0, 0, WIDTH, HEIGHT) == 0)


def record_name(table, i):
    """The name in record i (1..9) of a table's bytes."""
    record = table[(i - 1) * RECORD_SIZE:i * RECORD_SIZE]
    return bytes(record[1:1 + min(record[0], 8)])


def names(table):
    return [record_name(table, i) for i in range(1, 10)] if table else []


def score_of(table, name):
    """The score of NAME's record in a table's bytes, or None."""
    for i in range(1, 10):
        if record_name(table, i) == name:
            return struct.unpack("<h", table[(i - 1) * RECORD_SIZE + 9:(i - 1) * RECORD_SIZE + 11])[0]
    return None


def row_of(table, name):
    for i in range(1, 10):
        if record_name(table, i) == name:
            return i
    return None


def table_rows_equal(p, reference, skip_row):
    """The table's band (y 15..385) equals the reference's, but for row SKIP_ROW's
    highlight band (a result screen highlights the player's row)."""
    for y in range(15, 386):
        if skip_row is not None and 40 * skip_row - 25 <= y <= 40 * skip_row + 25:
            continue
        if p.pixels[y * WIDTH:(y + 1) * WIDTH] != reference.pixels[y * WIDTH:(y + 1) * WIDTH]:
            return False
    return True


# The well is x 168..451; in a fresh well only the falling piece has colours other
# than black and grey. The speed gauge's chevrons are x 70..90, y 215..440.
EMPTY_WELL_COLOURS = "078"


def piece_pixels(p):
    found = set()
    for y in range(HEIGHT):
        row = p.pixels[y * WIDTH + 168:y * WIDTH + 452]
        found.update((168 + i, y) for i, mark in enumerate(row) if mark not in EMPTY_WELL_COLOURS)
    return found


def piece_box(p):
    cells = piece_pixels(p)
    if not cells:
        return None
    xs, ys = [x for x, _ in cells], [y for _, y in cells]
    return min(xs), min(ys), max(xs), max(ys)


def piece_shape(p):
    cells = piece_pixels(p)
    if not cells:
        return None
    left, top = min(x for x, _ in cells), min(y for _, y in cells)
    return frozenset((x - left, y - top) for x, y in cells)


def lit_gauge(p):
    return sum(1 for y in range(215, 441) for mark in p.pixels[y * WIDTH + 70:y * WIDTH + 91] if mark not in "07")


def make_table(names, score=7):
    """A whole table: each record a name, a score, 2020-02-03 04.05."""
    out = b""
    for name in names:
        out += bytes([len(name)]) + name.ljust(8, b"\0") + struct.pack("<hhhhhh", score, 2020, 2, 3, 4, 5)
    return out


class Session:
    """One case: the site served, a browser, the headless pictures."""

    def __init__(self, site, snapshot, pages=None):
        self.site = site
        self.headless = Headless(snapshot) if snapshot else None
        self.server, self.url = serve(site, pages=pages)
        self.browser = None
        self.title_reference = self.headless.title() if self.headless else None

    def start(self, prefs=None, before=None):
        """A new browser; BEFORE, a script that each page runs before its own."""
        self.browser = Browser(prefs)
        if before is not None:
            self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": before})
        return self.browser

    def close(self):
        if self.browser is not None:
            self.browser.close()
        self.server.shutdown()
        self.server.server_close()

    def need_headless(self):
        if self.headless is None:
            raise Failure("this case needs HEADLESS_SNAPSHOT")

    # Steps of a visit; each waits until the page shows what it should.

    def no_error(self):
        text = self.browser.notice()
        if text is not None:
            raise Failure("the page says: " + text)

    def wait_for(self, check, what, detail=None):
        """Polls the canvas until check(picture); fails with what, and detail(picture)."""
        last = {}

        def probe():
            self.no_error()
            last["p"] = self.browser.picture()
            return check(last["p"])

        eventually(probe, what, detail and (lambda: detail(last["p"]) if "p" in last else "no picture"))
        return last["p"]

    def wait_for_picture(self, reference, what):
        return self.wait_for(lambda p: p == reference, what,
                             lambda p: "%d pixels differ from the headless backend's" % p.differences(reference))

    def open(self):
        self.browser.driver.get(self.url)
        self.wait_for_title()

    def shows_title(self, p):
        return p == self.title_reference if self.title_reference is not None else looks_like_title(p)

    def wait_for_title(self):
        if self.title_reference is not None:
            return self.wait_for_picture(self.title_reference, "the page does not show the title")
        return self.wait_for(looks_like_title, "the page does not show the title")

    def first_table(self):
        self.browser.keys(ENTER)
        return self.wait_for(table_shown, "no result table after the title")

    def next_game(self):
        self.browser.keys(ENTER)
        return self.wait_for(well_shown, "no new game after the result screen")

    def drops_and_end(self, drops):
        """DROPS hard drops, then x; waits for the result screen."""
        for _ in range(drops):
            self.hard_drop()
        self.browser.keys("x")
        self.wait_for(lambda p: table_shown(p) and any(row_highlighted(p, i) for i in range(1, 10)),
                      "no result screen after the game")

    def name_and_start(self, name):
        self.browser.keys(name, ENTER)
        return self.wait_for(well_shown, "no well after the name")

    def hard_drop(self):
        before = score_ink(self.browser.picture())
        self.browser.keys(" ")
        self.wait_for(lambda p: score_ink(p) != before, "the hard drop scored nothing")

    def result_screen(self, row):
        """Waits for a result screen with row ROW highlighted, and no other."""
        self.wait_for(lambda p: table_shown(p) and all(row_highlighted(p, i) == (i == row) for i in range(1, 10)),
                      "the result screen does not highlight row %d alone" % row)

    def wait_for_stored(self, check, what):
        eventually(lambda: check(self.browser.stored()), what,
                   lambda: "localStorage holds %r" % (self.browser.stored(),))

    def play_first_game(self):
        """Title, the name ann, one hard drop, x: ann's result in row 1, and stored."""
        self.open()
        self.first_table()
        self.name_and_start("ann")
        self.hard_drop()
        self.browser.keys("x")
        self.result_screen(1)
        self.wait_for_stored(lambda t: t is not None and len(t) == TABLE_SIZE and t[:4] == b"\x03ann",
                             "the stored table does not hold ann's result in record 1")


# ---- The cases ----

def case_title_pixels(s):
    s.need_headless()
    s.start()
    s.open()  # waits for the canvas to equal the headless title, pixel for pixel
    b = s.browser
    size = b.js("const c = document.getElementById('canvas'); return [c.width, c.height];")
    if size != [WIDTH, HEIGHT]:
        raise Failure("the canvas is %s" % size)
    if b.focused() != "canvas":
        raise Failure("the canvas does not have the focus after loading, %r has" % b.focused())


def case_play(s):
    s.start()
    before = datetime.date.today()
    s.play_first_game()
    after = datetime.date.today()
    table = s.browser.stored()
    year, month, day = struct.unpack("<hhh", table[11:17])
    if datetime.date(year, month, day) not in (before, after):
        raise Failure("the result is dated %d-%d-%d" % (year, month, day))


def case_reload(s):
    s.need_headless()
    s.start()
    s.play_first_game()
    stored = s.browser.stored()
    s.browser.driver.refresh()
    s.wait_for_title()
    if s.browser.stored() != stored:
        raise Failure("the stored table changed on reload")
    # The first table is the stored one, as the headless backend shows that file.
    reference = s.headless.first_table(stored)
    s.first_table()
    s.wait_for_picture(reference, "the first table after reload is not the stored one")
    # A game of bo's: the table keeps ann's result from before the reload and adds bo's
    # (a fresh table would hold bo's alone).
    s.name_and_start("bo")
    s.hard_drop()
    s.browser.keys("x")
    s.wait_for_stored(lambda t: t is not None and len(t) == TABLE_SIZE and
                      {record_name(t, 1), record_name(t, 2)} == {b"ann", b"bo"},
                      "the stored table does not hold ann's result and bo's")
    s.result_screen(1 if record_name(s.browser.stored(), 1) == b"bo" else 2)


def damaged_tables():
    whole = make_table([b"long%d" % i for i in range(1, 10)])
    junk = bytes(random.Random(20240601).randrange(256) for _ in range(TABLE_SIZE))
    return [
        # name, what localStorage holds, the bytes the game's file should hold (None: no file)
        ("short", base64.b64encode(make_table([b"short"] * 9)[:10]).decode(), make_table([b"short"] * 9)[:10]),
        ("long", base64.b64encode(whole + bytes(range(256)) + bytes(55)).decode(), whole + bytes(range(256)) + bytes(55)),
        ("junk", base64.b64encode(junk).decode(), junk),
        ("empty", "", b""),
        ("not base64", "not base64 at all!", None),
    ]


def case_damaged(s):
    s.need_headless()
    s.start()
    for name, text, file_bytes in damaged_tables():
        try:
            s.open()
            s.browser.store(text)
            s.browser.driver.refresh()
            s.wait_for_title()
            # The game reads its file only on the first result table: until then the
            # file holds what the page wrote, exactly the stored bytes.
            found = s.browser.game_file()
            if found != file_bytes:
                raise Failure("the game's file holds %s" % ("nothing" if found is None else
                                                            "%d bytes: %s" % (len(found), found[:32].hex())))
            s.first_table()
            reference = s.headless.first_table(file_bytes)
            s.wait_for_picture(reference, "the table is not the one the headless backend shows")
            s.name_and_start("bo")  # the program still answers
        except Failure as failure:
            raise Failure("%s table: %s" % (name, failure))


# Keys that scroll a page, and what they are in Selenium.
SCROLL_KEYS = [("ArrowDown", ARROW_DOWN), ("ArrowUp", ARROW_UP), ("PageDown", PAGE_DOWN), (" ", " ")]


def case_no_scroll(s):
    b = s.start()
    s.open()
    b.js("const tall = document.createElement('div'); tall.style.height = '5000px'; document.body.appendChild(tall);")
    if not b.js("return document.documentElement.scrollHeight > window.innerHeight + 1000;"):
        raise Failure("the page did not grow taller than the window")
    # A click gives the canvas the keys.
    from selenium.webdriver.common.action_chains import ActionChains
    b.js("document.activeElement.blur();")
    ActionChains(b.driver).move_to_element(b.driver.find_element("id", "canvas")).click().perform()
    if b.focused() != "canvas":
        raise Failure("a click on the canvas does not give it the focus")
    b.js("window.seenKeys = []; window.addEventListener('keydown', e => seenKeys.push([e.key, e.defaultPrevented]));")
    # On the title, in the name entry and in a game; the game's answers come after the
    # keys, so a scroll they had started would be under way.
    b.keys(ARROW_DOWN)
    s.wait_for(table_shown, "ArrowDown on the title does not show the result table")
    b.keys(*(key for _, key in SCROLL_KEYS))
    s.name_and_start("ann")
    before = score_ink(b.picture())
    b.keys(*(key for _, key in SCROLL_KEYS))  # the space drops the piece
    s.wait_for(lambda p: score_ink(p) != before, "the hard drop scored nothing")
    seen = b.js("return seenKeys;")
    scrolling = {name for name, _ in SCROLL_KEYS}
    let_through = [key for key, prevented in seen if key in scrolling and not prevented]
    if let_through:
        raise Failure("the page let these keys scroll: %s" % let_through)
    if sum(1 for key, _ in seen if key in scrolling) != 1 + 2 * len(SCROLL_KEYS):
        raise Failure("the canvas did not get every key: %s" % seen)
    if b.js("return window.scrollY;") != 0:
        raise Failure("the page scrolled to %s" % b.js("return window.scrollY;"))
    # The same key does scroll this page where the page does not see it: in a field of
    # the test's own that keeps its keys to itself.
    b.js("const own = document.createElement('div'); own.id = 'own'; own.tabIndex = 0;"
         "own.addEventListener('keydown', e => e.stopPropagation());"
         "document.body.insertBefore(own, document.body.firstChild); own.focus({ preventScroll: true });")
    b.keys(ARROW_DOWN)
    eventually(lambda: b.js("return window.scrollY;") > 0, "ArrowDown the page does not see does not scroll it")


def case_ended(s):
    b = s.start()
    s.open()
    b.keys(ESCAPE)
    eventually(lambda: b.notice() is not None, "nothing on the page says the program has ended")
    text = b.notice()
    if "ended" not in text or "error" in text.lower():
        raise Failure("the page says %r" % text)
    if not b.js("const r = document.getElementById('restart'); return !r.hidden && r.offsetWidth > 0;"):
        raise Failure("no button to start again")
    b.js("window.oldPage = true;")
    b.driver.find_element("id", "restart").click()
    eventually(lambda: b.js("return window.oldPage === undefined && document.readyState === 'complete';"),
               "the button does not start the page again")
    s.wait_for_title()
    if b.notice() is not None or b.focused() != "canvas":
        raise Failure("after starting again: notice %r, focus on %r" % (b.notice(), b.focused()))
    s.first_table()  # and it answers keys


# Keys pressed on the canvas, what the module takes from the page for each, and whether
# the page keeps the browser from acting on it.
KEY_ROWS = [
    ("a", ["\tKeyA\ta"], True),
    ((SHIFT, "a"), ["s\tShiftLeft\tShift", "s\tKeyA\tA"], True),
    ((SHIFT, "1"), ["s\tShiftLeft\tShift", "s\tDigit1\t!"], True),
    (ARROW_LEFT, ["\tArrowLeft\tArrowLeft"], True),
    (NUMPAD8, ["\tNumpad8\t8"], True),
    ((ALT, "x"), ["a\tAltLeft\tAlt", "a\tKeyX\tx"], True),
    ((CONTROL, ARROW_DOWN), ["c\tControlLeft\tControl", "c\tArrowDown\tArrowDown"], False),
    (F12, ["\tF12\tF12"], False),
    ((ALT, ENTER), ["a\tAltLeft\tAlt"], True),  # Alt+Enter: full screen, not queued
    (TAB, ["\tTab\tTab"], True),
]


def case_keys(s):
    b = s.start()
    s.open()
    # What the module takes, and what the page did with each key press.
    b.js("""window.taken = [];
            const take = QuadronPage.takeKeyEvent;
            QuadronPage.takeKeyEvent = () => { const k = take(); if (k) taken.push(k); return k; };
            window.pressed = [];
            window.addEventListener('keydown', e => pressed.push([e.key, e.defaultPrevented]));""")
    for keys, expected, prevented in KEY_ROWS:
        b.js("taken.length = 0; pressed.length = 0;")
        b.keys(keys)
        label = repr(keys)
        presses = len(keys) if isinstance(keys, tuple) else 1
        eventually(lambda: b.js("return pressed.length;") >= presses and len(b.js("return taken;")) >= len(expected),
                   "the module did not get %s" % label, lambda: "it got %r" % b.js("return taken;"))
        taken = b.js("return taken;")
        if taken != expected:
            raise Failure("%s reached the module as %r, not %r" % (label, taken, expected))
        last = b.js("return pressed[pressed.length - 1];")
        if last[1] != prevented:
            raise Failure("%s: defaultPrevented is %s" % (label, last[1]))
        if keys == (ALT, ENTER):
            eventually(lambda: b.js("return document.fullscreenElement && document.fullscreenElement.id;") == "screen",
                       "Alt+Enter did not put the page in full screen")
            b.keys((ALT, ENTER))
            eventually(lambda: b.js("return document.fullscreenElement;") is None,
                       "Alt+Enter again did not leave full screen")
    s.no_error()


# ---- The picture's place and size ----

SCALE_SIZES = [(400, 800), (500, 700), (640, 480), (800, 600), (1366, 768), (1920, 1080)]
SCALE_RATIOS = [1, 1.25, 2, 3]
# Outcomes that hang on nothing of the page's text: (width, height, ratio, touch) and
# the canvas in CSS pixels.
SCALE_ANCHORS = {
    (1920, 1080, 1, False): (1440, 1080),  # beside the help: 2.25, and 2 is not within a tenth
    (1366, 768, 1, False): (1024, 768),  # beside the help: 1.6
    (400, 800, 1, True): (400, 300),  # a phone upright: the whole width
    (400, 800, 3, True): (400, 300),
}
SMALLEST_CONTROL = 40  # CSS pixels a touch button is at least, across and down

# Where the picture is, the room it has and what else is on the page.
LAYOUT = """
    const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const shown = e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const byId = id => document.getElementById(id);
    const others = [...document.querySelectorAll('#screen button, #screen input, #screen summary, #bar, #name-form')]
      .filter(e => shown(e) && !e.closest('#notice'));
    const pad = id => shown(byId(id)) ? box(byId(id)) : null;
    return { w: innerWidth, h: innerHeight, ratio: devicePixelRatio, layout: byId('screen').className,
             canvas: box(byId('canvas')), picture: box(byId('picture')), screen: box(byId('screen')),
             bar: box(byId('bar')), move: pad('pad-move'), act: pad('pad-act'),
             buttons: [...document.querySelectorAll('.pad button')].filter(shown).map(e => [e.offsetWidth, e.offsetHeight]),
             others: others.map(e => [e.id || e.className || e.tagName, box(e)]) };"""


def near(a, b, tolerance=0.5):
    return abs(a - b) <= tolerance


def layout_fault(m, touch, anchor):
    """What is wrong with the picture's place and size in layout M, or None."""
    ratio, width, height = m["ratio"], m["w"], m["h"]
    left, top, right, bottom = m["canvas"]
    room = m["picture"]
    if left < -0.02 or top < -0.02 or right > width + 0.02 or bottom > height + 0.02:
        return "the window cuts the picture off"
    if left < room[0] - 0.02 or top < room[1] - 0.02 or right > room[2] + 0.02 or bottom > room[3] + 0.02:
        return "the picture reaches out of its room"
    for name, (l, t, r, b) in m["others"]:
        if min(right, r) - max(left, l) > 0.02 and min(bottom, b) - max(top, t) > 0.02:
            return "%s covers the picture" % name
    if m["screen"] != [0, 0, width, height]:
        return "the page does not fill the window"
    # The room is all the page leaves the picture.
    bar = m["bar"]
    if touch and height > width:
        # As wide as the page and as tall as the whole width needs (the buttons leave it).
        if not (room[0] == 0 and room[1] == 0 and near(room[2], width) and room[3] >= width * 3 / 4 - 0.02):
            return "upright, the picture's room is not the top of the page, across it"
        if any(pad is None or pad[1] < bottom - 0.02 for pad in (m["move"], m["act"])):
            return "upright, the buttons are not below the picture"
    elif touch:
        if m["move"] is None or m["act"] is None or m["move"][2] > left + 0.02 or m["act"][0] < right - 0.02:
            return "across, the buttons do not flank the picture"
    elif "side" in m["layout"]:
        if not (room[0] == 0 and room[1] == 0 and near(room[2], bar[0]) and near(room[3], height) and near(bar[2], width)):
            return "the picture and the help beside it do not share the page"
    elif not (room[0] == 0 and room[1] == 0 and near(room[2], width) and near(room[3], bar[1]) and near(bar[3], height)):
        return "the picture and the help below it do not share the page"
    if touch and any(w < SMALLEST_CONTROL or h < SMALLEST_CONTROL for w, h in m["buttons"]):
        return "a button is smaller than %d px" % SMALLEST_CONTROL
    # In device pixels: a whole-number scale within a tenth of the largest that fits,
    # otherwise the largest, 4 : 3.
    room_left, room_top = math.ceil(room[0] * ratio - 1e-6), math.ceil(room[1] * ratio - 1e-6)
    room_width = math.floor(room[2] * ratio + 1e-6) - room_left
    room_height = math.floor(room[3] * ratio + 1e-6) - room_top
    x, y, w, h = left * ratio, top * ratio, (right - left) * ratio, (bottom - top) * ratio
    largest = min(room_width / WIDTH, room_height / HEIGHT)
    whole = math.floor(largest + 1e-9)
    if whole >= 1 and whole >= 0.9 * largest:
        if not (near(w, WIDTH * whole, 0.1) and near(h, HEIGHT * whole, 0.1)):
            return "%.1f x %.1f device pixels, not the whole scale %d of %.3f" % (w, h, whole, largest)
    elif abs(w * HEIGHT - h * WIDTH) > WIDTH + 1 or min(room_width - w, room_height - h) > 1.5:
        return "%.1f x %.1f device pixels, not the largest 4 : 3 in %d x %d" % (w, h, room_width, room_height)
    if abs(x - round(x)) > 0.05 or abs(y - round(y)) > 0.05:
        return "the picture is not on device pixels (%.3f, %.3f)" % (x, y)
    if abs((x - room_left) - (room_left + room_width - x - w)) > 1.5:
        return "the picture is not centred across its room"
    at_top = touch and height > width
    if not at_top and abs((y - room_top) - (room_top + room_height - y - h)) > 1.5:
        return "the picture is not centred in the height of its room"
    if at_top and y - room_top > 0.5:
        return "upright, the picture is not at the top"
    if anchor is not None and not (near(right - left, anchor[0], 0.05) and near(bottom - top, anchor[1], 0.05)):
        return "the picture is %.2f x %.2f, not %d x %d" % (right - left, bottom - top, anchor[0], anchor[1])
    return None


def scale_rows(sizes=SCALE_SIZES, ratios=SCALE_RATIOS):
    for width, height in sizes:
        for w, h in ((width, height), (height, width)):
            for ratio in ratios:
                yield w, h, ratio


def check_layouts(b, touch, help_open, rows):
    b.js("const help = document.getElementById('help');"
         "if (help.open !== arguments[0]) help.querySelector('summary').click();", help_open)
    for width, height, ratio in rows:
        # The emulation's change of the pixel ratio alone tells the page nothing (no
        # resize, no change of the resolution query, as a move to another screen does):
        # each row comes from another size.
        b.emulate(width + 1, height, ratio, touch)
        b.emulate(width, height, ratio, touch)
        last = {}

        def good():
            last["layout"] = b.js(LAYOUT)
            last["fault"] = layout_fault(last["layout"], touch, SCALE_ANCHORS.get((width, height, ratio, touch)))
            return last["fault"] is None

        eventually(good, "%d x %d at %s, %s, the help %s" % (
                   width, height, ratio, "by touch" if touch else "with a fine pointer",
                   "open" if help_open else "folded"),
                   lambda: "%s; %s" % (last["fault"], json.dumps(last["layout"])))


def check_full_screen(s, touch):
    """Full screen, by the button and by Alt+Enter: the page fills the screen and the
    same rules lay it out; the keys stay with the game."""
    b = s.browser
    for how in ("button", "Alt+Enter"):
        if how == "button":
            b.driver.find_element("id", "full-screen").click()
        else:
            b.keys((ALT, ENTER))
        eventually(lambda: b.js("return document.fullscreenElement && document.fullscreenElement.id;") == "screen",
                   "%s did not put the page in full screen" % how)
        last = {}

        def laid_out():
            last["layout"] = b.js(LAYOUT)
            last["fault"] = layout_fault(last["layout"], touch, None)
            return last["fault"] is None

        eventually(laid_out, "in full screen (%s) the picture is not laid out on the screen" % how,
                   lambda: "%s; %s" % (last.get("fault"), json.dumps(last.get("layout"))))
        if b.focused() != "canvas":
            raise Failure("after %s the canvas does not have the focus, %r has" % (how, b.focused()))
        if how == "button":
            b.driver.find_element("id", "full-screen").click()
        else:
            b.keys((ALT, ENTER))
        eventually(lambda: b.js("return document.fullscreenElement;") is None, "%s again did not leave full screen" % how)


def case_screen(s):
    b = s.start()
    s.open()
    style = b.js("const c = getComputedStyle(document.getElementById('canvas'));"
                 "return [c.imageRendering, getComputedStyle(document.body).backgroundColor];")
    if style != ["pixelated", "rgb(0, 0, 0)"]:
        raise Failure("the canvas is drawn %s on %s" % tuple(style))
    check_layouts(b, False, False, scale_rows())
    check_layouts(b, False, True, scale_rows(ratios=[1, 2]))
    b.cdp("Emulation.clearDeviceMetricsOverride")
    check_full_screen(s, False)
    # A touch screen: the buttons join the page, and stay.
    check_layouts(b, True, False, scale_rows())
    check_layouts(b, True, True, scale_rows(ratios=[1, 3]))
    b.cdp("Emulation.clearDeviceMetricsOverride")
    check_full_screen(s, True)
    s.wait_for_title()  # the picture itself is untouched


SANDBOXED_FRAME = (b'<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>A frame</title></head>'
                   b'<body><iframe id="quadron" sandbox="allow-scripts" src="./" width="800" height="600"></iframe>'
                   b'</body></html>')


# Faults and what the page must say about each.
def case_errors(s):
    b = s.start()
    # Each from a script of the page's own: what the driver runs counts as foreign, and
    # the browser hides its errors from the page.
    checks = [
        ("an abort", "setTimeout(() => abort('made by the test'))", "made by the test"),
        ("an uncaught error", "setTimeout(() => { throw new Error('thrown by the test'); })", "thrown by the test"),
        ("a rejected promise", "Promise.reject(new Error('rejected by the test'))", "rejected by the test"),
    ]
    for what, script, detail in checks:
        s.open()
        b.js("const script = document.createElement('script'); script.textContent = arguments[0];"
             "document.body.appendChild(script);", script)
        eventually(lambda: b.notice() is not None, "nothing on the page after %s" % what)
        text = b.notice()
        if "stopped because of an error" not in text or detail not in text:
            raise Failure("after %s the page says %r" % (what, text))
        if not s.shows_title(b.picture()):
            raise Failure("after %s the canvas no longer shows the title" % what)
    # The module's files missing, or the page opened from a file.
    for name in ("quadron.wasm", "quadron.js"):
        server, url = serve(s.site, missing=(name,))
        try:
            b.driver.get(url)
            eventually(lambda: b.notice() is not None, "nothing on the page without %s" % name)
            if name + " could not be loaded" not in b.notice():
                raise Failure("without %s the page says %r" % (name, b.notice()))
        finally:
            server.shutdown()
            server.server_close()
    b.driver.get("file://" + os.path.join(os.path.abspath(s.site), "index.html"))
    eventually(lambda: b.notice() is not None, "nothing on the page opened from a file")
    if "quadron.wasm could not be loaded" not in b.notice() or "HTTP" not in b.notice():
        raise Failure("opened from a file, the page says %r" % b.notice())
    # In a sandboxed frame the page has no origin of its own: the program cannot be
    # fetched, nor its table kept, and the page says so.
    server, url = serve(s.site, pages={"frame.html": SANDBOXED_FRAME})
    try:
        b.driver.get(url + "frame.html")
        b.driver.switch_to.frame("quadron")
        eventually(lambda: b.notice() is not None, "nothing on the page in a sandboxed frame")
        b.frames(10)  # and nothing said after it
        if "sandboxed frame" not in b.notice() or "Open it in a tab of its own" not in b.notice():
            raise Failure("in a sandboxed frame the page says %r" % b.notice())
    finally:
        b.driver.switch_to.default_content()
        server.shutdown()
        server.server_close()


# ---- By touch ----

# The buttons, the key the keyboard gives for each (what the module takes), and what
# each does to the falling piece or the gauge.
TOUCH_BUTTONS = [
    # name, selector, the key press the module takes
    ("Left", ".pad .left", "\tArrowLeft\tArrowLeft"),
    ("Right", ".pad .right", "\tArrowRight\tArrowRight"),
    ("Turn", ".pad .turn", "\tArrowUp\tArrowUp"),
    ("Down", ".pad .down", "\tArrowDown\tArrowDown"),
    ("Faster", ".pad .faster", "\tNumpadAdd\t+"),
    ("Slower", ".pad .slower", "\tNumpadSubtract\t-"),
    ("Drop", ".pad .drop", "\tSpace\t "),
    ("End game", ".pad .end", "\tEscape\tEscape"),
]
PHONE = (390, 844, 3)


def accessible_names(b):
    """The names screen readers are told for the page's buttons, from the browser's
    accessibility tree."""
    tree = b.cdp("Accessibility.getFullAXTree")["nodes"]
    return [node.get("name", {}).get("value") for node in tree
            if node.get("role", {}).get("value") == "button" and not node.get("ignored")]


def tap_and_take(s, selector, expected, count=1):
    """Taps SELECTOR COUNT times; the module takes EXPECTED once for each tap."""
    b = s.browser
    b.watch_taken()
    for _ in range(count):
        b.tap(selector)
    eventually(lambda: len(b.taken()) >= count, "%s: the module took nothing" % selector,
               lambda: "it took %r" % b.taken())
    if b.taken() != [expected] * count:
        raise Failure("%s reached the module as %r, not %d x %r" % (selector, b.taken(), count, expected))


def case_touch(s):
    b = s.start()
    b.emulate(*PHONE, touch=True)
    s.open()
    names = accessible_names(b)
    missing = [name for name, _, _ in TOUCH_BUTTONS if name not in names]
    if missing:
        raise Failure("no buttons named %s (the page has %s)" % (missing, names))
    # A tap on the title goes on, as any key does; the name goes into a real field.
    tap_and_take(s, "#picture", "\tEnter\tEnter")
    s.wait_for(table_shown, "a tap on the title does not show the result table")
    eventually(lambda: b.focused() == "name", "the name field does not have the focus on the first table",
               lambda: "%r has" % b.focused())
    label = b.js("return document.querySelector('label[for=name]').textContent.trim();")
    if label != "Your name":
        raise Failure("the name field is labelled %r" % label)
    # Typed as the phone's keyboard types: the characters, a Backspace (the game's name
    # entry starts again, and so does the field), then Enter.
    b.watch_taken()
    b.cdp("Input.insertText", {"text": "tom"})
    b.key_event("Backspace", "Backspace", 8)
    eventually(lambda: len(b.taken()) >= 4, "the module did not get the name", lambda: repr(b.taken()))
    if b.taken() != ["\t\tt", "\t\to", "\t\tm", "\tBackspace\tBackspace"] or b.js("return document.getElementById('name').value;"):
        raise Failure("typing tom and Backspace gave %r, the field holds %r" %
                      (b.taken(), b.js("return document.getElementById('name').value;")))
    b.cdp("Input.insertText", {"text": "ann"})
    b.key_event("Enter", "Enter", 13, "\r")
    s.wait_for(well_shown, "no well after the name")
    eventually(lambda: not b.shown("name-form") and b.focused() == "canvas",
               "the name field stays after the name", lambda: "focus on %r" % b.focused())
    # Each button as its key: the piece goes left, right, down three rows, turns; the
    # gauge shows faster, then slower again.
    p = s.wait_for(lambda p: piece_box(p) is not None, "no piece in the well")
    before = piece_box(p)
    tap_and_take(s, ".pad .down", "\tArrowDown\tArrowDown", 3)
    s.wait_for(lambda p: piece_box(p)[1] >= before[1] + 3 * 24, "Down x 3 did not move the piece three rows down")
    before = piece_box(b.picture())
    tap_and_take(s, ".pad .left", "\tArrowLeft\tArrowLeft")
    s.wait_for(lambda p: piece_box(p)[0] < before[0], "Left did not move the piece left")
    before = piece_box(b.picture())
    tap_and_take(s, ".pad .right", "\tArrowRight\tArrowRight", 2)
    s.wait_for(lambda p: piece_box(p)[0] > before[0], "Right x 2 did not move the piece right")
    p = b.picture()
    shape, box = piece_shape(p), piece_box(p)
    tap_and_take(s, ".pad .turn", "\tArrowUp\tArrowUp")
    square = box[2] - box[0] == box[3] - box[1]  # the square piece looks the same turned
    if not square:
        s.wait_for(lambda p: piece_shape(p) != shape, "Turn did not turn the piece")
    gauge = lit_gauge(b.picture())
    tap_and_take(s, ".pad .faster", "\tNumpadAdd\t+")
    s.wait_for(lambda p: lit_gauge(p) > gauge, "Faster did not light the gauge further")
    tap_and_take(s, ".pad .slower", "\tNumpadSubtract\t-")
    s.wait_for(lambda p: lit_gauge(p) == gauge, "Slower did not bring the gauge back")
    # A held Left repeats, as a held key does, and stops when let go.
    b.watch_taken()
    b.touch("touchStart", b.centre(".pad .left"))
    eventually(lambda: len(b.taken()) >= 4, "holding Left does not repeat", lambda: repr(b.taken()))
    b.touch("touchEnd")
    b.frames(2)
    held = len(b.taken())
    b.frames(15)
    if len(b.taken()) != held or set(b.taken()) != {"\tArrowLeft\tArrowLeft"}:
        raise Failure("after letting go of Left the module took %r" % b.taken()[held - 1:])
    before = score_ink(b.picture())
    tap_and_take(s, ".pad .drop", "\tSpace\t ")
    s.wait_for(lambda p: score_ink(p) != before, "Drop scored nothing")
    tap_and_take(s, ".pad .end", "\tEscape\tEscape")
    s.result_screen(1)
    s.wait_for_stored(lambda t: t is not None and record_name(t, 1) == b"ann", "ann's result is not stored")
    # Turned across, the page lays itself out again; nothing covers the picture.
    b.emulate(PHONE[1], PHONE[0], PHONE[2], touch=True)
    last = {}

    def laid_out():
        last["layout"] = b.js(LAYOUT)
        last["fault"] = layout_fault(last["layout"], True, None)
        return last["fault"] is None

    eventually(laid_out, "turned across, the page is not laid out again",
               lambda: "%s; %s" % (last.get("fault"), json.dumps(last.get("layout"))))
    # With a fine pointer: no buttons, and no field for the name.
    b.emulate(1024, 768, 1, touch=False)
    b.driver.refresh()
    s.wait_for_title()
    shown = [selector for _, selector, _ in TOUCH_BUTTONS if b.js(
        "return document.querySelector(arguments[0]).getClientRects().length > 0;", selector)]
    if shown:
        raise Failure("with a fine pointer the page shows %s" % shown)
    s.first_table()
    if b.shown("name-form") or b.focused() != "canvas":
        raise Failure("with a fine pointer the first table shows the name field (focus on %r)" % b.focused())


# ---- Small phones ----

# Phones by touch: the smallest, an upright one below its status bar, one across (the
# picture then the whole height), and one across with a notch on either side and the
# home indicator at the bottom.
SMALL_SCREENS = [
    # width, height, pixel ratio, the safe area's insets: top, right, bottom, left
    (320, 480, 2, (0, 0, 0, 0)),
    (375, 667, 2, (20, 0, 0, 0)),
    (844, 390, 3, (0, 0, 0, 0)),
    (844, 390, 3, (0, 47, 21, 47)),
]
SMALLEST_TOUCH_CONTROL = 44  # CSS pixels across and down
GESTURE_MARGIN = 24  # CSS pixels the buttons keep from the screen's edges they face

CONTROLS = """
    const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const shown = e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    return { canvas: box(document.getElementById('canvas')),
             controls: [...document.querySelectorAll('#screen button, #screen summary, #screen input')].filter(shown)
               .map(e => [e.getAttribute('aria-label') || e.textContent.trim() || e.id, box(e), !!e.closest('.pad')]) };"""


def small_screen_fault(b, width, height, insets):
    """What is wrong with the controls' places and sizes, or None."""
    top, right, bottom, left = insets
    found = b.js(CONTROLS)
    landscape = width > height
    for name, (l, t, r, bt), on_pad in found["controls"] + [("the picture", found["canvas"], False)]:
        if l < left - 0.02 or t < top - 0.02 or r > width - right + 0.02 or bt > height - bottom + 0.02:
            return "%s reaches out of the safe area: %s" % (name, [l, t, r, bt])
        if name != "the picture" and (r - l < SMALLEST_TOUCH_CONTROL - 0.02 or bt - t < SMALLEST_TOUCH_CONTROL - 0.02):
            return "%s is %.1f x %.1f" % (name, r - l, bt - t)
        if on_pad and (l < GESTURE_MARGIN - 0.02 or r > width - GESTURE_MARGIN + 0.02 or
                       landscape and (t < GESTURE_MARGIN - 0.02 or bt > height - GESTURE_MARGIN + 0.02)):
            return "%s is within %d px of an edge: %s" % (name, GESTURE_MARGIN, [l, t, r, bt])
    return None


def slide(b, start, end, until, what):
    """A finger put on START, slid to END and held there until UNTIL() is true."""
    b.touch("touchStart", start)
    steps = 4
    for i in range(1, steps + 1):
        b.touch("touchMove", (start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps))
    try:
        eventually(until, what, lambda: "the module took %r" % b.taken())
    finally:
        b.touch("touchEnd")


def case_small_screens(s):
    b = s.start()
    for width, height, ratio, insets in SMALL_SCREENS:
        shape = "%d x %d, safe area inset by %s" % (width, height, insets)
        try:
            b.emulate(width, height, ratio, touch=True)
            b.cdp("Emulation.setSafeAreaInsetsOverride", {"insets": dict(zip(("top", "right", "bottom", "left"), insets))})
            s.open()
            for help_open in (True, False):
                b.js("const help = document.getElementById('help');"
                     "if (help.open !== arguments[0]) help.querySelector('summary').click();", help_open)
                eventually(lambda: small_screen_fault(b, width, height, insets) is None,
                           "the help %s" % ("open" if help_open else "folded"),
                           lambda: small_screen_fault(b, width, height, insets))
            picture = b.js(CONTROLS)["canvas"]
            if width > height and insets == (0, 0, 0, 0) and not near(picture[3] - picture[1], height, 0.05):
                raise Failure("across, the picture is %.2f px tall, not the whole height" % (picture[3] - picture[1]))
            # The name field takes the buttons' place: the picture stays as it is. The field
            # stops at the game's 8 characters.
            b.tap("#picture")
            eventually(lambda: b.focused() == "name", "no name field on the first table")
            eventually(lambda: small_screen_fault(b, width, height, insets) is None, "with the name field",
                       lambda: small_screen_fault(b, width, height, insets))
            if b.js(CONTROLS)["canvas"] != picture:
                raise Failure("with the name field the picture is %s, not %s" % (b.js(CONTROLS)["canvas"], picture))
            b.watch_taken()
            b.cdp("Input.insertText", {"text": "Alexandraxx"})
            s.wait_for(well_shown, "no game after the name")
            if b.taken() != ["\t\t" + c for c in "Alexandr"]:
                raise Failure("typing Alexandraxx gave the module %r" % b.taken())
            if b.js(CONTROLS)["canvas"] != picture:
                raise Failure("in the game the picture is %s, not %s" % (b.js(CONTROLS)["canvas"], picture))
            # A finger slid from Left onto Right: Left lets go, Right is pressed (and
            # repeats while held), and the piece goes right.
            start = piece_box(s.wait_for(lambda p: piece_box(p) is not None, "no piece in the well"))
            b.watch_taken()
            slide(b, b.centre(".pad .left"), b.centre(".pad .right"),
                  lambda: b.taken().count("\tArrowRight\tArrowRight") >= 3, "a finger slid from Left onto Right")
            taken = b.taken()
            first_right = taken.index("\tArrowRight\tArrowRight")
            if taken[0] != "\tArrowLeft\tArrowLeft" or "\tArrowLeft\tArrowLeft" in taken[first_right:]:
                raise Failure("a finger slid from Left onto Right gave the module %r" % taken)
            s.wait_for(lambda p: piece_box(p)[0] > start[0], "a finger slid from Left onto Right did not move the piece right")
            s.no_error()
        except Failure as failure:
            raise Failure("%s: %s" % (shape, failure))
    b.cdp("Emulation.setSafeAreaInsetsOverride", {"insets": {}})


# ---- End game ----

def end_game_disabled(b):
    return b.js("return document.querySelector('.pad .end').disabled;")


def end_tap_does_nothing(s, where, still):
    """On a screen that waits for a key, a tap of End game: the button is out of play,
    the module takes nothing, and the program goes on showing what STILL checks."""
    b = s.browser
    if not end_game_disabled(b):
        raise Failure("on %s End game is not disabled" % where)
    b.watch_taken()
    b.tap(".pad .end")
    b.frames(10)
    if b.taken():
        raise Failure("on %s a tap of End game reached the module as %r" % (where, b.taken()))
    s.wait_for(still, "after a tap of End game on %s the program no longer shows it" % where)


# The second tap of End game in a game: at once, and a quarter of a second after the
# first (the result screen's pause).
SECOND_TAPS = [("at once", 0), ("a quarter of a second later", 0.25)]


def case_end_game(s):
    b = s.start()
    b.emulate(*PHONE, touch=True)
    s.open()
    end_tap_does_nothing(s, "the title", s.shows_title)
    b.tap("#picture")
    s.wait_for(table_shown, "a tap on the title does not show the result table")
    eventually(lambda: b.focused() == "name", "no name field on the first table")
    b.cdp("Input.insertText", {"text": "end"})
    b.key_event("Enter", "Enter", 13, "\r")
    for what, later in SECOND_TAPS:
        s.wait_for(well_shown, "no game")
        eventually(lambda: not end_game_disabled(b), "in a game End game is disabled")
        # Two taps in a game end the game alone: the result screen comes, and its key
        # goes on to the next game. A drop first puts the result in row 1.
        before = score_ink(b.picture())
        b.tap(".pad .drop")
        s.wait_for(lambda p: score_ink(p) != before, "Drop scored nothing")
        b.watch_taken()
        b.tap(".pad .end")
        time.sleep(later)
        b.tap(".pad .end")
        s.result_screen(1)
        if b.taken() != ["\tEscape\tEscape"]:
            raise Failure("two taps of End game %s reached the module as %r" % (what, b.taken()))
        end_tap_does_nothing(s, "a result table", lambda p: table_shown(p) and row_highlighted(p, 1))
        b.tap("#picture")
    s.wait_for(well_shown, "no game after the last result table")
    s.no_error()


# ---- Two tabs ----

def at_moment(b, script, when):
    """Runs SCRIPT in the page at the wall-clock moment WHEN (ms since the epoch)."""
    b.js("setTimeout(() => { %s }, arguments[0] - Date.now());" % script, when)


KEY_X = "document.getElementById('canvas').dispatchEvent(new KeyboardEvent('keydown', { key: 'x', code: 'KeyX', bubbles: true }));"


def case_tabs(s):
    s.need_headless()
    b = s.start()
    driver = b.driver
    tabs = {}

    def to(name):
        driver.switch_to.window(tabs[name])

    def begin(name, player):
        """The tab NAME (a window of its own, both shown at once) from the title into a
        game of PLAYER's."""
        if name not in tabs:
            if tabs:
                driver.switch_to.new_window("window")
            tabs[name] = driver.current_window_handle
        to(name)
        s.open()
        s.first_table()
        s.name_and_start(player)

    def shows_stored(name, player, what):
        """The table the tab shows is the stored one (the row of PLAYER, bytes, aside)."""
        to(name)
        stored = b.stored()
        reference = s.headless.first_table(stored)
        s.wait_for(lambda p: table_rows_equal(p, reference, row_of(stored, player)),
                   "%s: tab %s does not show the table as stored (%s)" % (what, name, names(stored)))

    # One after the other, in both orders: each is ranked against the table as stored,
    # and its result screen shows the other's result.
    begin("A", "aaa")
    begin("B", "bbb")
    # The one ending first betters its result each time (each drop scores 10 or more),
    # so a table ranked against an older one would lose it.
    for first, second in (("A", "B"), ("B", "A")):
        drops = {"A": 1, "B": 2} if first == "A" else {"B": 3, "A": 1}
        to(first)
        s.drops_and_end(drops[first])
        first_player = b"aaa" if first == "A" else b"bbb"
        s.wait_for_stored(lambda t: t is not None and first_player in names(t), "%s's result is not stored" % first)
        first_score = score_of(b.stored(), first_player)
        to(second)
        s.drops_and_end(drops[second])
        second_player = b"bbb" if first == "A" else b"aaa"
        s.wait_for_stored(lambda t: t is not None and {first_player, second_player} <= set(names(t)),
                          "%s first: the table does not hold both results" % first)
        if score_of(b.stored(), first_player) != first_score:
            raise Failure("%s first: %s's score went from %s to %s" % (
                first, first_player, first_score, score_of(b.stored(), first_player)))
        shows_stored(second, second_player, "%s first" % first)
        to(first)
        s.next_game()
        to(second)
        s.next_game()
    # A tab that has stood on its title meanwhile shows the other's new result on its
    # first table, exactly as stored.
    to("A")
    driver.refresh()
    s.wait_for_title()
    begin("B", "eee")
    s.drops_and_end(1)
    s.wait_for_stored(lambda t: t is not None and b"eee" in names(t), "eee's result is not stored")
    stored = b.stored()
    to("A")
    s.first_table()
    s.wait_for_picture(s.headless.first_table(stored), "the first table does not show the table as stored")
    # Two games ending at the same moment both land.
    s.name_and_start("ccc")
    s.hard_drop()
    begin("B", "ddd")
    s.hard_drop()
    when = b.js("return Date.now();") + 1500
    for name in ("A", "B"):
        to(name)
        at_moment(b, KEY_X, when)
    s.wait_for_stored(lambda t: t is not None and {b"ccc", b"ddd"} <= set(names(t)),
                      "two games ending together: the table does not hold both")
    for name in ("A", "B"):
        to(name)
        s.wait_for(table_shown, "tab %s shows no result screen" % name)
        s.no_error()
    # The lock across tabs under a storm of saves: each tab, as its program does, takes
    # the lock, reads the table as stored (a count in its first four bytes), stores it
    # counted on and lets the lock go, again and again at once with the other tab. A
    # view of the table from before the other tab's last save would lose a count.
    b.store(base64.b64encode(bytes(4)).decode())
    for name in ("A", "B"):
        to(name)
        b.js(SAVE_STORM, SAVE_STORM_ROUNDS)
    for name in ("A", "B"):
        to(name)
        eventually(lambda: b.js("return storm.done;"), "tab %s: the saves did not end" % name,
                   lambda: b.js("return String(storm.error);"))
    counted = struct.unpack("<I", b.stored()[:4])[0]
    if counted != 2 * SAVE_STORM_ROUNDS:
        raise Failure("of %d saves under the lock the table counts %d" % (2 * SAVE_STORM_ROUNDS, counted))


SAVE_STORM_ROUNDS = 300
SAVE_STORM = """
    window.storm = { done: false, error: null };
    (async () => {
      for (let i = 0; i < arguments[0]; ++i) {
        if (!await QuadronPage.lockTable(20000)) throw new Error('the lock was not had');
        const bytes = Module.FS.readFile('/home/web_user/rcrdlsta');
        const count = bytes.length >= 4 ? new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true) : 0;
        const next = new Uint8Array(4);
        new DataView(next.buffer).setUint32(0, count + 1, true);
        QuadronPage.saveTable(next);
        QuadronPage.unlockTable();
      }
    })().then(() => { storm.done = true; }, error => { storm.error = error; });"""


# ---- Storage refused ----

FILL_STORAGE = """
    let chunk = 'x'.repeat(1 << 20), i = 0;
    for (;;) {
      try { localStorage.setItem('fill' + i, chunk); ++i; }
      catch (error) { if (chunk.length === 1) break; chunk = chunk.slice(0, chunk.length >> 1); }
    }
    return i;"""
REFUSALS = [
    # name, the browser's settings, a script before the first table, what the page says
    ("full", None, FILL_STORAGE, "its storage for this site is full"),
    ("blocked", {"profile.default_content_setting_values.cookies": 2}, None, "it does not let this site keep data"),
]
REFUSAL_WORDS = "This browser did not keep the result table: %s. Results of this visit are kept until the page is closed."


def case_storage(s):
    for name, prefs, prepare, reason in REFUSALS:
        try:
            b = s.start(prefs)
            s.open()
            if prepare:
                b.js(prepare)
            s.first_table()
            eventually(lambda: b.shown("storage-notice"), "the page does not say the table was not kept")
            text = b.js("return document.getElementById('storage-notice-text').textContent;")
            if text != REFUSAL_WORDS % reason:
                raise Failure("the page says %r" % text)
            if b.js("return document.getElementById('storage-notice').getAttribute('role');") != "status":
                raise Failure("the notice is not told to screen readers")
            # The run keeps its table: after a game scoring nothing, the first game's result
            # is still the best, in row 1.
            s.name_and_start("ann")
            s.drops_and_end(1)
            s.result_screen(1)
            b.driver.find_element("id", "storage-notice-close").click()
            s.next_game()
            b.keys("x")
            s.result_screen(1)
            # Once: the notice does not come back.
            b.frames(3)
            if b.shown("storage-notice"):
                raise Failure("the notice came back")
            if b.js("try { return localStorage.getItem(arguments[0]); } catch (e) { return null; }", TABLE_KEY):
                raise Failure("a table was stored after all")
            s.no_error()
        except Failure as failure:
            raise Failure("storage %s: %s" % (name, failure))
        finally:
            s.browser.close()
            s.browser = None


# ---- Storage that does not answer ----

# Before any script of the page: a step of the browser's storage that never answers.
STUCK_STORES = [
    # name, the stand-in, what the page says
    ("IndexedDB's open", "IDBFactory.prototype.open = function () { return {}; };",
     "its storage for this site did not answer"),
    ("IndexedDB's reads", "IDBObjectStore.prototype.get = function () { return {}; };",
     "its storage for this site did not answer"),
    ("the lock across tabs", "LockManager.prototype.request = function () { return new Promise(() => {}); };",
     "another tab of this site kept it locked"),
]
HELD_LOCKS = """
    const done = arguments[arguments.length - 1];
    navigator.locks.query().then(state => done(state.held.map(lock => lock.name)), () => done(null));"""


def case_stuck_storage(s):
    for name, stand_in, reason in STUCK_STORES:
        try:
            b = s.start(before=stand_in)
            s.open()
            s.first_table()
            s.name_and_start("ann")
            # The save fails within the lock's patience: the result screen comes with
            # the run's table, the page says why, the lock goes, and the table stored
            # (the default one, made on the first table) stays as it was.
            s.drops_and_end(1)
            s.result_screen(1)
            eventually(lambda: b.shown("storage-notice"), "the page does not say the table was not kept")
            text = b.js("return document.getElementById('storage-notice-text').textContent;")
            if text != REFUSAL_WORDS % reason:
                raise Failure("the page says %r" % text)
            if b.driver.execute_async_script(HELD_LOCKS):
                raise Failure("the lock is still held: %r" % b.driver.execute_async_script(HELD_LOCKS))
            if b"ann" in names(b.stored()):
                raise Failure("the result was stored after all")
            # The next game's save fails the same way and freezes nothing; Esc still ends
            # the program from the result table.
            s.next_game()
            s.drops_and_end(1)
            s.wait_for(lambda p: table_shown(p) and row_highlighted(p, 1), "no result screen after the second game")
            b.keys(ESCAPE)
            eventually(lambda: b.notice() is not None and "has ended" in b.notice(),
                       "Esc on the result table does not end the program")
        except Failure as failure:
            raise Failure("%s never answering: %s" % (name, failure))
        finally:
            s.browser.close()
            s.browser = None


# ---- Closing during a game ----

def case_pagehide(s):
    b = s.start()
    home = None
    rows = [
        ("reload", "rel", lambda: b.driver.refresh()),
        ("another page", "nav", lambda: b.driver.get(s.url + "elsewhere.html")),
        ("the tab closed", "clo", lambda: (b.driver.close(), b.driver.switch_to.window(home))),
    ]
    for what, player, leave in rows:
        if what == "the tab closed":
            home = b.driver.current_window_handle
            b.driver.switch_to.new_window("tab")
        s.open()
        s.first_table()
        s.name_and_start(player)
        s.hard_drop()
        leave()
        s.wait_for_stored(lambda t: t is not None and (score_of(t, player.encode()) or 0) > 0,
                          "%s during a game: the game is not stored" % what)
        if what == "another page":
            # Back again, the page starts afresh.
            b.driver.back()
            s.wait_for_title()
            s.no_error()


# ---- A hidden page ----

def window_state(b, state):
    window = b.cdp("Browser.getWindowForTarget")["windowId"]
    b.cdp("Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": state}})


def freeze_then_resume(b):
    b.cdp("Page.setWebLifecycleState", {"state": "frozen"})
    b.cdp("Page.setWebLifecycleState", {"state": "active"})


HIDDEN_ROWS = [
    # how the page is hidden, and shown again
    ("minimised", lambda b: window_state(b, "minimized"), lambda b: window_state(b, "normal")),
    ("frozen, then resumed hidden", freeze_then_resume,
     lambda b: (window_state(b, "minimized"), window_state(b, "normal"))),
]
HIDDEN_SECONDS = 2.5  # four gravity steps at the starting delay


def case_hidden(s):
    b = s.start()
    s.open()
    s.first_table()
    s.name_and_start("hid")
    for what, hide, show in HIDDEN_ROWS:
        try:
            # The piece falls while the page is shown...
            start = piece_box(s.wait_for(lambda p: piece_box(p) is not None, "no piece"))
            s.wait_for(lambda p: piece_box(p) is not None and piece_box(p)[1] > start[1], "the piece does not fall")
            hide(b)
            eventually(lambda: b.js("return document.hidden;"), "the page is not hidden")
            before, clock = b.picture(), b.js("return QuadronPage.programTime();")
            time.sleep(HIDDEN_SECONDS)
            # ...not at all while it is hidden, and the program sees no time pass...
            if b.picture() != before:
                raise Failure("the picture changed while the page was hidden")
            if b.js("return QuadronPage.programTime();") != clock:
                raise Failure("the program's clock ran while the page was hidden")
            show(b)
            eventually(lambda: not b.js("return document.hidden;"), "the page is not shown again")
            # ...and on when it is shown again.
            box = piece_box(before)
            s.wait_for(lambda p: piece_box(p) is not None and piece_box(p)[1] > box[1],
                       "the piece does not fall on after the page is shown again")
            s.no_error()
        except Failure as failure:
            raise Failure("%s: %s" % (what, failure))
    # The result is stamped with the wall clock's time.
    s.hard_drop()
    b.keys("x")
    s.result_screen(1)
    s.wait_for_stored(lambda t: t is not None and record_name(t, 1) == b"hid", "the result is not stored")
    hour, minute = struct.unpack("<hh", b.stored()[17:21])
    now = datetime.datetime.now()
    stamped = now.replace(hour=hour, minute=minute, second=0, microsecond=0)
    if abs((now - stamped).total_seconds()) > 120:
        raise Failure("the result is stamped %02d.%02d at %s" % (hour, minute, now.strftime("%H.%M")))


# ---- Offline and installable ----

def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def corner_rgba(data):
    """The top left pixel of a PNG's bytes, as (red, green, blue, alpha)."""
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        f.write(data)
        f.flush()
        _, _, channels, rows = png_reader.read_png(f.name)
    return tuple(rows[0][:3]) + ((rows[0][3],) if channels == 4 else (255,))


def fetch(url):
    import urllib.request
    with urllib.request.urlopen(url, timeout=10) as response:
        return response.read()


def kept_offline(s, b):
    """Waits until the service worker has the page's files and controls the page."""
    eventually(lambda: b.js("return !!navigator.serviceWorker.controller;"), "no service worker controls the page")
    return b.driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; caches.keys().then(done, () => done(null));")


def case_offline(s):
    b = s.start()
    s.open()
    caches_then = kept_offline(s, b)
    if not caches_then or len(caches_then) != 1 or not caches_then[0].startswith("quadron-"):
        raise Failure("the caches are %r" % caches_then)
    # Installable, with the manifest's icons of 192 and 512 px.
    errors = b.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
    if errors:
        raise Failure("Chromium does not find the page installable: %r" % errors)
    manifest = b.cdp("Page.getAppManifest")
    if manifest.get("errors"):
        raise Failure("the manifest has errors: %r" % manifest["errors"])
    data = json.loads(manifest["data"])
    expected = {"name": "QUADRON", "short_name": "QUADRON", "display": "standalone",
                "theme_color": "#000000", "background_color": "#000000"}
    got = {key: data.get(key) for key in expected}
    if got != expected:
        raise Failure("the manifest says %r" % got)
    # Each size for any use and maskable, this one on black to its corners.
    sizes = {}
    for icon in data["icons"]:
        image = fetch(s.url + icon["src"])
        sizes[(icon["purpose"], icon["sizes"])] = png_size(image)
        if icon["purpose"] == "maskable" and corner_rgba(image) != (0, 0, 0, 255):
            raise Failure("the maskable icon %s is not on black: its corner is %r" % (icon["src"], corner_rgba(image)))
    if sizes != {(purpose, size): (int(size[:3]),) * 2 for purpose in ("any", "maskable") for size in ("192x192", "512x512")}:
        raise Failure("the manifest's icons are %r" % sizes)
    # The server gone, a reload shows the title and plays.
    s.server.shutdown()
    s.server.server_close()
    b.driver.refresh()
    s.wait_for_title()
    s.first_table()
    s.name_and_start("off")
    s.hard_drop()
    s.no_error()
    # A new build of the site replaces the cached one on the next visit.
    with tempfile.TemporaryDirectory() as work:
        site = os.path.join(work, "site")
        shutil.copytree(s.site, site)
        server, url = serve(site)
        try:
            b.driver.get(url)
            s.wait_for_title()
            old = kept_offline(s, b)
            new_build(site)
            b.driver.refresh()
            eventually(lambda: shows_new_build(b), "after a new build the page still shows the old one")
            s.wait_for_title()
            new = kept_offline(s, b)
            if len(new) != 1 or new == old:
                raise Failure("after a new build the caches are %r (before: %r)" % (new, old))
        finally:
            server.shutdown()
            server.server_close()


def new_build(site):
    """A new build of the site in SITE: page.css changed, the worker written anew."""
    with open(os.path.join(site, "page.css"), "a") as f:
        f.write("\n#screen { --build: 2; }\n")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web")
    subprocess.run([shutil.which("cmake") or "cmake", "-DSITE=" + site,
                    "-DTEMPLATE=" + os.path.join(source, "service-worker.js.in"),
                    "-P", os.path.join(source, "service_worker.cmake")], check=True, timeout=60)


def shows_new_build(b):
    return b.js("return getComputedStyle(document.getElementById('screen')).getPropertyValue('--build').trim();") == "2"


def case_first_visit(s):
    b = s.start()
    with tempfile.TemporaryDirectory() as work:
        site = os.path.join(work, "site")
        shutil.copytree(s.site, site)
        downloads = collections.Counter()
        server, url = serve(site, cached=True, downloads=downloads)
        try:
            # The first visit: the page and the service worker between them fetch every
            # file of the site once.
            b.driver.get(url)
            s.wait_for_title()
            kept_offline(s, b)
            files = sorted(name for name in os.listdir(site) if os.path.isfile(os.path.join(site, name)))
            counts = {name: downloads[name] for name in files}
            if set(counts.values()) != {1} or set(downloads) - set(files):
                raise Failure("a first visit downloaded %r" % dict(downloads))
            # A new build: the changed file is downloaded again, into the new cache; the
            # others are not.
            new_build(site)
            b.driver.refresh()
            eventually(lambda: shows_new_build(b), "after a new build the page still shows the old one")
            s.wait_for_title()
            again = {name: downloads[name] - counts[name] for name in files if name != "service-worker.js"}
            if again != dict({name: 0 for name in again}, **{"page.css": 1}):
                raise Failure("after a new build the downloads were %r" % {n: c for n, c in again.items() if c})
        finally:
            server.shutdown()
            server.server_close()


# ---- Clicks beside the picture ----

def case_margin_click(s):
    b = s.start()
    b.emulate(1600, 700)
    s.open()
    s.first_table()
    s.name_and_start("mar")
    places = {
        "the margin left of the picture": lambda: (5, 350),
        "the help beside the picture": lambda: b.centre("#help-text p"),
        "the bar below the full-screen button": lambda: (b.js("return document.getElementById('bar')"
                                                              ".getBoundingClientRect().left + 4;"), 690),
    }
    for what, where in places.items():
        b.click_at(where())
        b.watch_taken()
        b.keys(ARROW_LEFT, ARROW_RIGHT)
        eventually(lambda: len(b.taken()) >= 2, "after a click on %s the keys do not reach the game" % what,
                   lambda: "it took %r; the focus is on %r" % (b.taken(), b.focused()))
        if b.taken() != ["\tArrowLeft\tArrowLeft", "\tArrowRight\tArrowRight"]:
            raise Failure("after a click on %s the module took %r" % (what, b.taken()))
        if b.js("return scrollX + scrollY;") != 0:
            raise Failure("the page scrolled")
    s.no_error()


# ---- A game controller ----

# Before any script of the page: a stand-in for the controllers (window.pad, once the
# test makes one), and a count of every touch of the gamepad API, in window.padCalls.
PAD_COUNTER = """
    window.padCalls = [];
    Navigator.prototype.getGamepads = function () {
      padCalls.push('getGamepads');
      return [window.pad ?? null, null, null, null];
    };
    const add = EventTarget.prototype.addEventListener;
    EventTarget.prototype.addEventListener = function (type, ...rest) {
      if (String(type).startsWith('gamepad')) padCalls.push('addEventListener ' + type);
      return add.call(this, type, ...rest);
    };
    for (const name of ['ongamepadconnected', 'ongamepaddisconnected']) {
      Object.defineProperty(window, name, { configurable: true, get: () => null, set: () => padCalls.push(name) });
    }"""
PAD_STAND_IN = """
    window.pad = { index: 0, id: 'stand-in', connected: true, mapping: 'standard', timestamp: 0,
                   buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
                   axes: [0, 0, 0, 0] };
    window.dispatchEvent(new Event('gamepadconnected'));"""
# What the page hands the program (Module._quadron_gamepad and _quadron_gamepad_gone),
# each with what the program answered, in window.handed: [index, buttons, x, y, press]
# and ['gone', index]. Accessors, as the runtime's first call of an export puts the export
# itself in place of its stub.
HANDED_WATCH = """
    if (!window.handed) {
      window.handed = [];
      let reading = Module._quadron_gamepad, gone = Module._quadron_gamepad_gone;
      Object.defineProperty(Module, '_quadron_gamepad', { configurable: true, set: f => { reading = f; },
        get: () => (...args) => { const press = reading(...args); handed.push([...args, press]); return press; } });
      Object.defineProperty(Module, '_quadron_gamepad_gone', { configurable: true, set: f => { gone = f; },
        get: () => index => { handed.push(['gone', index]); return gone(index); } });
    }"""
# The standard mapping's buttons.
PAD_A, PAD_B, PAD_BACK, PAD_START, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT = 0, 1, 8, 9, 12, 13, 14, 15


def bit(*buttons):
    return sum(1 << button for button in buttons)


# What the test does to the stand-in; the reading the page then hands over (buttons, x,
# y); how many of its readings make a press (the program's mapping, which the program's
# own tests check key by key, gives the key noted); and where the piece goes.
PAD_ROWS = [
    ("D-pad left", "pad.buttons[14].pressed = true", (bit(PAD_LEFT), 0, 0), 1, "left"),  # ←
    ("D-pad left held", "", (bit(PAD_LEFT), 0, 0), 0, None),
    ("D-pad left let go", "pad.buttons[14].pressed = false", (0, 0, 0), 0, None),
    ("D-pad right", "pad.buttons[15].pressed = true", (bit(PAD_RIGHT), 0, 0), 1, "right"),  # →
    ("D-pad right let go", "pad.buttons[15].pressed = false", (0, 0, 0), 0, None),
    ("D-pad down", "pad.buttons[13].pressed = true", (bit(PAD_DOWN), 0, 0), 1, None),  # ↓
    ("D-pad down let go", "pad.buttons[13].pressed = false", (0, 0, 0), 0, None),
    ("D-pad up", "pad.buttons[12].pressed = true", (bit(PAD_UP), 0, 0), 1, None),  # ↑
    ("D-pad up let go", "pad.buttons[12].pressed = false", (0, 0, 0), 0, None),
    ("A", "pad.buttons[0].pressed = true", (bit(PAD_A), 0, 0), 1, None),  # ↑
    ("A let go", "pad.buttons[0].pressed = false", (0, 0, 0), 0, None),
    ("B", "pad.buttons[1].pressed = true", (bit(PAD_B), 0, 0), 1, "drop"),  # space: a new piece, high up
    ("B let go", "pad.buttons[1].pressed = false", (0, 0, 0), 0, None),
    ("stick left past half way", "pad.axes[0] = -0.8", (0, -0.8, 0), 1, "left"),  # ←
    ("stick back to 0.45", "pad.axes[0] = -0.45", (0, -0.45, 0), 0, None),
    ("stick left again from 0.45", "pad.axes[0] = -0.8", (0, -0.8, 0), 0, None),
    ("stick back within 3/8", "pad.axes[0] = -0.3", (0, -0.3, 0), 0, None),
    ("stick left past half way again", "pad.axes[0] = -0.8", (0, -0.8, 0), 1, "left"),  # ←
    ("stick straight right", "pad.axes[0] = 0.9", (0, 0.9, 0), 1, "right"),  # →
    ("stick centred", "pad.axes[0] = 0", (0, 0, 0), 0, None),
    ("stick down", "pad.axes[1] = 0.7", (0, 0, 0.7), 1, None),  # ↓
    ("stick up", "pad.axes[1] = -0.7", (0, 0, -0.7), 1, None),  # ↑
    ("stick centred again", "pad.axes[1] = 0", (0, 0, 0), 0, None),
    ("X, Y, the shoulders, the triggers, the right stick",
     "for (const i of [2, 3, 4, 5, 6, 7, 10, 11, 16]) pad.buttons[i].pressed = true; pad.axes[2] = 1; pad.axes[3] = -1",
     (bit(2, 3, 4, 5, 6, 7, 10, 11, 16), 0, 0), 0, None),
    ("all of them let go", "for (const i of [2, 3, 4, 5, 6, 7, 10, 11, 16]) pad.buttons[i].pressed = false;"
     " pad.axes[2] = 0; pad.axes[3] = 0", (0, 0, 0), 0, None),
    ("B", "pad.buttons[1].pressed = true", (bit(PAD_B), 0, 0), 1, "drop"),  # space
    ("B let go", "pad.buttons[1].pressed = false", (0, 0, 0), 0, None),
    ("Start", "pad.buttons[9].pressed = true", (bit(PAD_START), 0, 0), 1, None),  # Enter
    ("Start let go", "pad.buttons[9].pressed = false", (0, 0, 0), 0, None),
    ("Start pressed a little (a value of 0.4)", "pad.buttons[9].value = 0.4", (0, 0, 0), 0, None),
    ("Start pressed further (0.75), not said pressed", "pad.buttons[9].value = 0.75", (bit(PAD_START), 0, 0), 1,
     None),  # Enter
    ("Start let go again", "pad.buttons[9].value = 0", (0, 0, 0), 0, None),
]


def controller_asked(b):
    return b.js("return document.getElementById('controller').getAttribute('aria-pressed');") == "true"


def pad_calls(b):
    return b.js("return padCalls.length;")


def score_pixels(p):
    return [p.pixels[y * WIDTH + 460:(y + 1) * WIDTH] for y in range(419, 448)]


# Rows of the well without a piece's pixels, more than this many, part the falling piece
# from those landed below it.
PIECE_GAP = 8


def falling_piece_left(p):
    """The left edge of the topmost piece in the well (the one falling, while it is
    above those landed), or None."""
    cells = piece_pixels(p)
    if not cells:
        return None
    rows = sorted({y for _, y in cells})
    bottom = rows[0]
    for y in rows[1:]:
        if y - bottom > PIECE_GAP:
            break
        bottom = y
    return min(x for x, y in cells if y <= bottom)


def check_pad_row(s, what, change, reading, presses, goes):
    """One change to the stand-in: what the page hands over for it, what the program
    makes of it, and the piece."""
    b = s.browser
    before = s.wait_for(lambda p: piece_box(p) is not None, "%s: no piece in the well" % what)
    left, score = falling_piece_left(before), score_pixels(before)
    b.js("handed.length = 0; " + change)
    made = lambda: sum(1 for r in b.js("return handed;") if r[0] != "gone" and r[4])  # noqa: E731
    if presses:
        eventually(lambda: made() >= presses, "%s: no reading the page handed over made a press" % what,
                   lambda: repr(b.js("return handed;")))
    b.frames(4)  # the page looks at the controller once a frame
    handed = [r for r in b.js("return handed;") if r[0] != "gone"]
    if not handed or any(tuple(r[1:4]) != reading for r in handed):
        raise Failure("%s: the page handed over %r, not %r" % (what, handed, reading))
    if made() != presses:
        raise Failure("%s: %d of the readings made a press, not %d" % (what, made(), presses))
    if goes in ("left", "right"):
        moved = s.wait_for(lambda p: falling_piece_left(p) not in (None, left), "%s: the piece did not move" % what)
        if (falling_piece_left(moved) < left) != (goes == "left"):
            raise Failure("%s: the piece went the wrong way" % what)
    elif goes == "drop":
        s.wait_for(lambda p: score_pixels(p) != score, "%s: the piece was not dropped" % what)


def case_gamepad(s):
    b = s.start(before=PAD_COUNTER)
    # Not asked for, no controller is looked for: not on the title, in a game or on a
    # result table.
    s.open()
    s.first_table()
    s.name_and_start("pad")
    s.drops_and_end(1)
    b.frames(10)
    if b.js("return padCalls;") or controller_asked(b):
        raise Failure("with no controller asked for, the page touched the gamepad API: %r" % b.js("return padCalls;"))
    # Asked for in a game, by the button with the controller.
    s.next_game()
    b.driver.find_element("id", "controller").click()
    if not controller_asked(b) or not b.js("return padCalls.length > 0;"):
        raise Failure("the button with the controller does not start looking for one")
    if b.focused() != "canvas":
        raise Failure("after the button with the controller the canvas does not have the focus")
    b.js(HANDED_WATCH)
    b.js(PAD_STAND_IN)
    b.frames(3)
    saves = b.js("return localStorage.getItem(arguments[0]);", WRITES_KEY)
    for row in PAD_ROWS:
        check_pad_row(s, *row)
    # Gone, the program is told, and the page looks no more until one connects; back with
    # Start held, that is no press.
    b.js("handed.length = 0; pad.connected = false;")
    eventually(lambda: ["gone", 0] in b.js("return handed;"), "the page did not tell the program the controller went")
    calls = pad_calls(b)
    b.frames(10)
    if pad_calls(b) > calls:
        raise Failure("with no controller connected the page still looks for one every frame")
    b.js("handed.length = 0; pad.connected = true; pad.buttons[9].pressed = true;"
         " dispatchEvent(new Event('gamepadconnected'));")
    check_pad_row(s, "back with Start held", "", (bit(PAD_START), 0, 0), 0, None)
    check_pad_row(s, "Start let go", "pad.buttons[9].pressed = false", (0, 0, 0), 0, None)
    # Back is Esc: the game ends and is recorded.
    check_pad_row(s, "Back", "pad.buttons[8].pressed = true", (bit(PAD_BACK), 0, 0), 1, None)
    s.wait_for(table_shown, "Back did not end the game")
    eventually(lambda: b.js("return localStorage.getItem(arguments[0]);", WRITES_KEY) != saves,
               "the game Back ended was not stored")
    s.no_error()
    # Remembered: the next visit looks at once; switched off, the one after does not.
    for asked in (True, False):
        b.driver.refresh()
        s.wait_for_title()
        if controller_asked(b) != asked or bool(b.js("return padCalls.length;")) != asked:
            raise Failure("after a reload the controller is%s asked for, and the page touched %r" % (
                "" if controller_asked(b) else " not", b.js("return padCalls;")))
        if asked:
            b.driver.find_element("id", "controller").click()
    b.frames(10)
    if b.js("return padCalls;"):
        raise Failure("switched off, the page touched the gamepad API: %r" % b.js("return padCalls;"))


class PadPlayer:
    """The hands on the stand-in controller: each change held until the page has read it
    (a look at the controllers after the change)."""

    def __init__(self, b):
        self.b = b
        self.change(PAD_STAND_IN)  # a controller's first reading only notes what is held

    def change(self, script):
        calls = self.b.js("(() => { %s })(); return padCalls.length;" % script)
        eventually(lambda: pad_calls(self.b) > calls, "the page did not look at the controller")

    def press(self, button):
        self.change("pad.buttons[%d].pressed = true;" % button)
        self.change("pad.buttons[%d].pressed = false;" % button)

    def push(self, axis, value):
        self.change("pad.axes[%d] = %s;" % (axis, value))
        self.change("pad.axes[%d] = 0;" % axis)


def prompt_band(p):
    return p.pixels[420 * WIDTH:]


# The name "BA" by controller: ↑ offers A, the stick up makes it B, A takes it; ↓ makes
# the offer A, → takes it.
NAME_BY_PAD = [
    ("↑", lambda hands: hands.press(PAD_UP)),
    ("the stick up", lambda hands: hands.push(1, -0.8)),
    ("A", lambda hands: hands.press(PAD_A)),
    ("↓", lambda hands: hands.press(PAD_DOWN)),
    ("→", lambda hands: hands.press(PAD_RIGHT)),
]


def case_gamepad_play(s):
    b = s.start(before=PAD_COUNTER)
    s.open()
    b.driver.find_element("id", "controller").click()  # the player's one choice, remembered
    hands = PadPlayer(b)
    # Start on the title is Enter: the first result table, which takes the name.
    hands.press(PAD_START)
    s.wait_for(table_shown, "Start on the title did not go on to the result table")
    for what, press in NAME_BY_PAD:
        before = prompt_band(b.picture())
        press(hands)
        s.wait_for(lambda p: prompt_band(p) != before, "the name entry shows nothing of %s" % what)
    s.wait_for(lambda p: p.count(YELLOW, 0, 420, WIDTH, 60) > 0, "no character offered in yellow")
    hands.press(PAD_START)
    s.wait_for(well_shown, "Start did not end the name")
    # The game: the stick moves the piece left, → moves it right, A turns it, B drops it,
    # Back ends the game.
    left = falling_piece_left(s.wait_for(piece_box, "no piece in the well"))
    hands.push(0, -0.8)
    left = falling_piece_left(s.wait_for(lambda p: (falling_piece_left(p) or left) < left,
                                         "the stick did not move the piece left"))
    hands.press(PAD_RIGHT)
    s.wait_for(lambda p: (falling_piece_left(p) or left) > left, "→ did not move the piece right")
    hands.press(PAD_A)
    score = score_pixels(b.picture())
    hands.press(PAD_B)
    s.wait_for(lambda p: score_pixels(p) != score, "B did not drop the piece")
    hands.press(PAD_BACK)
    s.result_screen(1)
    s.wait_for_stored(lambda t: t is not None and len(t) == TABLE_SIZE and record_name(t, 1) == b"BA"
                      and score_of(t, b"BA") > 0, "the stored table does not hold BA's result in record 1")
    # A later result table as ever: Start is the next game, Back there ends the game, and
    # Back on its result table the program.
    hands.press(PAD_START)
    s.wait_for(well_shown, "Start on the result table did not start the next game")
    hands.press(PAD_BACK)
    s.wait_for(lambda p: table_shown(p) and not well_shown(p), "Back did not end the second game")
    b.js("pad.buttons[8].pressed = true;")
    eventually(lambda: b.notice() is not None, "Back on the result table did not end the program")
    if "QUADRON has ended." not in b.notice():
        raise Failure("the page says %r" % b.notice())
    # Ended, the page looks no more.
    calls = pad_calls(b)
    b.frames(10)
    if pad_calls(b) > calls:
        raise Failure("the program has ended, and the page still looks at the controller")


# ---- The page's text ----

# Reads each shown control's colours: its text or icon against what is behind it, and
# its edge (border, else its own background) against the page around it.
CONTRASTS = """
    const rgb = text => { const m = text.match(/[\\d.]+/g).map(Number); return { c: m.slice(0, 3), a: m.length > 3 ? m[3] : 1 }; };
    const lum = c => { const l = c.map(v => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
                       return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]; };
    const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
    const behind = e => { for (; e; e = e.parentElement) { const b = rgb(getComputedStyle(e).backgroundColor); if (b.a > 0) return b.c; } return [255, 255, 255]; };
    const shown = e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    return [...document.querySelectorAll('button, summary, input')].filter(shown).map(e => {
      const style = getComputedStyle(e);
      const own = behind(e), around = behind(e.parentElement);
      // A control with a box of its own (a border, or a background unlike the page's) is
      // told by that box; one without, by its text alone.
      const border = parseFloat(style.borderTopWidth) > 0;
      const boxed = border || own.some((v, i) => v !== around[i]);
      const edge = boxed ? ratio(border ? rgb(style.borderTopColor).c : own, around) : 99;
      return [e.getAttribute('aria-label') || e.textContent.trim() || e.id, ratio(rgb(style.color).c, own), edge];
    });"""
MINIMUM_CONTRAST = 3.0


def check_contrasts(b, where):
    low = [(name, round(text, 2), round(edge, 2)) for name, text, edge in b.js(CONTRASTS)
           if text < MINIMUM_CONTRAST or edge < MINIMUM_CONTRAST]
    if low:
        raise Failure("%s: controls below %s : 1 (name, text, edge): %s" % (where, MINIMUM_CONTRAST, low))


def ax_nodes(b):
    return [node for node in b.cdp("Accessibility.getFullAXTree")["nodes"] if not node.get("ignored")]


def ax_text(b):
    return " ".join(str(node.get("name", {}).get("value", "")) for node in ax_nodes(b))


def case_page_text(s):
    b = s.start()
    s.open()
    help_text = b.js("return document.getElementById('help-text').textContent;")
    for words in ("Space", "Esc", "Alt", "Enter", "drops it at once", "turns it", "game controller"):
        if words not in help_text:
            raise Failure("the help does not say %r" % words)
    if not b.js("return document.getElementById('help').open;"):
        b.driver.find_element("css selector", "#help summary").click()
    told = ax_text(b)
    for words in ("How to play", "drops it at once, a point a row", "game controller"):
        if words not in told:
            raise Failure("screen readers are not told %r" % words)
    # Folded and open, as the player leaves it, after a reload too.
    states = ("folded", "open") if b.js("return document.getElementById('help').open;") else ("open", "folded")
    for state in states:
        b.driver.find_element("css selector", "#help summary").click()
        eventually(lambda: b.js("return document.getElementById('help').open;") == (state == "open"),
                   "the help is not %s" % state)
        eventually(lambda: b.js("return localStorage.getItem(arguments[0]);", HELP_KEY) == state,
                   "the page does not remember the help %s" % state)
        b.driver.refresh()
        s.wait_for_title()
        if b.js("return document.getElementById('help').open;") != (state == "open"):
            raise Failure("after a reload the help is not %s" % state)
        if b.focused() != "canvas":
            raise Failure("after the help was %s the keys are not the game's" % state)
    if b.js("const r = document.getElementById('help').getBoundingClientRect(),"
            " c = document.getElementById('canvas').getBoundingClientRect();"
            "return Math.min(r.right, c.right) > Math.max(r.left, c.left) && Math.min(r.bottom, c.bottom) > Math.max(r.top, c.top);"):
        raise Failure("the help covers the picture")
    check_contrasts(b, "with a fine pointer")
    # The keyboard's way out, which the help tells: Shift+Tab from the picture to the
    # help's fold, Tab on to the page's buttons, while every other key still plays; and
    # Shift+Tab back to the picture.
    if "Shift+Tab leaves the picture" not in help_text:
        raise Failure("the help does not tell the way out to the page's buttons")
    b.keys((SHIFT, TAB))
    way = [b.js("const e = document.activeElement; return e.id || e.tagName;")]
    for _ in range(2):
        b.keys(TAB)
        way.append(b.js("const e = document.activeElement; return e.id || e.tagName;"))
    if way != ["SUMMARY", "controller", "full-screen"]:
        raise Failure("Shift+Tab, then Tab twice, go to %r" % way)
    b.watch_taken()
    b.keys(ARROW_LEFT)
    eventually(lambda: b.taken() == ["\tArrowLeft\tArrowLeft"], "on the page's buttons the arrows do not play",
               lambda: repr(b.taken()))
    b.keys((SHIFT, TAB), (SHIFT, TAB), (SHIFT, TAB))
    if b.focused() != "canvas":
        raise Failure("Shift+Tab back from the page's buttons goes to %r, not the picture" % b.focused())
    # By touch: the help leads with the buttons; the buttons and the name field as screen
    # readers get them.
    b.emulate(*PHONE, touch=True)
    b.driver.refresh()
    s.wait_for_title()
    lead = b.js("return [...document.getElementById('help-text').children].find(e => e.getClientRects().length > 0).id;")
    if lead != "help-touch":
        raise Failure("by touch the help does not lead with the buttons but with %r" % lead)
    check_contrasts(b, "by touch")
    b.tap("#picture")
    eventually(lambda: b.focused() == "name", "no name field by touch")
    fields = [node.get("name", {}).get("value") for node in ax_nodes(b) if node.get("role", {}).get("value") == "textbox"]
    if fields != ["Your name"]:
        raise Failure("screen readers find the text fields %r" % fields)
    check_contrasts(b, "by touch, the name field shown")
    # The end is told at once: the notice is an alert.
    b.cdp("Input.insertText", {"text": "x"})
    b.key_event("Escape", "Escape", 27)
    eventually(lambda: b.notice() is not None, "Esc in the name field does not end the program")
    alerts = [node for node in ax_nodes(b) if node.get("role", {}).get("value") == "alert"]
    live = b.js("const n = document.getElementById('notice'); return [n.getAttribute('role'), n.getAttribute('aria-live')];")
    if not alerts or live != ["alert", "assertive"]:
        raise Failure("the end notice is not an alert (%r, %d alerts)" % (live, len(alerts)))
    if "QUADRON has ended" not in ax_text(b):
        raise Failure("screen readers are not told the program has ended")
    check_contrasts(b, "the end notice")


CASES = {
    "title-pixels": case_title_pixels,
    "play": case_play,
    "reload": case_reload,
    "damaged": case_damaged,
    "no-scroll": case_no_scroll,
    "ended": case_ended,
    "keys": case_keys,
    "screen": case_screen,
    "errors": case_errors,
    "touch": case_touch,
    "end-game": case_end_game,
    "small-screens": case_small_screens,
    "tabs": case_tabs,
    "storage": case_storage,
    "stuck-storage": case_stuck_storage,
    "pagehide": case_pagehide,
    "hidden": case_hidden,
    "offline": case_offline,
    "first-visit": case_first_visit,
    "margin-click": case_margin_click,
    "gamepad": case_gamepad,
    "gamepad-play": case_gamepad_play,
    "page-text": case_page_text,
}


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    name, site = argv[1], argv[2]
    snapshot = argv[3] if len(argv) == 4 else None
    for needed in ("index.html", "quadron.js", "quadron.wasm"):
        if not os.path.isfile(os.path.join(site, needed)):
            print("FAIL (%s): no %s in %s" % (name, needed, site))
            return 1
    session = None
    try:
        session = Session(site, snapshot)
        CASES[name](session)
    except Skip as skip:
        print("SKIP (%s): %s" % (name, skip))
        return SKIP
    except Exception as error:  # a failed check, or the browser or driver failing
        message = str(error) if isinstance(error, Failure) else "%s: %s" % (type(error).__name__, error)
        print("FAIL (%s): %s" % (name, message.strip()))
        if session is not None and session.browser is not None:
            for line in session.browser.console()[-20:]:
                print("  console: " + line)
        return 1
    finally:
        if session is not None:
            session.close()
    print("ok (%s)" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
