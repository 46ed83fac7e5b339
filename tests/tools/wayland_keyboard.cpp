// SPDX-License-Identifier: MIT
// A keyboard for the tests on a Wayland compositor: a virtual keyboard
// (zwp_virtual_keyboard_v1) with a standard keymap, on which each key reaches the
// focused window as a player's keyboard sends it: the key of the keymap that gives the
// symbol, with the modifiers it needs (Shift, AltGr) pressed around it, as are those
// named.
//
//   wayland_keyboard [LAYOUT]
//
// The keymap is the evdev rules' pc105 keyboard with LAYOUT ("us" unless given). The
// keyboard stays plugged in while the program runs, as a player's does, so that the
// windows that start meanwhile have it from their start. It says "ready" on standard
// output once it is there, then takes a line at a time from standard input and answers
// each with "done" once the compositor has taken its keys (or "failed" with why on
// standard error):
//   type TEXT          the keys that type TEXT, one after the other
//   key KEY[+KEY...]   the last key pressed and let go while the others are held, such
//                      as Return, Escape, Left, space, alt+Return, altgr+q; a key is a
//                      keysym name, or shift, ctrl, alt or altgr
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR name the compositor. Exits 0 at the end of its
// input, 1 when the compositor cannot be reached or offers no virtual keyboards.

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

// Evdev codes are the keymap's keycodes less this.
constexpr xkb_keycode_t EvdevOffset = 8;

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void Announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void Withdrawn(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener{Announced, Withdrawn};

// A key of the keymap and the modifier keys to hold for the symbol wanted.
struct Press {
  xkb_keycode_t key;
  std::vector<xkb_keycode_t> held;
};

class Keyboard {
 public:
  Keyboard(xkb_keymap* keymap, zwp_virtual_keyboard_v1* keyboard)
      : keymap_(keymap), state_(xkb_state_new(keymap)), keyboard_(keyboard) {}
  ~Keyboard() { xkb_state_unref(state_); }

  // The key whose symbol at some level is `symbol`, with the modifiers of that level.
  std::optional<Press> Find(xkb_keysym_t symbol) const {
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_); key <= xkb_keymap_max_keycode(keymap_); ++key) {
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, key, 0);
      for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &symbols);
        if (count != 1 || symbols[0] != symbol) continue;
        if (auto held = HeldFor(key, level)) return Press{key, *held};
      }
    }
    return std::nullopt;
  }

  void Tap(const Press& press) {
    for (const xkb_keycode_t key : press.held) Send(key, XKB_KEY_DOWN);
    Send(press.key, XKB_KEY_DOWN);
    Send(press.key, XKB_KEY_UP);
    for (auto key = press.held.rbegin(); key != press.held.rend(); ++key) Send(*key, XKB_KEY_UP);
  }

  // A modifier named as a player would: the left one of each, AltGr as the keymap has it.
  std::optional<xkb_keycode_t> ModifierKey(std::string_view name) const {
    const char* symbol = name == "shift" ? "Shift_L"
                         : name == "ctrl" ? "Control_L"
                         : name == "alt"  ? "Alt_L"
                         : name == "altgr" ? "ISO_Level3_Shift"
                                           : nullptr;
    if (symbol == nullptr) return std::nullopt;
    const auto press = Find(xkb_keysym_from_name(symbol, XKB_KEYSYM_NO_FLAGS));
    if (!press || !press->held.empty()) return std::nullopt;
    return press->key;
  }

 private:
  // The modifier keys that select `level` of `key`, where only Shift and AltGr
  // (Mod5, the third level) are needed; nullopt for other levels.
  std::optional<std::vector<xkb_keycode_t>> HeldFor(xkb_keycode_t key, xkb_level_index_t level) const {
    xkb_mod_mask_t masks[8];
    const size_t count = xkb_keymap_key_get_mods_for_level(keymap_, key, 0, level, masks, 8);
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t levelThree = 1u << xkb_keymap_mod_get_index(keymap_, "Mod5");
    for (size_t i = 0; i < count; ++i) {
      if ((masks[i] & ~(shift | levelThree)) != 0) continue;
      std::vector<xkb_keycode_t> held;
      for (const auto& [bit, symbol] : {std::pair{shift, "Shift_L"}, std::pair{levelThree, "ISO_Level3_Shift"}}) {
        if ((masks[i] & bit) == 0) continue;
        const xkb_keysym_t modifier = xkb_keysym_from_name(symbol, XKB_KEYSYM_NO_FLAGS);
        std::optional<xkb_keycode_t> found;
        for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap_); k <= xkb_keymap_max_keycode(keymap_) && !found; ++k) {
          const xkb_keysym_t* symbols = nullptr;
          if (xkb_keymap_key_get_syms_by_level(keymap_, k, 0, 0, &symbols) == 1 && symbols[0] == modifier) found = k;
        }
        if (!found) return std::nullopt;
        held.push_back(*found);
      }
      return held;
    }
    return std::nullopt;
  }

  // The key, then the modifiers as they are after it: the compositor takes them from
  // the client, not from the keys.
  void Send(xkb_keycode_t key, xkb_key_direction direction) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
    zwp_virtual_keyboard_v1_key(keyboard_, milliseconds, key - EvdevOffset,
                                direction == XKB_KEY_DOWN ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                          : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state_, key, direction);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
  }

  xkb_keymap* keymap_;
  xkb_state* state_;
  zwp_virtual_keyboard_v1* keyboard_;
};

