#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How long the browser edition takes from navigation to its first picture, in headless
Chromium with a fresh profile each time, beside a plain canvas page.

    bench/web_start.py SITE_DIR [RUNS]

Serves SITE_DIR (build-web/site) on 127.0.0.1 and loads, RUNS (9) times each and in
turn, the game's page and a plain page of the same server whose inline script puts one
640 x 480 picture into a canvas (the anchor: what any page with a canvas takes). Each
load is a new browser with a new profile: nothing cached, no service worker. Every time
is in milliseconds from the start of the navigation (performance.timeOrigin):

- the page: the document's response ended; page.js, page.css, quadron.js and
  quadron.wasm: when each request went out and when its response ended (Resource
  Timing);
- the module: when quadron.js asked for the module to be compiled and instantiated
  (WebAssembly.instantiateStreaming, or instantiate), and when that was done;
- the first picture: the first putImageData into a canvas (the page's own black fill
  before the program draws is not a picture), and the moment right after the frame
  that shows it (a task posted from the next animation frame).

It prints the median and the spread of each over the runs, the game's page beside the
anchor. Not a test: the figures depend on the machine and on what else runs on it.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test as web  # noqa: E402  the tests' server and browser
import web_idle  # noqa: E402  how a benchmark of the browser runs

PLAIN_PAGE = b"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>A canvas</title></head>
<body style="margin: 0; background: #000">
<canvas id="canvas" width="640" height="480"></canvas>
<script>
  const context = document.getElementById("canvas").getContext("2d");
  const picture = context.createImageData(640, 480);
  for (let i = 0; i < picture.data.length; i += 4) picture.data.set([0, 0, 170, 255], i);
  context.putImageData(picture, 0, 0);
</script>
</body></html>
"""

# Before any script of the page: the moments of the module's compile and of the first
# picture, in window.startMarks.
MARKS = """
  window.startMarks = {};
  const mark = name => { if (!(name in startMarks)) startMarks[name] = performance.now(); };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (!("first picture" in startMarks)) {
      // The frame that shows it is drawn right after the animation frame callbacks.
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => mark("first picture shown");
        after.port2.postMessage(null);
      });
    }
    mark("first picture");
    return put.apply(this, args);
  };
  for (const name of ["instantiateStreaming", "instantiate"]) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      mark("module asked for");
      return original.apply(this, args).then(result => { mark("module instantiated"); return result; });
    };
  }
"""

TIMINGS = """
  const out = Object.assign({}, startMarks);
  const navigation = performance.getEntriesByType("navigation")[0];
  out["document received"] = navigation.responseEnd;
  for (const entry of performance.getEntriesByType("resource")) {
    const name = entry.name.split("/").pop().split("?")[0];
    out[name + " asked for"] = entry.startTime;
    out[name + " received"] = entry.responseEnd;
  }
  return out;"""

ORDER = ["document received", "page.css asked for", "page.css received", "page.js asked for", "page.js received",
         "quadron.js asked for", "quadron.js received", "quadron.wasm asked for", "quadron.wasm received",
         "module asked for", "module instantiated", "first picture", "first picture shown"]


def load(session, path):
    """The moments of one load of PATH in a new browser."""
    browser = session.start()
    try:
        browser.cdp("Page.enable")
        browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": MARKS})
        browser.driver.get(session.url + path)
        web.eventually(lambda: browser.js("return 'first picture shown' in startMarks;"),
                       "%s drew no picture" % path)
        return browser.js(TIMINGS)
    finally:
        browser.close()
        session.browser = None


def spread(values):
    return "%6.1f ms (%.1f .. %.1f)" % (statistics.median(values), min(values), max(values))


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    site = argv[1]
    runs = int(argv[2]) if len(argv) == 3 else 9
    session = web.Session(site, None, pages={"bench-canvas.html": PLAIN_PAGE})

    def work():
        game, plain = [], []
        for _ in range(runs):
            game.append(load(session, ""))
            plain.append(load(session, "bench-canvas.html"))
        print("From navigation, median of %d fresh profiles (Chromium):" % runs)
        for name in ORDER:
            values = [run[name] for run in game if name in run]
            if len(values) == runs:
                print("  %-36s %s" % (name, spread(values)))
        for name in ("first picture", "first picture shown"):
            print("  %-36s %s" % ("plain canvas page, " + name.split(" ", 1)[1],
                                  spread([run[name] for run in plain])))

    return web_idle.run(session, work)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
