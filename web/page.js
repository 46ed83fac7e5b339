// SPDX-License-Identifier: MIT
// The page's side of QUADRON in a browser. The game (quadron.js and quadron.wasm,
// from platform/web/web_backend.cpp) calls QuadronPage for its keys, its waits, its
// clock, its pictures, its result table and its end. The page lays the picture out as
// large as it fits (with buttons to play by touch on a touch screen), keeps the keys,
// the touches and a game controller going to the game, stores the table in
// localStorage under a lock shared with its other tabs, and says when the program has
// ended or failed. It must be loaded before quadron.js, which reads Module.
"use strict";

var QuadronPage = (function () {
  var WIDTH = 640;
  var HEIGHT = 480;
  var ROW_BYTES = WIDTH * 4;
  var HOME = "/home/web_user";
  var TABLE_FILE = "rcrdlsta";
  var QUEUE_LIMIT = 64;
  // Browser shortcuts that go through to the browser (as does anything with Ctrl or
  // Meta); the game still gets them.
  var BROWSER_KEYS = { F5: true, F11: true, F12: true };
  // A whole-number scale is taken where it comes this close to the largest that fits.
  var WHOLE_SCALE_SHARE = 0.9;
  // A held button repeats as a held key does: after this long, this often.
  var REPEAT_DELAY_MS = 500;
  var REPEAT_INTERVAL_MS = 33;
  // Upright, the buttons below the picture have at least this much of the height.
  var PAD_HEIGHT_REM = 11;

  // Key presses as the page hands them to the program (takeKeyEvent), for what is not
  // a key: the buttons, a tap on the picture, the name field, a game controller.
  var PRESS = {
    left: "\tArrowLeft\tArrowLeft",
    right: "\tArrowRight\tArrowRight",
    up: "\tArrowUp\tArrowUp",
    down: "\tArrowDown\tArrowDown",
    space: "\tSpace\t ",
    plus: "\tNumpadAdd\t+",
    minus: "\tNumpadSubtract\t-",
    escape: "\tEscape\tEscape",
    enter: "\tEnter\tEnter",
    backspace: "\tBackspace\tBackspace",
  };
  // Handed over once, before any key, when the tab is being closed.
  var CLOSING = "close";

  function byId(id) {
    return document.getElementById(id);
  }

  var wrapper = byId("screen");  // the whole page: what goes full screen
  var pictureArea = byId("picture");  // the room the picture has
  var canvas = byId("canvas");
  var notice = byId("notice");
  var noticeText = byId("notice-text");
  var restart = byId("restart");
  var bar = byId("bar");
  var help = byId("help");
  var storageNotice = byId("storage-notice");
  var storageNoticeText = byId("storage-notice-text");
  var fullScreenButton = byId("full-screen");
  var nameForm = byId("name-form");
  var nameField = byId("name");
  var controls = Array.prototype.slice.call(document.querySelectorAll("button[data-key]"));

  var context = canvas.getContext("2d", { alpha: false });
  context.fillStyle = "#000";
  context.fillRect(0, 0, WIDTH, HEIGHT);
  // The whole picture as the game last drew it; drawRows copies rows into it and puts
  // just those rows into the canvas.
  var picture = context.createImageData(WIDTH, HEIGHT);

  var keys = [];
  var wait = null;  // the pending waitForInput: { resolve, ms, timer }
  var running = false;  // the runtime has started
  var over = false;  // ended or failed: the notice says which
  var closing = false;  // the tab is being closed: the program is to record and end
  var closingTaken = false;
  var files = null;  // the program's file system, once it is there
  var tablesReached = false;  // the program has opened its table: the title is over

  function focusGame() {
    canvas.focus({ preventScroll: true });
  }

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

  // A full queue drops the new key, as a keyboard buffer does.
  function queue(press) {
    if (keys.length < QUEUE_LIMIT) keys.push(press);
    settleWait(1);
  }

  // Buttons, the help's summary and links answer Enter, space and Tab themselves; the
  // name field has its own handling. Every other key, wherever the focus is, is the
  // game's.
  function takesKeysItself(target, event) {
    if (target === nameField) return true;
    var tag = target && target.tagName;
    var control = tag === "BUTTON" || tag === "SUMMARY" || tag === "A" || tag === "INPUT";
    return control && (event.key === "Enter" || event.key === " " || event.key === "Tab");
  }

  function onKeyDown(event) {
    if (takesKeysItself(event.target, event)) return;
    if (isAltEnter(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (over) return;
    if (!event.ctrlKey && !event.metaKey && !BROWSER_KEYS[event.code]) event.preventDefault();
    queue(flagsOf(event) + "\t" + event.code + "\t" + event.key);
  }

  function settleWait(value) {
    if (wait === null) return;
    var pending = wait;
    wait = null;
    if (pending.timer !== null) clearTimeout(pending.timer);
    pending.resolve(value);
  }

  function takeKeyEvent() {
    if (closing && !closingTaken) {
      closingTaken = true;
      return CLOSING;
    }
    return keys.length > 0 ? keys.shift() : "";
  }

  function somethingWaiting() {
    return keys.length > 0 || (closing && !closingTaken);
  }

  function startTimer(pending) {
    pending.timer = setTimeout(function () {
      if (wait !== pending) return;
      wait = null;
      pending.resolve(0);
    }, pending.ms);
  }

  // Resolves with 1 once a key is queued, or with 0 after ms milliseconds of the
  // program's clock; ms < 0 waits for a key alone, with no timer at all. While the page
  // is hidden no timer runs: the program's clock stands still.
  function waitForInput(ms) {
    settleWait(0);  // one wait at a time
    return new Promise(function (resolve) {
      if (somethingWaiting()) {
        resolve(1);
        return;
      }
      var pending = { resolve: resolve, ms: typeof ms === "number" ? ms : -1, timer: null };
      if (pending.ms >= 0 && hiddenSince === null) startTimer(pending);
      wait = pending;
    });
  }

  // ---- The program's clock: the time the page has been shown ----

  var hiddenSince = document.hidden ? performance.now() : null;
  var hiddenFor = 0;

  function programTime() {
    return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenFor;
  }

  function onVisibilityChange() {
    if (document.hidden) {
      if (hiddenSince !== null) return;
      hiddenSince = performance.now();
      if (wait !== null && wait.timer !== null) {
        clearTimeout(wait.timer);  // taken up again when the page is shown
        wait.timer = null;
      }
      endHolds();
      return;
    }
    if (hiddenSince === null) return;
    hiddenFor += performance.now() - hiddenSince;
    hiddenSince = null;
    // The program reads its clock again and waits for what is left.
    if (wait !== null && wait.ms >= 0) settleWait(0);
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

  // ---- Layout ----

  var touchMode = false;
  var coarse = typeof window.matchMedia === "function" ?
    [window.matchMedia("(pointer: coarse)"), window.matchMedia("(any-pointer: coarse)")] : [];

  function remPixels(count) {
    return count * (parseFloat(getComputedStyle(document.documentElement).fontSize) || 16);
  }

  // The page's room goes to the picture, the help and, on a touch screen, the buttons:
  // in portrait the picture across the whole width at the top with the buttons below it,
  // in landscape the buttons on either side. Without touch, the help and the full-screen
  // button go below the picture or beside it, whichever leaves the picture larger.
  function layOut() {
    var width = wrapper.clientWidth;
    var height = wrapper.clientHeight;
    var classes = wrapper.classList;
    classes.toggle("touch", touchMode);
    classes.toggle("naming", touchMode && !nameForm.hidden);
    bar.style.maxHeight = "";
    if (touchMode) {
      var portrait = height > width;
      classes.toggle("portrait", portrait);
      classes.toggle("landscape", !portrait);
      classes.remove("side");
      if (portrait) {
        // The help has what the whole-width picture and the buttons leave.
        var buttons = remPixels(PAD_HEIGHT_REM) + (nameForm.hidden ? 0 : nameForm.offsetHeight);
        var left = height - width * 3 / 4 - buttons;
        bar.style.maxHeight = Math.max(remPixels(2.75), Math.min(height / 4, left)) + "px";
        var ratio = window.devicePixelRatio || 1;
        var pictureHeight = Math.min(Math.ceil(width * ratio * 3 / 4 - 1e-6) / ratio, height - buttons - bar.offsetHeight);
        wrapper.style.setProperty("--picture-height", Math.max(0, pictureHeight) + "px");
      }
      return;
    }
    classes.remove("portrait", "landscape", "side");
    var below = Math.min(width / WIDTH, (height - bar.offsetHeight) / HEIGHT);
    var beside = Math.min((width - remPixels(16)) / WIDTH, height / HEIGHT);
    classes.toggle("side", beside > below);
  }

  // The picture as large as its room allows, 4 : 3, counted in device pixels: at a
  // whole-number scale where one comes within a tenth of the largest that fits (every
  // pixel of the game the same size), otherwise at the largest, without smoothing.
  // Centred on device pixels; at the top in portrait on a touch screen.
  function placePicture() {
    var ratio = window.devicePixelRatio || 1;
    var box = pictureArea.getBoundingClientRect();
    var left = Math.ceil(box.left * ratio - 1e-6);
    var top = Math.ceil(box.top * ratio - 1e-6);
    var room = Math.floor(box.right * ratio + 1e-6) - left;
    var roomHeight = Math.floor(box.bottom * ratio + 1e-6) - top;
    var largest = Math.max(0, Math.min(room / WIDTH, roomHeight / HEIGHT));
    var whole = Math.floor(largest + 1e-9);
    var width, height;
    if (whole >= 1 && whole >= WHOLE_SCALE_SHARE * largest) {
      width = WIDTH * whole;
      height = HEIGHT * whole;
    } else {
      width = Math.min(room, Math.floor(roomHeight * WIDTH / HEIGHT + 1e-6));
      height = Math.round(width * HEIGHT / WIDTH);
    }
    var atTop = touchMode && wrapper.classList.contains("portrait");
    var x = left + Math.floor((room - width) / 2);
    var y = top + (atTop ? 0 : Math.floor((roomHeight - height) / 2));
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
    canvas.style.left = x / ratio - box.left + "px";
    canvas.style.top = y / ratio - box.top + "px";
  }

  function fit() {
    helpAsDefault();
    layOut();
    placePicture();
    watchResolution(window.devicePixelRatio || 1);
  }

  // A window moved to a screen of another density changes devicePixelRatio, not
  // always with a resize.
  var resolutionQuery = null;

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

  // ---- Touch ----

  // A touch screen shows the buttons: one whose main pointer is coarse, one with any
  // coarse pointer, or one touched.
  function updateTouchMode() {
    var touch = touchMode || coarse.some(function (query) { return query.matches; });
    if (touch === touchMode) return;
    touchMode = touch;
    if (touch && naming) showNameField();
    fit();
  }

  function onFirstTouch() {
    document.removeEventListener("touchstart", onFirstTouch, true);
    if (touchMode) return;
    touchMode = true;
    if (naming) showNameField();
    fit();
  }

  // A held Left, Right or Down repeats; the others give one key a press. Timers run
  // only while a button is held.
  var holds = [];

  function startHold(button) {
    if (over) return;
    queue(PRESS[button.dataset.key]);
    button.classList.add("held");
    if (!button.hasAttribute("data-repeat") || holds.some(function (hold) { return hold.button === button; })) return;
    var hold = { button: button, timer: null, repeating: false };
    hold.timer = setTimeout(function () {
      hold.repeating = true;
      hold.timer = setInterval(function () {
        if (!over) queue(PRESS[button.dataset.key]);
      }, REPEAT_INTERVAL_MS);
    }, REPEAT_DELAY_MS);
    holds.push(hold);
  }

  function endHold(button) {
    button.classList.remove("held");
    holds = holds.filter(function (hold) {
      if (hold.button !== button) return true;
      (hold.repeating ? clearInterval : clearTimeout)(hold.timer);
      return false;
    });
  }

  function endHolds() {
    holds.slice().forEach(function (hold) { endHold(hold.button); });
  }

  function wireControl(button) {
    // On touch start, with no click, no delay and no zoom after it; a mouse or a pen
    // likewise on press. A click alone (from the keyboard, a screen reader) is a press too.
    button.addEventListener("touchstart", function (event) {
      event.preventDefault();
      startHold(button);
    }, { passive: false });
    var release = function (event) {
      if (event.type !== "mouseleave") event.preventDefault();
      if (event.targetTouches && event.targetTouches.length > 0) return;
      endHold(button);
    };
    button.addEventListener("touchend", release, { passive: false });
    button.addEventListener("touchcancel", release, { passive: false });
    button.addEventListener("mousedown", function (event) {
      if (event.button !== 0) return;
      event.preventDefault();
      button.pressedByPointer = true;
      startHold(button);
    });
    button.addEventListener("mouseup", release);
    button.addEventListener("mouseleave", release);
    button.addEventListener("click", function () {
      if (button.pressedByPointer) {
        button.pressedByPointer = false;
        return;
      }
      startHold(button);
      endHold(button);
    });
  }

  // A tap on the picture goes on where the game waits for any key (the title, a later
  // result table): Enter, which a game passes over. While the name is being typed it
  // brings the name field (and the on-screen keyboard) back instead.
  function onPictureTouch(event) {
    event.preventDefault();
    if (over) return;
    if (naming && !nameForm.hidden) {
      nameField.focus({ preventScroll: true });
      return;
    }
    queue(PRESS.enter);
  }

  // ---- The name field ----

  // On a touch screen the name is typed into a real text field, for the on-screen
  // keyboard; what is typed goes to the program as typed characters. The game's name
  // entry starts again on Backspace, and so does the field; Enter or the keyboard's "go"
  // ends it.
  var naming = false;  // the program waits for the name on the first result table
  var nameSent = "";  // what the field has given the program since the name (re)started

  function showNameField() {
    nameField.value = "";
    nameSent = "";
    nameForm.hidden = false;
    fit();
    nameField.focus({ preventScroll: true });
  }

  function hideNameField() {
    if (nameForm.hidden) return;
    var hadFocus = nameForm.contains(document.activeElement);
    nameForm.hidden = true;
    fit();
    if (hadFocus) focusGame();
  }

  function nameEntry(on) {
    naming = on;
    if (on && touchMode && !over) {
      showNameField();
    } else if (!on) {
      hideNameField();
    }
  }

  function typeCharacters(text) {
    for (var i = 0; i < text.length;) {
      var point = text.codePointAt(i);
      var character = String.fromCodePoint(point);
      i += character.length;
      queue("\t\t" + character);
    }
  }

  function onNameInput() {
    var value = nameField.value;
    if (value.startsWith(nameSent)) {
      typeCharacters(value.slice(nameSent.length));
      nameSent = value;
      return;
    }
    queue(PRESS.backspace);
    if (nameSent.startsWith(value)) {
      nameField.value = "";  // a deletion: the name starts again, as in the game
      nameSent = "";
    } else {
      typeCharacters(value);  // replaced (a suggestion taken): the new text, anew
      nameSent = value;
    }
  }

  // ---- A game controller ----

  // As in the window: the D-pad and the left stick past half way are the arrows, ↑ and
  // A turn, B drops (space), Start is Enter, Back is Esc; one key a press. The stick
  // counts as let go once back within three eighths of the way. Looked at once a frame
  // while a controller is connected, never otherwise.
  var PAD_BUTTONS = [
    { index: 12, press: PRESS.up },
    { index: 13, press: PRESS.down },
    { index: 14, press: PRESS.left },
    { index: 15, press: PRESS.right },
    { index: 0, press: PRESS.up },
    { index: 1, press: PRESS.space },
    { index: 9, press: PRESS.enter },
    { index: 8, press: PRESS.escape },
  ];
  var STICK_PUSHED_BEYOND = 0.5;
  var STICK_LET_GO_WITHIN = 0.375;
  var pads = {};  // by index: what was held when last looked at
  var padFrame = null;

  function connectedPads() {
    var list = [];
    try {
      list = typeof navigator.getGamepads === "function" ? navigator.getGamepads() || [] : [];
    } catch (error) {
      list = [];
    }
    return Array.prototype.filter.call(list, function (pad) { return pad && pad.connected !== false; });
  }

  function stickSide(before, value) {
    if (value > STICK_PUSHED_BEYOND) return 1;
    if (value < -STICK_PUSHED_BEYOND) return -1;
    if (before === 1 && value > STICK_LET_GO_WITHIN) return 1;
    if (before === -1 && value < -STICK_LET_GO_WITHIN) return -1;
    return 0;
  }

  function buttonHeld(pad, index) {
    var button = pad.buttons && pad.buttons[index];
    return !!button && (button.pressed === true || (typeof button === "number" && button > 0.5));
  }

  function lookAtPads() {
    padFrame = null;
    var seen = {};
    connectedPads().forEach(function (pad) {
      seen[pad.index] = true;
      var before = pads[pad.index];
      var now = { held: {}, x: 0, y: 0 };
      PAD_BUTTONS.forEach(function (button) { now.held[button.index] = buttonHeld(pad, button.index); });
      var axes = pad.axes || [];
      now.x = stickSide(before ? before.x : 0, axes[0] || 0);
      now.y = stickSide(before ? before.y : 0, axes[1] || 0);
      pads[pad.index] = now;
      if (!before || over) return;  // what is held when a controller comes is no press
      PAD_BUTTONS.forEach(function (button) {
        if (now.held[button.index] && !before.held[button.index]) queue(button.press);
      });
      if (now.x !== before.x && now.x !== 0) queue(now.x < 0 ? PRESS.left : PRESS.right);
      if (now.y !== before.y && now.y !== 0) queue(now.y < 0 ? PRESS.up : PRESS.down);
    });
    Object.keys(pads).forEach(function (index) {
      if (!seen[index]) delete pads[index];
    });
    if (Object.keys(pads).length > 0) padFrame = requestAnimationFrame(lookAtPads);
  }

  function watchPads() {
    if (padFrame === null) padFrame = requestAnimationFrame(lookAtPads);
  }

  // ---- Result table ----

  // The table is kept in localStorage as the base64 of the file's bytes, one setItem a
  // save. Each tab's program ranks a finished game against the table as stored at that
  // moment, under a lock (Web Locks) shared with the page's other tabs. A tab's view of
  // localStorage can lag behind another tab's write for a moment, so every write is also
  // counted: in localStorage beside the table, and in IndexedDB, which every tab reads
  // alike, before the lock goes. Under the lock a tab waits until its localStorage has
  // caught up with the count in IndexedDB.
  var TABLE_KEY = "quadron.rcrdlsta";
  var WRITES_KEY = "quadron.rcrdlsta.writes";
  var LOCK_NAME = "quadron.rcrdlsta";
  var DATABASE_NAME = "quadron";
  var STORE_NAME = "table";
  var WRITES_ENTRY = "writes";
  var HELP_KEY = "quadron.help";

  var lock = null;  // the lock held: { release, pending: [promises to settle first] }
  var locking = null;  // a lock being waited for: { finish(held) }
  var writesCounted = 0;  // the highest count of writes seen in IndexedDB
  var caughtUp = null;  // called on each storage event while waiting to catch up
  var refusalTold = false;

  function toBase64(bytes) {
    var binary = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function storage() {
    return window.localStorage;  // throws where the browser keeps site data from the page
  }

  // The stored bytes, or null when there are none, they are not base64, or they
  // cannot be read.
  function storedTable() {
    var text;
    try {
      text = storage().getItem(TABLE_KEY);
    } catch (error) {
      return null;
    }
    if (text === null) return null;
    var binary;
    try {
      binary = atob(text);
    } catch (error) {
      return null;
    }
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function storedWrites() {
    try {
      return parseInt(storage().getItem(WRITES_KEY), 10) || 0;
    } catch (error) {
      return 0;
    }
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // The program's file becomes the stored table. Where none is stored (or it cannot be
  // read) the file stays as it is: the run's own table.
  function refreshFile() {
    if (files === null) return;
    var bytes = storedTable();
    if (bytes === null) return;
    var current = null;
    try {
      current = files.readFile(TABLE_FILE);
    } catch (error) {
      current = null;
    }
    if (current === null || !sameBytes(current, bytes)) files.writeFile(TABLE_FILE, bytes);
  }

  function tableOpening() {
    tablesReached = true;
    refreshFile();
  }

  // ---- IndexedDB: the count of writes ----

  var database = null;

  function openDatabase() {
    if (database !== null) return database;
    database = new Promise(function (resolve) {
      try {
        var request = indexedDB.open(DATABASE_NAME, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(STORE_NAME); };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { resolve(null); };
        request.onblocked = function () { resolve(null); };
      } catch (error) {
        resolve(null);
      }
    });
    return database;
  }

  function countedWrites() {
    return openDatabase().then(function (db) {
      if (db === null) return 0;
      return new Promise(function (resolve) {
        try {
          var request = db.transaction(STORE_NAME, "readonly").objectStore(STORE_NAME).get(WRITES_ENTRY);
          request.onsuccess = function () { resolve(typeof request.result === "number" ? request.result : 0); };
          request.onerror = function () { resolve(0); };
        } catch (error) {
          resolve(0);
        }
      });
    });
  }

  // Raises the count to `count` (never lowers it); settles once it is committed.
  function countWrite(count) {
    return openDatabase().then(function (db) {
      if (db === null) return;
      return new Promise(function (resolve) {
        try {
          var transaction = db.transaction(STORE_NAME, "readwrite");
          var store = transaction.objectStore(STORE_NAME);
          var request = store.get(WRITES_ENTRY);
          request.onsuccess = function () {
            if (!(typeof request.result === "number" && request.result >= count)) store.put(count, WRITES_ENTRY);
          };
          transaction.oncomplete = resolve;
          transaction.onerror = resolve;
          transaction.onabort = resolve;
        } catch (error) {
          resolve();
        }
      });
    });
  }

  // Settles once localStorage holds the count of writes in IndexedDB, or at `deadline`.
  function catchUp(deadline) {
    return countedWrites().then(function (count) {
      writesCounted = Math.max(writesCounted, count);
      if (storedWrites() >= count) return;
      return new Promise(function (resolve) {
        var timer = setTimeout(done, Math.max(0, deadline - performance.now()));
        function done() {
          clearTimeout(timer);
          caughtUp = null;
          resolve();
        }
        caughtUp = function () {
          if (storedWrites() >= count) done();
        };
      });
    });
  }

  // Resolves true with the lock held and the program's file as stored, false when the
  // lock was not had within `patience` ms. Where there are no locks (a page not served
  // from a secure origin) or they are refused, the table as stored now.
  function lockTable(patience) {
    return new Promise(function (resolve) {
      var settled = false;
      var deadline = performance.now() + patience;
      var controller = typeof AbortController === "function" ? new AbortController() : null;
      var timer = null;
      var finish = function (held) {
        if (settled) return;
        settled = true;
        locking = null;
        if (timer !== null) clearTimeout(timer);
        if (held) refreshFile();
        resolve(held);
      };
      locking = { finish: finish, controller: controller };
      if (!navigator.locks || typeof navigator.locks.request !== "function") {
        finish(true);
        return;
      }
      var timedOut = false;
      timer = setTimeout(function () {
        timedOut = true;
        if (controller) controller.abort();
        finish(false);
      }, patience);
      var options = controller ? { signal: controller.signal } : {};
      navigator.locks.request(LOCK_NAME, options, function () {
        if (settled) return undefined;  // given up on meanwhile
        clearTimeout(timer);
        timer = null;
        return new Promise(function (release) {
          lock = { release: release, pending: [] };
          catchUp(deadline).then(function () { finish(true); }, function () { finish(true); });
        });
      }).catch(function () {
        if (!timedOut) finish(true);
      });
    });
  }

  // The lock goes once the count of the writes made under it is in IndexedDB.
  function unlockTable() {
    if (lock === null) return;
    var held = lock;
    lock = null;
    Promise.all(held.pending).then(held.release, held.release);
  }

  function refusal(error) {
    var name = error && error.name;
    if (name === "QuotaExceededError") return "its storage for this site is full";
    if (name === "SecurityError") return "it does not let this site keep data";
    return describe(error);
  }

  // One setItem: a tab closed meanwhile leaves the old value or the new one. Returns why
  // the browser would not store it, or "".
  function saveTable(bytes) {
    var text = toBase64(new Uint8Array(bytes));
    try {
      storage().setItem(TABLE_KEY, text);
    } catch (error) {
      var why = refusal(error);
      tellRefusal(why);
      return why;
    }
    var count = Math.max(storedWrites(), writesCounted) + 1;
    writesCounted = count;
    try {
      storage().setItem(WRITES_KEY, String(count));
    } catch (error) {
      // the table is stored; other tabs then only wait a little longer for it
    }
    var counted = countWrite(count);
    if (lock !== null) lock.pending.push(counted);
    return "";
  }

  function tellRefusal(why) {
    console.warn("QUADRON: the result table could not be stored in this browser: " + why);
    if (refusalTold) return;
    refusalTold = true;
    storageNoticeText.textContent = "This browser did not keep the result table: " + why +
      ". Results of this visit are kept until the page is closed.";
    storageNotice.hidden = false;
    fit();
  }

  // Another tab stored a table: the next screen shows it.
  function onStorage(event) {
    if (event.key === TABLE_KEY || event.key === null) {
      if (lock === null) refreshFile();
    }
    if (caughtUp !== null) caughtUp();
  }

  // Before main: the game finds its table in its current directory.
  function prepareFiles(fs) {
    try {
      fs.chdir(HOME);
    } catch (error) {
      fs.mkdirTree(HOME);
      fs.chdir(HOME);
    }
    files = fs;
    var bytes = storedTable();
    if (bytes !== null) fs.writeFile(TABLE_FILE, bytes);
  }

  // ---- The help ----

  // Folded or open as the player left it. Until the player has chosen, it is open where
  // it takes no room from the picture (beside it, or below the buttons in portrait), for
  // the page as it is laid out now.
  var helpChosen = false;

  function onHelpToggle() {
    if (helpChosen) {
      try {
        storage().setItem(HELP_KEY, help.open ? "open" : "folded");
      } catch (error) {
        // not remembered, then
      }
    }
    fit();
  }

  function recallHelp() {
    var remembered = null;
    try {
      remembered = storage().getItem(HELP_KEY);
    } catch (error) {
      remembered = null;
    }
    if (remembered === "open" || remembered === "folded") {
      helpChosen = true;
      help.open = remembered === "open";
    }
  }

  function helpAsDefault() {
    if (helpChosen) return;
    var width = wrapper.clientWidth;
    var height = wrapper.clientHeight;
    var open = touchMode ? height > width : width - remPixels(16) >= height * WIDTH / HEIGHT;
    if (help.open !== open) help.open = open;
  }

  // ---- End and errors ----

  function tell(text, offerRestart) {
    noticeText.textContent = text;
    notice.hidden = false;
    restart.hidden = !offerRestart;
    if (offerRestart) restart.focus();
  }

  function stopped() {
    over = true;
    settleWait(0);
    endHolds();
    naming = false;
    hideNameField();
  }

  function ended(code) {
    if (over) return;
    stopped();
    tell(code === 0 || code === undefined ? "QUADRON has ended." : "QUADRON has ended (exit code " + code + ").", true);
  }

  function describe(error) {
    if (error === undefined || error === null) return "unknown error";
    var text = error instanceof Error || error instanceof DOMException ? error.message || error.name : String(error);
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
    stopped();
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
      focusGame();
    }
  }

  function scriptMissing() {
    if (over) return;
    over = true;
    tell("QUADRON could not start: quadron.js could not be loaded.", true);
  }

  // ---- Closing the tab ----

  // The program ranks and stores a game in progress before the page goes, as closing the
  // window does: the close request is taken, and the program runs on to its next wait
  // right after this handler, while the page is still there. A lock still being waited
  // for is given up: the table as stored now.
  var closedByPage = false;

  function onPageHide() {
    if (over || !running || closing) return;
    closing = true;
    closedByPage = true;
    endHolds();
    if (locking !== null) {
      if (locking.controller) locking.controller.abort();
      locking.finish(true);
    }
    settleWait(1);
  }

  // Back from the browser's back-forward cache after being closed: a fresh start.
  function onPageShow(event) {
    if (event.persisted && closedByPage) location.reload();
  }

  // ---- Offline ----

  // The service worker keeps the site's files, named by the build's contents. A new
  // build it has fetched waits until no tab shows the old one; a tab that finds it still
  // on the title, where nothing is lost, lets it take over and starts again with it.
  var updating = false;

  function takeUpdate(registration) {
    if (updating || !navigator.serviceWorker.controller || !registration.waiting) return;
    if (tablesReached || over) return;
    updating = true;
    navigator.serviceWorker.addEventListener("controllerchange", function () {
      location.reload();
    });
    registration.waiting.postMessage("take over");
  }

  function registerWorker() {
    if (fromFile || !window.isSecureContext || !("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("service-worker.js").then(function (registration) {
      var watch = function (worker) {
        if (!worker) return;
        worker.addEventListener("statechange", function () {
          if (worker.state === "installed") takeUpdate(registration);
        });
      };
      takeUpdate(registration);
      watch(registration.installing);
      registration.addEventListener("updatefound", function () { watch(registration.installing); });
    }).catch(function (error) {
      console.warn("QUADRON: the page cannot be kept for offline use: " + describe(error));
    });
  }

  // ---- Wiring ----

  // Keys go to the game wherever the focus is; a press on the page outside its
  // controls and its help text leaves (or puts) the focus on the canvas.
  document.addEventListener("keydown", onKeyDown);
  wrapper.addEventListener("mousedown", function (event) {
    var target = event.target;
    if (target.closest("button, summary, a, input, #help-text, #storage-notice")) return;
    event.preventDefault();
    focusGame();
  });
  pictureArea.addEventListener("touchstart", onPictureTouch, { passive: false });
  document.addEventListener("touchstart", onFirstTouch, { capture: true, passive: true });
  coarse.forEach(function (query) {
    if (typeof query.addEventListener === "function") query.addEventListener("change", updateTouchMode);
  });
  controls.forEach(wireControl);
  nameField.addEventListener("input", onNameInput);
  nameField.addEventListener("keydown", function (event) {
    if (event.key === "Escape") {
      event.preventDefault();
      queue(PRESS.escape);
    }
  });
  nameForm.addEventListener("submit", function (event) {
    event.preventDefault();
    queue(PRESS.enter);
  });
  fullScreenButton.addEventListener("click", function () {
    toggleFullScreen();
    focusGame();
  });
  byId("storage-notice-close").addEventListener("click", function () {
    storageNotice.hidden = true;
    fit();
    focusGame();
  });
  // Folded or opened with the mouse, the help leaves the keys with the game (space
  // would fold it again otherwise).
  help.querySelector("summary").addEventListener("click", function (event) {
    helpChosen = true;
    if (event.detail > 0) focusGame();
  });
  help.addEventListener("toggle", onHelpToggle);
  restart.addEventListener("click", function () {
    location.reload();
  });
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  document.addEventListener("webkitfullscreenchange", fit);
  document.addEventListener("visibilitychange", onVisibilityChange);
  window.addEventListener("storage", onStorage);
  window.addEventListener("pagehide", onPageHide);
  window.addEventListener("pageshow", onPageShow);
  window.addEventListener("gamepadconnected", watchPads);
  // Back in the window with nothing else focused, the focus goes to the game again.
  window.addEventListener("focus", function () {
    if (!over && (document.activeElement === null || document.activeElement === document.body)) focusGame();
  });
  window.addEventListener("error", function (event) {
    failed(event.error !== undefined && event.error !== null ? event.error : event.message);
  });
  window.addEventListener("unhandledrejection", function (event) {
    failed(event.reason);
  });
  updateTouchMode();
  recallHelp();
  fit();
  focusGame();
  checkOrigin();
  if (connectedPads().length > 0) watchPads();
  window.addEventListener("load", registerWorker);

  return {
    takeKeyEvent: takeKeyEvent,
    waitForInput: waitForInput,
    programTime: programTime,
    drawRows: drawRows,
    tableOpening: tableOpening,
    lockTable: lockTable,
    unlockTable: unlockTable,
    saveTable: saveTable,
    nameEntry: nameEntry,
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
