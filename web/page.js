// The page's side of QUADRON in a browser. The game (quadron.js and quadron.wasm,
// from platform/web/web_backend.cpp) calls QuadronPage for its keys, its waits, its
// pictures, its result table and its end; the page scales the picture, keeps the
// keyboard on the canvas, stores the table in localStorage and says when the program
// has ended or failed. It must be loaded before quadron.js, which reads Module.
"use strict";

var QuadronPage = (function () {
  var WIDTH = 640;
  var HEIGHT = 480;
  var ROW_BYTES = WIDTH * 4;
  var TABLE_KEY = "quadron.rcrdlsta";
  var TABLE_FILE = "rcrdlsta";
  var HOME = "/home/web_user";
  var QUEUE_LIMIT = 64;
  // Browser shortcuts that go through to the browser (as does anything with Ctrl or
  // Meta); the game still gets them.
  var BROWSER_KEYS = { F5: true, F11: true, F12: true };

  var wrapper = document.getElementById("screen");  // holds the canvas; what goes full screen
  var canvas = document.getElementById("canvas");
  var notice = document.getElementById("notice");
  var noticeText = document.getElementById("notice-text");
  var restart = document.getElementById("restart");
  var fullScreenButton = document.getElementById("full-screen");

  var context = canvas.getContext("2d", { alpha: false });
  context.fillStyle = "#000";
  context.fillRect(0, 0, WIDTH, HEIGHT);
  // The whole picture as the game last drew it; drawRows copies rows into it and puts
  // just those rows into the canvas.
  var picture = context.createImageData(WIDTH, HEIGHT);

  var keys = [];
  var wait = null;  // the pending waitForInput: { resolve, timer }
  var running = false;  // the runtime has started
  var over = false;  // ended or failed: the notice says which

  // ---- Keys ----

  function modifierState(event, name) {
    return typeof event.getModifierState === "function" && event.getModifierState(name);
  }

  function flagsOf(event) {
    return (event.altKey ? "a" : "") + (event.ctrlKey ? "c" : "") + (event.shiftKey ? "s" : "") +
      (event.metaKey ? "m" : "") + (modifierState(event, "AltGraph") ? "g" : "") +
      (modifierState(event, "NumLock") ? "n" : "");
  }

  function isAltEnter(event) {
    return event.altKey && !event.ctrlKey && !event.metaKey &&
      (event.code === "Enter" || event.code === "NumpadEnter" || event.key === "Enter");
  }

  function onKeyDown(event) {
    if (isAltEnter(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    // A full queue drops the new key, as a keyboard buffer does.
    if (keys.length < QUEUE_LIMIT) {
      keys.push(flagsOf(event) + "\t" + event.code + "\t" + event.key);
    }
    if (!event.ctrlKey && !event.metaKey && !BROWSER_KEYS[event.code]) event.preventDefault();
    settleWait(1);
  }

  function settleWait(value) {
    if (wait === null) return;
    var pending = wait;
    wait = null;
    if (pending.timer !== null) clearTimeout(pending.timer);
    pending.resolve(value);
  }

  function takeKeyEvent() {
    return keys.length > 0 ? keys.shift() : "";
  }

  // Resolves with 1 once a key is queued, or with 0 after ms milliseconds; ms < 0
  // waits for a key alone, with no timer at all.
  function waitForInput(ms) {
    settleWait(0);  // one wait at a time
    return new Promise(function (resolve) {
      if (keys.length > 0) {
        resolve(1);
        return;
      }
      var pending = { resolve: resolve, timer: null };
      if (typeof ms === "number" && ms >= 0) {
        pending.timer = setTimeout(function () {
          if (wait !== pending) return;
          wait = null;
          resolve(0);
        }, ms);
      }
      wait = pending;
    });
  }

  // ---- Picture ----

  function drawRows(rgba, top, count) {
    top = top | 0;
    count = Math.min(count | 0, HEIGHT - top, Math.floor(rgba.length / ROW_BYTES));
    if (top < 0 || count <= 0) return;
    // The view lives in the module's memory and is valid only now: copied here.
    picture.data.set(rgba.subarray(0, count * ROW_BYTES), top * ROW_BYTES);
    context.putImageData(picture, 0, 0, 0, top, WIDTH, count);
  }

  // The largest whole-number scale that fits, counted in device pixels, and the
  // picture centred on device pixels so that every one of its pixels is the same size.
  var resolutionQuery = null;

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = window.innerWidth * ratio;
    var height = window.innerHeight * ratio;
    var scale = Math.max(1, Math.floor(Math.min(width / WIDTH, height / HEIGHT) + 1e-9));
    var left = Math.floor((width - WIDTH * scale) / 2);
    var top = Math.floor((height - HEIGHT * scale) / 2);
    canvas.style.width = WIDTH * scale / ratio + "px";
    canvas.style.height = HEIGHT * scale / ratio + "px";
    canvas.style.left = left / ratio + "px";
    canvas.style.top = top / ratio + "px";
    watchResolution(ratio);
  }

  // A window moved to a screen of another density changes devicePixelRatio, not
  // always with a resize.
  function watchResolution(ratio) {
    if (typeof window.matchMedia !== "function") return;
    if (resolutionQuery !== null && resolutionQuery.ratio === ratio) return;
    if (resolutionQuery !== null) resolutionQuery.list.removeEventListener("change", fit);
    var list = window.matchMedia("(resolution: " + ratio + "dppx)");
    if (typeof list.addEventListener !== "function") return;
    list.addEventListener("change", fit);
    resolutionQuery = { ratio: ratio, list: list };
  }

  // ---- Full screen ----

  function fullScreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  // Called straight from the key or click that asks, which lets the browser allow it.
  function toggleFullScreen() {
    var request;
    if (fullScreenElement()) {
      request = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      var enter = wrapper.requestFullscreen || wrapper.webkitRequestFullscreen;
      if (!enter) return;
      request = enter.call(wrapper);
    }
    if (request && typeof request.catch === "function") {
      request.catch(function (error) {
        console.warn("QUADRON: full screen was refused: " + error);
      });
    }
  }

  // ---- Result table ----

  function toBase64(bytes) {
    var binary = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // The stored bytes, or null when there are none or they are not base64.
  function storedTable() {
    var text;
    try {
      text = window.localStorage.getItem(TABLE_KEY);
    } catch (error) {
      console.warn("QUADRON: the stored result table cannot be read: " + error);
      return null;
    }
    if (text === null) return null;
    var binary;
    try {
      binary = atob(text);
    } catch (error) {
      console.warn("QUADRON: the stored result table is not base64; the game starts a new one");
      return null;
    }
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // One setItem: a tab closed meanwhile leaves the old value or the new one.
  function saveTable(bytes) {
    var text = toBase64(new Uint8Array(bytes));
    try {
      window.localStorage.setItem(TABLE_KEY, text);
    } catch (error) {
      console.warn("QUADRON: the result table could not be stored in this browser: " + error);
    }
  }

  // Before main: the game finds its table in its current directory.
  function prepareFiles(fs) {
    try {
      fs.chdir(HOME);
    } catch (error) {
      fs.mkdirTree(HOME);
      fs.chdir(HOME);
    }
    var bytes = storedTable();
    if (bytes !== null) fs.writeFile(TABLE_FILE, bytes);
  }

  // ---- End and errors ----

  function tell(text, offerRestart) {
    noticeText.textContent = text;
    notice.hidden = false;
    restart.hidden = !offerRestart;
    if (offerRestart) restart.focus();
  }

  function ended(code) {
    if (over) return;
    over = true;
    settleWait(0);
    tell(code === 0 || code === undefined ? "QUADRON has ended." : "QUADRON has ended (exit code " + code + ").", true);
  }

  function describe(error) {
    if (error === undefined || error === null) return "unknown error";
    var text = error instanceof Error ? error.message || error.name : String(error);
    if (!text) text = "unknown error";
    return text.length > 300 ? text.slice(0, 300) + "…" : text;
  }

  // The program's own way out (exit) travels as a thrown ExitStatus or "unwind".
  function isExit(error) {
    return error === "unwind" || (error !== null && typeof error === "object" && error.name === "ExitStatus");
  }

  var fromFile = location.protocol === "file:";
  var FROM_FILE = "QUADRON could not start: quadron.wasm could not be loaded. Browsers do not load it " +
    "from a file: serve this folder over HTTP (make serve-web) and open the page from there.";

  function failed(error) {
    if (isExit(error)) {
      ended(typeof error === "object" ? error.status : 0);
      return;
    }
    if (over || (fromFile && !running)) return;
    over = true;
    settleWait(0);
    var text = describe(error);
    if (!running && /wasm|fetch|WebAssembly/i.test(text)) {
      tell("QUADRON could not start: quadron.wasm could not be loaded (" + text + ").", true);
    } else {
      tell("QUADRON stopped because of an error: " + text, true);
    }
  }

  // A page opened from a file cannot fetch quadron.wasm, and the browser keeps the
  // reason from the page: said at once, and taken back should the module start after all.
  function checkOrigin() {
    if (fromFile) tell(FROM_FILE, false);
  }

  function started() {
    running = true;
    if (fromFile && !over) {
      notice.hidden = true;
      canvas.focus({ preventScroll: true });
    }
  }

  function scriptMissing() {
    if (over) return;
    over = true;
    tell("QUADRON could not start: quadron.js could not be loaded.", true);
  }

  // ---- Wiring ----

  canvas.addEventListener("keydown", onKeyDown);
  wrapper.addEventListener("mousedown", function (event) {
    if (event.target === canvas || event.target === wrapper) canvas.focus({ preventScroll: true });
  });
  fullScreenButton.addEventListener("click", function () {
    toggleFullScreen();
    canvas.focus({ preventScroll: true });
  });
  restart.addEventListener("click", function () {
    location.reload();
  });
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  document.addEventListener("webkitfullscreenchange", fit);
  // Back in the window with nothing else focused, the keys go to the game again.
  window.addEventListener("focus", function () {
    if (!over && (document.activeElement === null || document.activeElement === document.body)) {
      canvas.focus({ preventScroll: true });
    }
  });
  window.addEventListener("error", function (event) {
    failed(event.error !== undefined && event.error !== null ? event.error : event.message);
  });
  window.addEventListener("unhandledrejection", function (event) {
    failed(event.reason);
  });
  fit();
  canvas.focus({ preventScroll: true });
  checkOrigin();

  return {
    takeKeyEvent: takeKeyEvent,
    waitForInput: waitForInput,
    drawRows: drawRows,
    saveTable: saveTable,
    ended: ended,
    // for the Module below and the page
    prepareFiles: prepareFiles,
    failed: failed,
    scriptMissing: scriptMissing,
    started: started,
  };
})();

var Module = {
  preRun: [function () {
    QuadronPage.prepareFiles(Module.FS || FS);
  }],
  onRuntimeInitialized: function () {
    QuadronPage.started();
  },
  onAbort: function (what) {
    QuadronPage.failed(what);
  },
  onExit: function (code) {
    QuadronPage.ended(code);
  },
  print: function (text) {
    console.log(text);
  },
  printErr: function (text) {
    console.warn(text);
  },
};