// The keymap as the compositor reads it: text in a file it can map.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (text == nullptr) return false;
  const size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
  std::free(text);
  if (written) zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
  if (fd >= 0) close(fd);
  return written;
}

// Each character of `text` as a key of the keymap.
bool Type(Keyboard& keyboard, std::string_view text) {
  for (const char character : text) {
    const auto press = keyboard.Find(xkb_utf32_to_keysym(static_cast<unsigned char>(character)));
    if (!press) {
      std::fprintf(stderr, "wayland_keyboard: the keymap has no key that types '%c'\n", character);
      return false;
    }
    keyboard.Tap(*press);
  }
  return true;
}

// KEY[+KEY...]: the modifiers named before the last key held while it is pressed.
bool Chord(Keyboard& keyboard, std::string_view chord) {
  Press press{};
  for (;;) {
    const size_t plus = chord.find('+', 1);
    const std::string name(chord.substr(0, plus));
    if (plus == std::string_view::npos) {
      const auto found = keyboard.Find(xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS));
      if (!found) break;
      press.key = found->key;
      press.held.insert(press.held.end(), found->held.begin(), found->held.end());
      keyboard.Tap(press);
      return true;
    }
    const auto modifier = keyboard.ModifierKey(name);
    if (!modifier) break;
    press.held.push_back(*modifier);
    chord.remove_prefix(plus + 1);
  }
  std::fprintf(stderr, "wayland_keyboard: no key %.*s in the keymap\n", static_cast<int>(chord.size()), chord.data());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: wayland_keyboard [LAYOUT]\n");
    return 2;
  }
  const std::string layout = argc == 2 ? argv[1] : "us";

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland_keyboard: no Wayland display to connect to\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.seat == nullptr || globals.manager == nullptr) {
    std::fprintf(stderr, "wayland_keyboard: the compositor offers no %s\n",
                 globals.seat == nullptr ? "seat" : "virtual keyboards");
    return 1;
  }

  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = layout.c_str(), .variant = "", .options = ""};
  xkb_keymap* keymap = context == nullptr ? nullptr : xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  zwp_virtual_keyboard_v1* device = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
  if (keymap == nullptr || !SendKeymap(device, keymap)) {
    std::fprintf(stderr, "wayland_keyboard: no keymap for the layout %s\n", layout.c_str());
    return 1;
  }
  if (wl_display_roundtrip(display) < 0) return 1;
  std::cout << "ready" << std::endl;

  Keyboard keyboard(keymap, device);
  std::string line;
  while (std::getline(std::cin, line)) {
    const size_t space = line.find(' ');
    const std::string_view verb = std::string_view(line).substr(0, space);
    const std::string_view what = space == std::string::npos ? "" : std::string_view(line).substr(space + 1);
    bool sent = false;
    if (verb == "type") {
      sent = Type(keyboard, what);
    } else if (verb == "key") {
      sent = Chord(keyboard, what);
    } else {
      std::fprintf(stderr, "wayland_keyboard: no action %s (type TEXT, key KEY[+KEY...])\n", line.c_str());
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "wayland_keyboard: the compositor went away\n");
      return 1;
    }
    std::cout << (sent ? "done" : "failed") << std::endl;
  }
  zwp_virtual_keyboard_v1_destroy(device);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
