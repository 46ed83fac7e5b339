// SPDX-License-Identifier: MIT
// The page's side of QUADRON in a browser. The game (quadron.js and quadron.wasm,
// from platform/web/web_backend.cpp) calls QuadronPage for its keys, its waits, its
// clock, its pictures, its result table and its end. The page lays the picture out as
// large as it fits (with buttons to play by touch on a touch screen), keeps the keys,
// the touches and, once asked for, a game controller going to the game, stores the
// table in localStorage under a lock shared with its other tabs, and says when the
// program has ended or failed. It must be loaded before quadron.js, which reads Module.
"use strict";

const QuadronPage = (() => {
  const WIDTH = 640;
  const HEIGHT = 480;
  const ROW_BYTES = WIDTH * 4;
  const HOME = "/home/web_user";
  const TABLE_FILE = "rcrdlsta";
  const PROGRAM_FILE = "quadron.wasm";
  const QUEUE_LIMIT = 64;
  // Browser shortcuts that go through to the browser (as does anything with Ctrl or
  // Meta); the game still gets them.
  const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);
  // A whole-number scale is taken where it comes this close to the largest that fits.
  const WHOLE_SCALE_SHARE = 0.9;
  // A held button repeats as a held key does: after this long, this often.
  const REPEAT_DELAY_MS = 500;
  const REPEAT_INTERVAL_MS = 33;
  // Upright, the buttons below the picture have at least this much of the height, and
  // the bar at least its first row.
  const PAD_HEIGHT_REM = 11;
  const BAR_HEIGHT_REM = 3.5;

  // Key presses as the page hands them to the program (takeKeyEvent), for what is not
  // a key: the buttons, a tap on the picture, the name field.
  const PRESS = {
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
  const CLOSING = "close";

  const byId = id => document.getElementById(id);

  const wrapper = byId("screen");  // the whole page: what goes full screen
  const pictureArea = byId("picture");  // the room the picture has
  const canvas = byId("canvas");
  const notice = byId("notice");
  const noticeText = byId("notice-text");
  const restart = byId("restart");
  const bar = byId("bar");
  const help = byId("help");
  const helpSummary = help.querySelector("summary");
  const storageNotice = byId("storage-notice");
  const storageNoticeText = byId("storage-notice-text");
  const controllerButton = byId("controller");
  const fullScreenButton = byId("full-screen");
  const nameForm = byId("name-form");
  const nameField = byId("name");
  const pads = [...document.querySelectorAll(".pad")];
  const endButton = document.querySelector(".pad .end");

  // Where the page is served from decides whether the program can be loaded at all: not
  // from a file, and not into a sandboxed frame, whose page has no origin of its own.
  const fromFile = location.protocol === "file:";
  const sandboxed = !fromFile && window.origin === "null";

  // ---- The program's start ----

  // The program is fetched and compiled at once, while the page lays itself out;
  // quadron.js, when it runs, only instantiates it.
  const compiled = fetch(PROGRAM_FILE, { credentials: "same-origin" }).then(response => {
    if (!response.ok) throw new Error("HTTP " + response.status);
    // Compiled as it arrives where the server says what it is; otherwise once it is in.
    const type = response.headers.get("Content-Type")?.split(";")[0].trim();
    if (type === "application/wasm") return WebAssembly.compileStreaming(response);
    return response.arrayBuffer().then(bytes => WebAssembly.compile(bytes));
  });
  compiled.catch(() => {});  // told when quadron.js asks for it

  // Module.instantiateWasm: `receive` takes the instance.
  function instantiate(imports, receive) {
    compiled.then(module => WebAssembly.instantiate(module, imports)).then(instance => receive(instance), error => {
      failed(new Error(PROGRAM_FILE + " could not be loaded (" + describe(error) + ")"));
    });
    return {};  // the exports come later, through `receive`
  }

  const context = canvas.getContext("2d", { alpha: false });
  context.fillStyle = "#000";
  context.fillRect(0, 0, WIDTH, HEIGHT);
  // The whole picture as the game last drew it; drawRows copies rows into it and puts
  // just those rows into the canvas.
  const picture = context.createImageData(WIDTH, HEIGHT);

  const keys = [];
  let wait = null;  // the pending waitForInput: { resolve, ms, timer }
  let running = false;  // the runtime has started
  let over = false;  // ended or failed: the notice says which
  let closing = false;  // the tab is being closed: the program is to record and end
  let closingTaken = false;
  let files = null;  // the program's file system, once it is there
  let tablesReached = false;  // the program has opened its table: the title is over

  function focusGame() {
    canvas.focus({ preventScroll: true });
  }

  // ---- Keys ----

  function flagsOf(event) {
    return (event.altKey ? "a" : "") + (event.ctrlKey ? "c" : "") + (event.shiftKey ? "s" : "") +
      (event.metaKey ? "m" : "") + (event.getModifierState("AltGraph") ? "g" : "") +
      (event.getModifierState("NumLock") ? "n" : "");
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
    const control = target instanceof Element && target.matches("button, summary, a, input");
    return control && (event.key === "Enter" || event.key === " " || event.key === "Tab");
  }

  // Shift+Tab on the picture is the keyboard's way out to the help and the page's
  // buttons; Tab alone is the game's.
  function leavesGame(event) {
    return event.target === canvas && event.key === "Tab" && event.shiftKey && !event.altKey &&
      !event.ctrlKey && !event.metaKey;
  }

  function onKeyDown(event) {
    if (takesKeysItself(event.target, event)) return;
    if (isAltEnter(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (leavesGame(event)) {
      event.preventDefault();
      helpSummary.focus();
      return;
    }
    if (over) return;
    if (!event.ctrlKey && !event.metaKey && !BROWSER_KEYS.has(event.code)) event.preventDefault();
    queue(flagsOf(event) + "\t" + event.code + "\t" + event.key);
  }

  function settleWait(value) {
    if (wait === null) return;
    const pending = wait;
    wait = null;
    clearTimeout(pending.timer);
    pending.resolve(value);
  }

  function takeKeyEvent() {
    if (closing && !closingTaken) {
      closingTaken = true;
      return CLOSING;
    }
    return keys.shift() ?? "";
  }

  const somethingWaiting = () => keys.length > 0 || (closing && !closingTaken);

  function startTimer(pending) {
    pending.timer = setTimeout(() => {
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
    return new Promise(resolve => {
      if (somethingWaiting()) {
        resolve(1);
        return;
      }
      const pending = { resolve, ms: typeof ms === "number" ? ms : -1, timer: null };
      if (pending.ms >= 0 && hiddenSince === null) startTimer(pending);
      wait = pending;
    });
  }

  // ---- The program's clock: the time the page has been shown ----

  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenFor = 0;

  const programTime = () => (hiddenSince ?? performance.now()) - hiddenFor;

  function onVisibilityChange() {
    if (document.hidden) {
      if (hiddenSince !== null) return;
      hiddenSince = performance.now();
      if (wait !== null) {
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
    top |= 0;
    count = Math.min(count | 0, HEIGHT - top, Math.floor(rgba.length / ROW_BYTES));
    if (top < 0 || count <= 0) return;
    // The view lives in the module's memory and is valid only now: copied here.
    picture.data.set(rgba.subarray(0, count * ROW_BYTES), top * ROW_BYTES);
    context.putImageData(picture, 0, 0, 0, top, WIDTH, count);
  }

  // ---- Layout ----

  let touchMode = false;
  const coarse = [matchMedia("(pointer: coarse)"), matchMedia("(any-pointer: coarse)")];

  const remPixels = count => count * parseFloat(getComputedStyle(document.documentElement).fontSize);

  // The page's room inside its padding (the screen's safe area), in CSS pixels.
  function room() {
    const style = getComputedStyle(wrapper);
    const padding = side => parseFloat(style.getPropertyValue("padding-" + side));
    return {
      width: wrapper.clientWidth - padding("left") - padding("right"),
      height: wrapper.clientHeight - padding("top") - padding("bottom"),
    };
  }

  // The page's room goes to the picture, the help and, on a touch screen, the buttons:
  // in portrait the picture across the whole width at the top with the buttons below it
  // (the name field in their place while the name is typed, so that the picture stays
  // as it is), in landscape the buttons and the bar on either side. Without touch, the
  // help and the page's buttons go below the picture or beside it, whichever leaves the
  // picture larger.
  function layOut() {
    const { width, height } = room();
    const classes = wrapper.classList;
    classes.toggle("touch", touchMode);
    classes.toggle("naming", touchMode && !nameForm.hidden);
    bar.style.maxHeight = "";
    if (touchMode) {
      const portrait = height > width;
      classes.toggle("portrait", portrait);
      classes.toggle("landscape", !portrait);
      classes.remove("side");
      if (portrait) {
        // The help has what the whole-width picture and the buttons leave.
        const buttons = remPixels(PAD_HEIGHT_REM);
        const left = height - width * 3 / 4 - buttons;
        bar.style.maxHeight = Math.max(remPixels(BAR_HEIGHT_REM), Math.min(height / 4, left)) + "px";
        const ratio = devicePixelRatio;
        const pictureHeight = Math.min(Math.ceil(width * ratio * 3 / 4 - 1e-6) / ratio, height - buttons - bar.offsetHeight);
        wrapper.style.setProperty("--picture-height", Math.max(0, pictureHeight) + "px");
      }
      return;
    }
    classes.remove("portrait", "landscape", "side");
    const below = Math.min(width / WIDTH, (height - bar.offsetHeight) / HEIGHT);
    const beside = Math.min((width - remPixels(16)) / WIDTH, height / HEIGHT);
    classes.toggle("side", beside > below);
  }

  // The picture as large as its room allows, 4 : 3, counted in device pixels: at a
  // whole-number scale where one comes within a tenth of the largest that fits (every
  // pixel of the game the same size), otherwise at the largest, without smoothing.
  // Centred on device pixels; at the top in portrait on a touch screen.
  function placePicture() {
    const ratio = devicePixelRatio;
    const box = pictureArea.getBoundingClientRect();
    const left = Math.ceil(box.left * ratio - 1e-6);
    const top = Math.ceil(box.top * ratio - 1e-6);
    const roomWidth = Math.floor(box.right * ratio + 1e-6) - left;
    const roomHeight = Math.floor(box.bottom * ratio + 1e-6) - top;
    const largest = Math.max(0, Math.min(roomWidth / WIDTH, roomHeight / HEIGHT));
    const whole = Math.floor(largest + 1e-9);
    let width, height;
    if (whole >= 1 && whole >= WHOLE_SCALE_SHARE * largest) {
      width = WIDTH * whole;
      height = HEIGHT * whole;
    } else {
      width = Math.min(roomWidth, Math.floor(roomHeight * WIDTH / HEIGHT + 1e-6));
      height = Math.round(width * HEIGHT / WIDTH);
    }
    const atTop = touchMode && wrapper.classList.contains("portrait");
    const x = left + Math.floor((roomWidth - width) / 2);
    const y = top + (atTop ? 0 : Math.floor((roomHeight - height) / 2));
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
    canvas.style.left = x / ratio - box.left + "px";
    canvas.style.top = y / ratio - box.top + "px";
  }

  function fit() {
    helpAsDefault();
    layOut();
    placePicture();
    watchResolution(devicePixelRatio);
  }

  // A window moved to a screen of another density changes devicePixelRatio, not
  // always with a resize.
  let resolutionQuery = null;

  function watchResolution(ratio) {
    if (resolutionQuery?.ratio === ratio) return;
    resolutionQuery?.list.removeEventListener("change", fit);
    const list = matchMedia("(resolution: " + ratio + "dppx)");
    list.addEventListener("change", fit);
    resolutionQuery = { ratio, list };
  }

  // ---- Full screen ----

  // Called straight from the key or click that asks, which lets the browser allow it.
  // Where the browser puts no page in full screen (a phone's Safari, a frame not
  // allowed to), there is no button for it.
  function toggleFullScreen() {
    if (!document.fullscreenEnabled) return;
    const request = document.fullscreenElement ? document.exitFullscreen() : wrapper.requestFullscreen();
    request.catch(error => console.warn("QUADRON: full screen was refused: " + error));
  }

  // ---- Touch ----

  // A touch screen shows the buttons: one whose main pointer is coarse, one with any
  // coarse pointer, or one touched.
  function becomeTouch() {
    if (touchMode) return;
    touchMode = true;
    if (naming) showNameField();
    fit();
  }

  function updateTouchMode() {
    if (coarse.some(query => query.matches)) becomeTouch();
  }

  function onFirstTouch(event) {
    if (event.pointerType !== "touch") return;
    document.removeEventListener("pointerdown", onFirstTouch, true);
    becomeTouch();
  }

  // A button is pressed by every finger (or mouse, or pen) on it: its key goes to the
  // game when the first comes, and Left, Right and Down repeat while one stays, with
  // timers only then. The press follows the finger: slid onto another button, it lets
  // go of the one it was on and presses the other.
  const pressing = new Map();  // pointer id: the button under it, or null
  const repeats = new Map();  // button: its timer

  function press(button) {
    if (over || button.disabled) return;
    queue(PRESS[button.dataset.key]);
    button.classList.add("held");
    if (button === endButton) endAsked();
    if (!button.hasAttribute("data-repeat") || repeats.has(button)) return;
    repeats.set(button, setTimeout(() => {
      repeats.set(button, setInterval(() => {
        if (!over) queue(PRESS[button.dataset.key]);
      }, REPEAT_INTERVAL_MS));
    }, REPEAT_DELAY_MS));
  }

  function letGo(button) {
    if ([...pressing.values()].includes(button)) return;  // another finger still holds it
    button.classList.remove("held");
    // One handle space for both kinds of timer: clearTimeout ends an interval too.
    clearTimeout(repeats.get(button));
    repeats.delete(button);
  }

  function buttonAt(event) {
    const button = document.elementFromPoint(event.clientX, event.clientY)?.closest(".pad button[data-key]");
    return button ?? null;
  }

  function onPadDown(event) {
    if (event.pointerType === "mouse" && event.button !== 0) return;
    event.preventDefault();  // no focus, no mouse events after it, no selection
    event.currentTarget.setPointerCapture(event.pointerId);
    const button = buttonAt(event);
    pressing.set(event.pointerId, button);
    if (button !== null) press(button);
  }

  function onPadMove(event) {
    if (!pressing.has(event.pointerId)) return;
    const before = pressing.get(event.pointerId);
    const now = buttonAt(event);
    if (now === before) return;
    pressing.set(event.pointerId, now);
    if (before !== null) letGo(before);
    if (now !== null) press(now);
  }

  function onPadUp(event) {
    if (!pressing.has(event.pointerId)) return;
    const button = pressing.get(event.pointerId);
    pressing.delete(event.pointerId);
    if (button !== null) letGo(button);
  }

  function endHolds() {
    const held = new Set(pressing.values());
    pressing.clear();
    for (const button of held) {
      if (button !== null) letGo(button);
    }
  }

  // A click that no pointer made (the keyboard, a screen reader) is a press too.
  function onPadClick(event) {
    if (event.detail !== 0) return;
    const button = event.target.closest(".pad button[data-key]");
    if (button === null) return;
    press(button);
    letGo(button);
  }

  // A press on the page outside its controls and its help text leaves (or puts) the
  // focus on the canvas. A tap on the picture goes on where the game waits for any key
  // (the title, a later result table): Enter, which a game passes over. While the name
  // is being typed it brings the name field (and the on-screen keyboard) back instead.
  function onPagePointerDown(event) {
    if (event.target.closest("button, summary, a, input, .pad, #help-text, #storage-notice")) return;
    event.preventDefault();
    const tap = event.pointerType !== "mouse" && pictureArea.contains(event.target) && !over;
    if (tap && naming && !nameForm.hidden) {
      nameField.focus({ preventScroll: true });
      return;
    }
    focusGame();
    if (tap) queue(PRESS.enter);
  }

  // ---- End game ----

  // End game acts only during a game, as the program tells: on the title and the result
  // tables its Esc would end the whole program. A second press before the game is over
  // reaches nothing either: the button waits for the next game.
  let playingNow = false;
  let endPressed = false;

  function updateEndButton() {
    endButton.disabled = !playingNow || endPressed || over;
  }

  function playing(on) {
    playingNow = on;
    if (!on) endPressed = false;
    updateEndButton();
  }

  function endAsked() {
    endPressed = true;
    updateEndButton();
  }

  // ---- The name field ----

  // On a touch screen the name is typed into a real text field, for the on-screen
  // keyboard; what is typed goes to the program as typed characters. The game's name
  // entry starts again on Backspace, and so does the field; Enter or the keyboard's "go"
  // ends it.
  let naming = false;  // the program waits for the name on the first result table
  let nameSent = "";  // what the field has given the program since the name (re)started

  function showNameField() {
    nameField.value = "";
    nameSent = "";
    nameForm.hidden = false;
    fit();
    nameField.focus({ preventScroll: true });
  }

  function hideNameField() {
    if (nameForm.hidden) return;
    const hadFocus = nameForm.contains(document.activeElement);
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
    for (const character of text) queue("\t\t" + character);
  }

  function onNameInput() {
    const value = nameField.value;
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

  // Looked for only once the player asks for it (the button with the controller, and
  // the page remembers): a page that merely listens for controllers makes the browser
  // look for them many times a second for as long as it is shown, one there or not.
  // While one is connected the page hands each one's buttons and left stick to the
  // program once a frame (platform/web/gamepads.h), which makes them keys, or on the
  // first result table the name's characters, as in every edition; a reading that made
  // a press wakes the program. Once the program has ended, no more.
  const CONTROLLER_KEY = "quadron.controller";
  // A button is held when it says it is pressed, or is pressed past half way (a button
  // that tells only how far, as some analogue ones do). The program takes 32, a bit each.
  const BUTTON_HELD_BEYOND = 0.5;
  const BUTTON_BITS = 32;
  let controllersSeen = new Set();  // the indexes of those connected at the last look
  let controllerFrame = null;

  function heldButtons(pad) {
    let bits = 0;
    pad.buttons.slice(0, BUTTON_BITS).forEach((button, i) => {
      if (button.pressed === true || button.value > BUTTON_HELD_BEYOND) bits |= 1 << i;
    });
    return bits >>> 0;
  }

  // A controller gone, or no longer looked at: the program starts afresh with it, so
  // that what is held at its next reading is no press.
  function forget(index) {
    if (running && !over) Module._quadron_gamepad_gone(index);
  }

  function lookAtControllers() {
    controllerFrame = null;
    if (over) return;
    const seen = new Set();
    for (const pad of navigator.getGamepads()) {
      if (!pad?.connected) continue;
      seen.add(pad.index);
      if (running && Module._quadron_gamepad(pad.index, heldButtons(pad), pad.axes[0] ?? 0, pad.axes[1] ?? 0)) {
        settleWait(1);
      }
    }
    for (const index of controllersSeen) {
      if (!seen.has(index)) forget(index);
    }
    controllersSeen = seen;
    if (seen.size > 0) controllerFrame = requestAnimationFrame(lookAtControllers);
  }

  function watchControllers() {
    controllerFrame ??= requestAnimationFrame(lookAtControllers);
  }

  function lookForControllers(on) {
    controllerButton.setAttribute("aria-pressed", String(on));
    controllerButton.title = on ? "Game controller: looking for one" : "Game controller: look for one";
    if (on) {
      addEventListener("gamepadconnected", watchControllers);
      watchControllers();
      return;
    }
    removeEventListener("gamepadconnected", watchControllers);
    cancelAnimationFrame(controllerFrame);
    controllerFrame = null;
    controllersSeen.forEach(forget);
    controllersSeen = new Set();
  }

  function onControllerButton() {
    const on = controllerButton.getAttribute("aria-pressed") !== "true";
    remember(CONTROLLER_KEY, on ? "on" : "off");
    lookForControllers(on);
    focusGame();
  }

  // ---- Result table ----

  // The table is kept in localStorage as the base64 of the file's bytes, one setItem a
  // save. Each tab's program ranks a finished game against the table as stored at that
  // moment, under a lock (Web Locks) shared with the page's other tabs. A tab's view of
  // localStorage can lag behind another tab's write for a moment, so every write is also
  // counted: in localStorage beside the table, and in IndexedDB, which every tab reads
  // alike, before the lock goes. Under the lock a tab waits until its localStorage has
  // caught up with the count in IndexedDB. Every step that waits for the browser has a
  // time limit: a lock or a store that does not answer in time is a save that failed,
  // told as a refusal is, and the lock goes.
  const TABLE_KEY = "quadron.rcrdlsta";
  const WRITES_KEY = "quadron.rcrdlsta.writes";
  const LOCK_NAME = "quadron.rcrdlsta";
  const DATABASE_NAME = "quadron";
  const STORE_NAME = "table";
  const WRITES_ENTRY = "writes";
  const HELP_KEY = "quadron.help";
  // How long the count of a write may take to reach IndexedDB before the lock goes.
  const COUNT_PATIENCE_MS = 2000;
  const LOCKED_BY_TAB = "another tab of this site kept it locked";
  const STORE_SILENT = "its storage for this site did not answer";

  let lock = null;  // the lock held: { release, pending: [promises to settle first] }
  let locking = null;  // a lock being waited for: { finish(held) }
  let writesCounted = 0;  // the highest count of writes seen in IndexedDB
  let caughtUp = null;  // called on each storage event while waiting to catch up
  let refusalTold = false;

  // Settles as `step` does, or fails once `ms` milliseconds have gone by without an
  // answer.
  function inTime(step, ms) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("no answer in time")), Math.max(0, ms));
      step.then(value => {
        clearTimeout(timer);
        resolve(value);
      }, error => {
        clearTimeout(timer);
        reject(error);
      });
    });
  }

  function toBase64(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  const storage = () => localStorage;  // throws where the browser keeps site data from the page

  // Kept in localStorage where the browser lets it (a choice of the player's for the
  // next visit, the count of writes); otherwise not kept, and nothing else happens.
  function remember(key, value) {
    try {
      storage().setItem(key, value);
    } catch {
      // not remembered, then
    }
  }

  function recalled(key) {
    try {
      return storage().getItem(key);
    } catch {
      return null;
    }
  }

  // The stored bytes, or null when there are none, they are not base64, or they
  // cannot be read.
  function storedTable() {
    const text = recalled(TABLE_KEY);
    if (text === null) return null;
    let binary;
    try {
      binary = atob(text);
    } catch {
      return null;
    }
    return Uint8Array.from(binary, character => character.charCodeAt(0));
  }

  const storedWrites = () => parseInt(recalled(WRITES_KEY), 10) || 0;

  const sameBytes = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

  // The program's file becomes the stored table. Where none is stored (or it cannot be
  // read) the file stays as it is: the run's own table.
  function refreshFile() {
    if (files === null) return;
    const bytes = storedTable();
    if (bytes === null) return;
    let current = null;
    try {
      current = files.readFile(TABLE_FILE);
    } catch {
      current = null;
    }
    if (current === null || !sameBytes(current, bytes)) files.writeFile(TABLE_FILE, bytes);
  }

  function tableOpening() {
    tablesReached = true;
    refreshFile();
  }

  // ---- IndexedDB: the count of writes ----

  // The database, or null where the browser has none for the page; a database that
  // never answered is asked again the next time.
  let database = null;

  function openDatabase() {
    database ??= new Promise(resolve => {
      try {
        const request = indexedDB.open(DATABASE_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE_NAME);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
        request.onblocked = () => resolve(null);
      } catch {
        resolve(null);
      }
    });
    return database;
  }

  function forgetSilentDatabase(error) {
    database = null;
    throw error;
  }

  // The count of writes in IndexedDB; fails when IndexedDB does not answer by `deadline`.
  function countedWrites(deadline) {
    const read = openDatabase().then(db => db === null ? 0 : new Promise(resolve => {
      try {
        const request = db.transaction(STORE_NAME, "readonly").objectStore(STORE_NAME).get(WRITES_ENTRY);
        request.onsuccess = () => resolve(typeof request.result === "number" ? request.result : 0);
        request.onerror = () => resolve(0);
      } catch {
        resolve(0);
      }
    }));
    return inTime(read, deadline - performance.now()).catch(forgetSilentDatabase);
  }

  // Raises the count to `count` (never lowers it); settles once it is committed, or has
  // failed, or when COUNT_PATIENCE_MS have gone by without an answer.
  function countWrite(count) {
    const written = openDatabase().then(db => db === null ? undefined : new Promise(resolve => {
      try {
        const transaction = db.transaction(STORE_NAME, "readwrite");
        const store = transaction.objectStore(STORE_NAME);
        const request = store.get(WRITES_ENTRY);
        request.onsuccess = () => {
          if (!(typeof request.result === "number" && request.result >= count)) store.put(count, WRITES_ENTRY);
        };
        transaction.oncomplete = resolve;
        transaction.onerror = resolve;
        transaction.onabort = resolve;
      } catch {
        resolve();
      }
    }));
    return inTime(written, COUNT_PATIENCE_MS).catch(forgetSilentDatabase).catch(() => {});
  }

  // Settles once localStorage holds the count of writes in IndexedDB, or at `deadline`;
  // fails when IndexedDB does not answer by then.
  function catchUp(deadline) {
    return countedWrites(deadline).then(count => {
      writesCounted = Math.max(writesCounted, count);
      if (storedWrites() >= count) return undefined;
      return new Promise(resolve => {
        const done = () => {
          clearTimeout(timer);
          caughtUp = null;
          resolve();
        };
        const timer = setTimeout(done, Math.max(0, deadline - performance.now()));
        caughtUp = () => {
          if (storedWrites() >= count) done();
        };
      });
    });
  }

  // Resolves true with the lock held and the program's file as stored, false when the
  // lock was not had within `patience` ms or the store did not answer by then (told on
  // the page; the lock goes). Where there are no locks (a page not served from a secure
  // origin) or they are refused, the table as stored now.
  function lockTable(patience) {
    return new Promise(resolve => {
      const deadline = performance.now() + patience;
      const controller = new AbortController();
      let settled = false;
      let granted = false;
      const finish = (held, why = "") => {
        if (settled) return;
        settled = true;
        locking = null;
        clearTimeout(timer);
        controller.abort();
        if (held) {
          refreshFile();
        } else {
          unlockNow();
          if (why) tellRefusal(why);
        }
        resolve(held);
      };
      const timer = setTimeout(() => {
        if (!granted) finish(false, LOCKED_BY_TAB);
      }, patience);
      locking = { finish };
      if (!navigator.locks) {
        finish(true);
        return;
      }
      navigator.locks.request(LOCK_NAME, { signal: controller.signal }, () => {
        if (settled) return undefined;  // given up on meanwhile
        granted = true;
        clearTimeout(timer);
        return new Promise(release => {
          lock = { release, pending: [] };
          catchUp(deadline).then(() => finish(true), () => finish(false, STORE_SILENT));
        });
      }).catch(() => finish(true));
    });
  }

  function unlockNow() {
    if (lock === null) return;
    lock.release();
    lock = null;
  }

  // The lock goes once the count of the writes made under it is in IndexedDB.
  function unlockTable() {
    if (lock === null) return;
    const held = lock;
    lock = null;
    Promise.all(held.pending).then(held.release);
  }

  function refusal(error) {
    if (error?.name === "QuotaExceededError") return "its storage for this site is full";
    if (error?.name === "SecurityError") return "it does not let this site keep data";
    return describe(error);
  }

  // One setItem: a tab closed meanwhile leaves the old value or the new one. Returns why
  // the browser would not store it, or "".
  function saveTable(bytes) {
    const text = toBase64(new Uint8Array(bytes));
    try {
      storage().setItem(TABLE_KEY, text);
    } catch (error) {
      const why = refusal(error);
      tellRefusal(why);
      return why;
    }
    const count = Math.max(storedWrites(), writesCounted) + 1;
    writesCounted = count;
    // The table is stored; without its count other tabs only wait a little longer for it.
    remember(WRITES_KEY, String(count));
    const counted = countWrite(count);
    lock?.pending.push(counted);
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
    if ((event.key === TABLE_KEY || event.key === null) && lock === null) refreshFile();
    caughtUp?.();
  }

  // Before main: the game finds its table in its current directory.
  function prepareFiles(fs) {
    try {
      fs.chdir(HOME);
    } catch {
      fs.mkdirTree(HOME);
      fs.chdir(HOME);
    }
    files = fs;
    const bytes = storedTable();
    if (bytes !== null) fs.writeFile(TABLE_FILE, bytes);
  }

  // ---- The help ----

  // Folded or open as the player left it. Until the player has chosen, it is open where
  // it takes no room from the picture (beside it, or below the buttons in portrait), for
  // the page as it is laid out now.
  let helpChosen = false;

  function onHelpToggle() {
    if (helpChosen) remember(HELP_KEY, help.open ? "open" : "folded");
    fit();
  }

  function recallHelp() {
    const remembered = recalled(HELP_KEY);
    if (remembered === "open" || remembered === "folded") {
      helpChosen = true;
      help.open = remembered === "open";
    }
  }

  function helpAsDefault() {
    if (helpChosen) return;
    const { width, height } = room();
    const open = touchMode ? height > width : width - remPixels(16) >= height * WIDTH / HEIGHT;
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
    updateEndButton();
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
    const text = (error instanceof Error || error instanceof DOMException ? error.message || error.name : String(error)) ||
      "unknown error";
    return text.length > 300 ? text.slice(0, 300) + "…" : text;
  }

  // The program's own way out (exit) travels as a thrown ExitStatus or "unwind".
  const isExit = error => error === "unwind" || error?.name === "ExitStatus";

  // Where the program cannot be loaded at all, the page says why at once; the browser
  // keeps the reason from the page.
  const CANNOT_LOAD = fromFile ?
    "QUADRON could not start: quadron.wasm could not be loaded. Browsers do not load it " +
    "from a file: serve this folder over HTTP (make serve-web) and open the page from there." :
    sandboxed ?
    "QUADRON could not start: it is shown in a sandboxed frame, which keeps it from loading its " +
    "program (quadron.wasm) and from keeping its results. Open it in a tab of its own." :
    null;

  function failed(error) {
    if (isExit(error)) {
      ended(typeof error === "object" ? error.status : 0);
      return;
    }
    if (over || (CANNOT_LOAD !== null && !running)) return;
    stopped();
    const text = describe(error);
    if (!running && /wasm|fetch|WebAssembly/i.test(text)) {
      tell("QUADRON could not start: " + (text.includes(PROGRAM_FILE) ? text : PROGRAM_FILE +
        " could not be loaded (" + text + ")") + ".", true);
    } else {
      tell("QUADRON stopped because of an error: " + text, true);
    }
  }

  function checkOrigin() {
    if (CANNOT_LOAD !== null) tell(CANNOT_LOAD, false);
  }

  // ...and takes it back should the module start after all.
  function started() {
    running = true;
    if (CANNOT_LOAD !== null && !over) {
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
  let closedByPage = false;

  function onPageHide() {
    if (over || !running || closing) return;
    closing = true;
    closedByPage = true;
    endHolds();
    locking?.finish(true);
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
  let updating = false;

  function takeUpdate(registration) {
    if (updating || !navigator.serviceWorker.controller || !registration.waiting) return;
    if (tablesReached || over) return;
    updating = true;
    navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
    registration.waiting.postMessage("take over");
  }

  function registerWorker() {
    if (fromFile || !isSecureContext || !navigator.serviceWorker) return;
    navigator.serviceWorker.register("service-worker.js").then(registration => {
      const watch = worker => worker?.addEventListener("statechange", () => {
        if (worker.state === "installed") takeUpdate(registration);
      });
      takeUpdate(registration);
      watch(registration.installing);
      registration.addEventListener("updatefound", () => watch(registration.installing));
    }).catch(error => console.warn("QUADRON: the page cannot be kept for offline use: " + describe(error)));
  }

  // ---- Wiring ----

  // Keys go to the game wherever the focus is.
  document.addEventListener("keydown", onKeyDown);
  wrapper.addEventListener("pointerdown", onPagePointerDown);
  document.addEventListener("pointerdown", onFirstTouch, true);
  for (const query of coarse) query.addEventListener("change", updateTouchMode);
  for (const pad of pads) {
    pad.addEventListener("pointerdown", onPadDown);
    pad.addEventListener("pointermove", onPadMove);
    pad.addEventListener("pointerup", onPadUp);
    pad.addEventListener("pointercancel", onPadUp);
    pad.addEventListener("click", onPadClick);
  }
  nameField.addEventListener("input", onNameInput);
  nameField.addEventListener("keydown", event => {
    if (event.key === "Escape") {
      event.preventDefault();
      queue(PRESS.escape);
    }
  });
  nameForm.addEventListener("submit", event => {
    event.preventDefault();
    queue(PRESS.enter);
  });
  controllerButton.addEventListener("click", onControllerButton);
  fullScreenButton.addEventListener("click", () => {
    toggleFullScreen();
    focusGame();
  });
  byId("storage-notice-close").addEventListener("click", () => {
    storageNotice.hidden = true;
    fit();
    focusGame();
  });
  // Folded or opened with the mouse, the help leaves the keys with the game (space
  // would fold it again otherwise).
  helpSummary.addEventListener("click", event => {
    helpChosen = true;
    if (event.detail > 0) focusGame();
  });
  help.addEventListener("toggle", onHelpToggle);
  restart.addEventListener("click", () => location.reload());
  addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  document.addEventListener("visibilitychange", onVisibilityChange);
  addEventListener("storage", onStorage);
  addEventListener("pagehide", onPageHide);
  addEventListener("pageshow", onPageShow);
  // Back in the window with nothing else focused, the focus goes to the game again.
  addEventListener("focus", () => {
    if (!over && (document.activeElement === null || document.activeElement === document.body)) focusGame();
  });
  addEventListener("error", event => failed(event.error ?? event.message));
  addEventListener("unhandledrejection", event => failed(event.reason));
  fullScreenButton.hidden = !document.fullscreenEnabled;
  updateTouchMode();
  recallHelp();
  fit();
  focusGame();
  checkOrigin();
  if (recalled(CONTROLLER_KEY) === "on") lookForControllers(true);
  addEventListener("load", registerWorker);

  return {
    takeKeyEvent,
    waitForInput,
    programTime,
    drawRows,
    tableOpening,
    lockTable,
    unlockTable,
    saveTable,
    nameEntry,
    playing,
    ended,
    // for the Module below and the page
    instantiate,
    prepareFiles,
    failed,
    scriptMissing,
    started,
  };
})();

// quadron.js declares Module itself, and takes what it finds there.
window.Module = {
  instantiateWasm: QuadronPage.instantiate,
  preRun: [() => QuadronPage.prepareFiles(Module.FS ?? FS)],
  onRuntimeInitialized: () => QuadronPage.started(),
  onAbort: what => QuadronPage.failed(what),
  onExit: code => QuadronPage.ended(code),
  print: text => console.log(text),
  printErr: text => console.warn(text),
};
