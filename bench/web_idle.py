#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the browser edition costs while it waits, in headless Chromium.

    bench/web_idle.py SITE_DIR [SECONDS [RUNS]]

Serves SITE_DIR (build-web/site) on 127.0.0.1 and measures SECONDS (10) of wall time
each, 2 to 7 s after getting there, RUNS (5) times over in one browser: a blank page of the
same server (the browser's floor), the title waiting for a key, a game left alone (its
first piece falling at the starting gravity delay), the result screen after it waiting
for a key, and the title again once the player has asked for a game controller (the
button with the controller; switched off again after). Then once, with touch emulated
(the buttons shown beside the picture, nothing touched), the title and a game left
alone. For each it prints the median over the runs of each figure, and the least and
the most:

- page tasks, page scripts: the deltas of TaskDuration and ScriptDuration from the
  DevTools protocol's Performance.getMetrics over the wall time (the page's main
  thread);
- the page's renderer process (the one that runs while the page busies its main
  thread for 0.3 s after it has loaded): the run time of its threads from
  /proc/PID/task/*/schedstat (nanoseconds); the GPU process (which composites the page,
  in software here); Chromium's browser process (where it looks for game controllers);
  and all of Chromium (browser, GPU, utility and renderer processes), the same way;
- game wake-ups and rows drawn: the page's waitForInput and drawRows calls a second;
- page timers: the timers and animation frames the page asks for (setTimeout,
  setInterval, requestAnimationFrame calls) a second.

Not a test: the figures depend on the machine and on what else runs on it.
"""

import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test as web  # noqa: E402  the tests' server, browser and screens

SETTLE_SECONDS = 2.0
# Chromium does some housekeeping of its own about every half minute: each measurement
# starts up to this much later again, at random, so that the housekeeping falls into
# each state's windows alike rather than always into the same state's.
JITTER_SECONDS = 5.0
BLANK_PAGE = b"<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Blank</title></head><body></body></html>"


def children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def descendants(root):
    children = children_map()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def command_line(pid):
    """The arguments; Chromium's children keep theirs in one string, split at spaces."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [a for part in f.read().split(b"\0") for a in part.split(b" ") if a]
    except OSError:
        return []


def run_nanoseconds(pid):
    """The run time of pid's threads now alive, from schedstat."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0
    for tid in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


class Chromium:
    """The processes of the browser that chromedriver started."""

    def __init__(self, driver):
        self.root = driver.service.process.pid

    def processes(self):
        out = {}
        for pid in descendants(self.root):
            args = command_line(pid)
            if not args or b"chromedriver" in args[0]:
                continue
            kind = next((a[len(b"--type="):].decode() for a in args if a.startswith(b"--type=")), "browser")
            out[pid] = kind
        return out

    def sample(self):
        """(kind, run ns) keyed by pid; a process that comes or goes in between counts
        only for the time both samples saw it."""
        return {pid: (kind, run_nanoseconds(pid)) for pid, kind in self.processes().items()}

    def page_renderer(self, browser):
        """The renderer of the page: the one that runs while the page keeps its main
        thread busy for a moment. Same-site loads in the tab keep it."""
        before = self.sample()
        browser.js("const start = performance.now(); while (performance.now() - start < 300) {}")
        after = self.sample()
        busy = {pid: ns - before[pid][1] for pid, (kind, ns) in after.items() if kind == "renderer" and pid in before}
        return max(busy, key=busy.get) if busy else None


def page_metrics(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}


def page_counts(browser):
    return browser.js("return window.benchCounts ? [benchCounts.waits, benchCounts.draws, benchCounts.timers] : [0, 0, 0];")


def count_calls(browser):
    browser.js("""if (!window.benchCounts) {
        window.benchCounts = { waits: 0, draws: 0, timers: 0 };
        const wait = QuadronPage.waitForInput, draw = QuadronPage.drawRows;
        QuadronPage.waitForInput = ms => { ++benchCounts.waits; return wait(ms); };
        QuadronPage.drawRows = (rgba, top, count) => { ++benchCounts.draws; draw(rgba, top, count); };
        for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
          const original = window[name];
          window[name] = function () { ++benchCounts.timers; return original.apply(window, arguments); };
        }
      }""")


def measure(browser, chromium, page, seconds, counted):
    """The figures of SECONDS of wall time, by name: % of a core, or so many a second."""
    driver = browser.driver
    time.sleep(SETTLE_SECONDS + random.uniform(0, JITTER_SECONDS))
    before_metrics = page_metrics(driver)
    before_counts = page_counts(browser) if counted else None
    before = chromium.sample()
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    after = chromium.sample()
    after_metrics = page_metrics(driver)
    after_counts = page_counts(browser) if counted else None

    def percent(value):
        return 100.0 * value / wall

    own = gpu = main = everything = 0
    for pid, (kind, ns) in after.items():
        if pid in before:
            delta = ns - before[pid][1]
            everything += delta
            if kind == "gpu-process":
                gpu += delta
            if kind == "browser":
                main += delta
            if pid == page:
                own = delta
    figures = {
        "page tasks (CDP TaskDuration)": percent(after_metrics["TaskDuration"] - before_metrics["TaskDuration"]),
        "page scripts (CDP ScriptDuration)": percent(after_metrics["ScriptDuration"] - before_metrics["ScriptDuration"]),
        "page's renderer process (schedstat)": percent(own / 1e9),
        "GPU process (schedstat)": percent(gpu / 1e9),
        "browser process (schedstat)": percent(main / 1e9),
        "all of Chromium (schedstat)": percent(everything / 1e9),
    }
    if counted:
        figures.update({
            "game wake-ups a second": (after_counts[0] - before_counts[0]) / wall,
            "drawRows calls a second": (after_counts[1] - before_counts[1]) / wall,
            "timers and frames a second": (after_counts[2] - before_counts[2]) / wall,
        })
    return figures


class Figures:
    """The figures of each state over the runs, printed as the median and the spread."""

    def __init__(self):
        self.states = {}

    def add(self, state, figures):
        for name, value in figures.items():
            self.states.setdefault(state, {}).setdefault(name, []).append(value)

    def print(self):
        for state, figures in self.states.items():
            for name, values in figures.items():
                unit = " a second" if name.endswith("a second") else " %"
                shown = name[:-len(" a second")] if unit == " a second" else name
                print("%-22s %-36s %7.3f%s (%.3f .. %.3f; %d runs)" % (
                    state, shown, statistics.median(values), unit, min(values), max(values), len(values)), flush=True)


def settle_page(browser, chromium):
    browser.driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "threadTicks"})
    page = chromium.page_renderer(browser)
    count_calls(browser)
    return page


def one_run(session, browser, chromium, seconds, figures):
    """The blank page, the title, a game left alone, the result screen, and the title with
    a controller asked for."""
    browser.driver.get(session.url + "bench-blank.html")
    browser.driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "threadTicks"})
    figures.add("blank page", measure(browser, chromium, chromium.page_renderer(browser), seconds, counted=False))
    session.open()
    page = settle_page(browser, chromium)
    figures.add("title", measure(browser, chromium, page, seconds, counted=True))
    session.first_table()
    session.name_and_start("bench")  # the well stands about 1 s after the name
    figures.add("game left alone", measure(browser, chromium, page, seconds, counted=True))
    browser.keys("x")
    session.wait_for(web.table_shown, "no result screen after the game")
    figures.add("result screen", measure(browser, chromium, page, seconds, counted=True))
    # The page of an older build has no button for a controller.
    session.open()
    if browser.js("return document.getElementById('controller') !== null;"):
        page = settle_page(browser, chromium)
        browser.driver.find_element("id", "controller").click()
        figures.add("title, controller on", measure(browser, chromium, page, seconds, counted=True))
        browser.driver.find_element("id", "controller").click()


def run(session, work):
    """Runs work() and closes the session: the exit code of a benchmark of the browser,
    0, or 77 where there is no browser to run, or 1 where the page failed it."""
    try:
        work()
    except web.Skip as skip:
        print("skipped: %s" % skip)
        return 77
    except web.Failure as failure:
        print("failed: %s" % failure)
        return 1
    finally:
        session.close()
    return 0


def main(argv):
    if len(argv) not in (2, 3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    site = argv[1]
    seconds = float(argv[2]) if len(argv) >= 3 else 10.0
    runs = int(argv[3]) if len(argv) == 4 else 5
    session = web.Session(site, None, pages={"bench-blank.html": BLANK_PAGE})

    def work():
        browser = session.start()
        chromium = Chromium(browser.driver)
        print("Chromium: %s; %d processes; %.0f s each, wall time" % (
            browser.driver.capabilities.get("browserVersion"), len(chromium.processes()), seconds), flush=True)
        figures = Figures()
        for _ in range(runs):
            one_run(session, browser, chromium, seconds, figures)
        # The same window by touch: the buttons beside the picture, nothing touched.
        browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        session.open()
        if not browser.shown("pad-move"):
            raise web.Failure("no buttons with touch emulated")
        page = settle_page(browser, chromium)
        figures.add("title, by touch", measure(browser, chromium, page, seconds, counted=True))
        browser.tap("#picture")
        session.wait_for(web.table_shown, "no result table after a tap on the title")
        browser.cdp("Input.insertText", {"text": "bench"})
        browser.key_event("Enter", "Enter", 13, "\r")
        session.wait_for(web.well_shown, "no well after the name")
        figures.add("game alone, by touch", measure(browser, chromium, page, seconds, counted=True))
        figures.print()

    return run(session, work)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
