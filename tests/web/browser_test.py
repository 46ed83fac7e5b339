#!/usr/bin/python3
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
  screen        whole-number scaling and centring at window sizes and pixel ratios,
                in full screen too (by the button and by Alt+Enter)
  errors        an abort, an uncaught error, a rejected promise, quadron.wasm or
                quadron.js missing, the page opened from a file: each said on the page

Exit code 0 passed, 1 failed, 77 skipped (no chromium, chromedriver or selenium).
QUADRON_CHROMIUM and QUADRON_CHROMEDRIVER name other binaries than those on PATH.
Every wait polls for what it waits for, for up to 20 s, never a fixed time.
"""

import base64
import datetime
import functools
import http.server
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
WIDTH, HEIGHT = 640, 480
WAIT_SECONDS = 20.0
POLL_SECONDS = 0.05
TABLE_KEY = "quadron.rcrdlsta"
RECORD_SIZE = 21
TABLE_SIZE = 9 * RECORD_SIZE

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLUE, LIGHT_GREY, YELLOW, WHITE = 1, 7, 14, 15
OFF_PALETTE = "?"

# Keys as WebDriver names them.
ENTER, ESCAPE, TAB, F12 = "\ue007", "\ue00c", "\ue004", "\ue03c"
ARROW_LEFT, ARROW_UP, ARROW_DOWN, PAGE_DOWN, NUMPAD8 = "\ue012", "\ue013", "\ue015", "\ue00f", "\ue022"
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
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if (width, height, depth, interlace) != (WIDTH, HEIGHT, 8, 0) or colour_type not in (2, 6):
        raise Failure("%s: unexpected PNG format %s" % (path, header))
    channels = 3 if colour_type == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    index = rgb_to_index()
    pixels = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        for x in range(0, stride, channels):
            pixels.append(index.get((line[x] << 16) | (line[x + 1] << 8) | line[x + 2], OFF_PALETTE))
        previous = line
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

def serve(site, missing=()):
    """Serves SITE on 127.0.0.1 at a free port; the names in MISSING answer 404."""

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                              **{".wasm": "application/wasm", ".js": "text/javascript"})

        def do_GET(self):
            if self.path.split("?")[0].lstrip("/") in missing:
                self.send_error(404)
                return
            super().do_GET()

        def end_headers(self):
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
    """Headless Chromium with a fresh profile, and the page's handles."""

    def __init__(self):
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


def make_table(names, score=7):
    """A whole table: each record a name, a score, 2020-02-03 04.05."""
    out = b""
    for name in names:
        out += bytes([len(name)]) + name.ljust(8, b"\0") + struct.pack("<hhhhhh", score, 2020, 2, 3, 4, 5)
    return out


class Session:
    """One case: the site served, a browser, the headless pictures."""

    def __init__(self, site, snapshot):
        self.site = site
        self.headless = Headless(snapshot) if snapshot else None
        self.server, self.url = serve(site)
        self.browser = None
        self.title_reference = self.headless.title() if self.headless else None

    def start(self):
        self.browser = Browser()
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
    # The same key does scroll this page when the canvas does not have it.
    b.js("document.activeElement.blur();")
    b.keys(ARROW_DOWN)
    eventually(lambda: b.js("return window.scrollY;") > 0, "ArrowDown outside the canvas does not scroll the page")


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


# Window sizes (CSS pixels) and device pixel ratios, and the scale the rule gives.
SCREEN_ROWS = [
    (640, 480, 1, 1),
    (1300, 1000, 1, 2),
    (1919, 1439, 1, 2),
    (1920, 1440, 1, 3),
    (1000, 1000, 2, 3),
    (800, 600, 1.5, 1),
    (1280, 960, 1.25, 2),
    (500, 300, 1, 1),
]


def expected_rect(width, height, ratio, scale):
    left = ((width * ratio - WIDTH * scale) // 2) / ratio
    top = ((height * ratio - HEIGHT * scale) // 2) / ratio
    return [left, top, WIDTH * scale / ratio, HEIGHT * scale / ratio]


def canvas_rect(b):
    return b.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                "return [r.left, r.top, r.width, r.height];")


def close_to(a, b):
    return all(abs(x - y) < 0.02 for x, y in zip(a, b))


def case_screen(s):
    b = s.start()
    s.open()
    style = b.js("const c = getComputedStyle(document.getElementById('canvas'));"
                 "return [c.imageRendering, getComputedStyle(document.body).backgroundColor];")
    if style != ["pixelated", "rgb(0, 0, 0)"]:
        raise Failure("the canvas is drawn %s on %s" % tuple(style))
    for width, height, ratio, scale in SCREEN_ROWS:
        b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
        want = expected_rect(width, height, ratio, scale)
        eventually(lambda: close_to(canvas_rect(b), want),
                   "%d x %d at %s: the canvas is not at %s" % (width, height, ratio, want),
                   lambda: "it is at %s" % canvas_rect(b))
    b.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    s.wait_for_title()  # the picture itself is untouched
    # Full screen, by the button and by Alt+Enter: the wrapper fills the screen and the
    # same rule scales the picture in it.
    for how in ("button", "Alt+Enter"):
        if how == "button":
            b.driver.find_element("id", "full-screen").click()
        else:
            b.keys((ALT, ENTER))
        eventually(lambda: b.js("return document.fullscreenElement && document.fullscreenElement.id;") == "screen",
                   "%s did not put the page in full screen" % how)

        def fills():
            width, height, ratio, screen = b.js(
                "const r = document.getElementById('screen').getBoundingClientRect();"
                "return [innerWidth, innerHeight, devicePixelRatio, [r.width, r.height]];")
            scale = max(1, int(min(width * ratio / WIDTH, height * ratio / HEIGHT) + 1e-9))
            return screen == [width, height] and close_to(canvas_rect(b), expected_rect(width, height, ratio, scale))

        eventually(fills, "in full screen the picture is not scaled to the screen", lambda: str(canvas_rect(b)))
        if b.focused() != "canvas":
            raise Failure("after %s the canvas does not have the focus, %r has" % (how, b.focused()))
        if how == "button":
            b.driver.find_element("id", "full-screen").click()
        else:
            b.keys((ALT, ENTER))
        eventually(lambda: b.js("return document.fullscreenElement;") is None, "%s again did not leave full screen" % how)
    s.wait_for_title()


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
