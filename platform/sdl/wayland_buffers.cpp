// SPDX-License-Identifier: MIT
// The window's pixels on Wayland: shared-memory buffers attached to SDL's surface of the
// window. Their events (the compositor letting a buffer go) come on a queue of their
// own, apart from SDL's, and are taken whenever a buffer is wanted.

#include "platform/sdl/wayland_buffers.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstring>
#include <vector>

namespace wayland_buffers {
namespace {

constexpr int MostBuffers = 3;
constexpr int BytesPerPixel = 4;

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint8_t* pixels = nullptr;
  size_t bytes = 0;
  SDL_Surface* surface = nullptr;  // over `pixels`
  bool held = false;               // by the compositor, which reads it until it lets it go
  std::vector<bool> missing;       // rows in which it differs from the frame last handed
};

struct Buffers {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  wl_event_queue* queue = nullptr;
  wl_shm* shm = nullptr;
  int width = 0;  // of every buffer, in pixels
  int height = 0;
  std::array<Buffer, MostBuffers> buffers;
  int shown = -1;  // the buffer of the frame last handed
  int taken = -1;
};

Buffers Current;

void LetGo(void* data, wl_buffer* /*buffer*/) { static_cast<Buffer*>(data)->held = false; }

constexpr wl_buffer_listener BufferListener{LetGo};

void Announced(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && Current.shm == nullptr) {
    Current.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void Withdrawn(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener{Announced, Withdrawn};

void Drop(Buffer& buffer) {
  if (buffer.buffer == nullptr) return;
  wl_buffer_destroy(buffer.buffer);
  SDL_FreeSurface(buffer.surface);
  munmap(buffer.pixels, buffer.bytes);
  buffer = Buffer{};
}

void DropAll() {
  for (Buffer& buffer : Current.buffers) Drop(buffer);
  Current.shown = -1;
  Current.taken = -1;
}

// A buffer of the window's size in memory shared with the compositor (every compositor
// takes XRGB8888), missing every row.
bool Make(Buffer& buffer) {
  const int stride = Current.width * BytesPerPixel;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(Current.height);
  const int file = memfd_create("quadron-window", MFD_CLOEXEC);
  if (file < 0) return false;
  void* pixels = ftruncate(file, static_cast<off_t>(bytes)) == 0
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                     : MAP_FAILED;
  if (pixels == MAP_FAILED) {
    close(file);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(Current.shm, file, static_cast<int32_t>(bytes));
  close(file);  // the pool keeps it
  buffer.buffer = wl_shm_pool_create_buffer(pool, 0, Current.width, Current.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(buffer.buffer, &BufferListener, &buffer);
  buffer.pixels = static_cast<uint8_t*>(pixels);
  buffer.bytes = bytes;
  buffer.surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, Current.width, Current.height, 32, stride,
                                                      SDL_PIXELFORMAT_XRGB8888);
  buffer.missing.assign(static_cast<size_t>(Current.height), true);
  if (buffer.surface == nullptr) {
    Drop(buffer);
    return false;
  }
  return true;
}

// A buffer the compositor does not hold: the one last shown where it was let go, or
// another, made where there are fewer than the most.
int FreeBuffer() {
  if (Current.shown >= 0 && !Current.buffers[Current.shown].held) return Current.shown;
  for (int i = 0; i < MostBuffers; ++i) {
    const Buffer& buffer = Current.buffers[i];
    if (buffer.buffer != nullptr && !buffer.held) return i;
  }
  for (int i = 0; i < MostBuffers; ++i) {
    if (Current.buffers[i].buffer == nullptr) return Make(Current.buffers[i]) ? i : -1;
  }
  return -1;
}

// Copies the rows the buffer misses from the buffer last shown.
void BringUp(Buffer& buffer) {
  const Buffer& shown = Current.buffers[Current.shown];
  const size_t stride = static_cast<size_t>(Current.width) * BytesPerPixel;
  const size_t rows = buffer.missing.size();
  for (size_t top = 0; top < rows;) {
    if (!buffer.missing[top]) {
      ++top;
      continue;
    }
    size_t bottom = top;
    while (bottom < rows && buffer.missing[bottom]) ++bottom;
    std::memcpy(buffer.pixels + top * stride, shown.pixels + top * stride, (bottom - top) * stride);
    top = bottom;
  }
  buffer.missing.assign(rows, false);
}

void Damage(const SDL_Rect& rect) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Current.surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(Current.surface, rect.x, rect.y, rect.w, rect.h);
  } else {
    // Older surfaces take damage in the compositor's units, which may be larger.
    wl_surface_damage(Current.surface, 0, 0, INT32_MAX, INT32_MAX);
  }
}

}  // namespace

bool Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  Current.display = info.info.wl.display;
  Current.surface = info.info.wl.surface;
  Current.queue = wl_display_create_queue(Current.display);
  // The registry, and so the shared memory bound from it and all made from that, on
  // the queue of the buffers.
  auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(Current.display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), Current.queue);
  wl_registry* registry = wl_display_get_registry(display);
  wl_proxy_wrapper_destroy(display);
  wl_registry_add_listener(registry, &RegistryListener, nullptr);
  wl_display_roundtrip_queue(Current.display, Current.queue);
  wl_registry_destroy(registry);
  return Current.shm != nullptr;
}

SDL_Surface* Take(SDL_Window* window, bool& fresh) {
  if (Current.shm == nullptr) return nullptr;
  wl_display_dispatch_queue_pending(Current.display, Current.queue);
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  if (width != Current.width || height != Current.height) {
    DropAll();
    Current.width = width;
    Current.height = height;
  }
  int taken = FreeBuffer();
  if (taken < 0) {
    // The compositor holds them all: it lets go of those it has done with by now.
    wl_display_roundtrip_queue(Current.display, Current.queue);
    taken = FreeBuffer();
    if (taken < 0) return nullptr;
  }
  Buffer& buffer = Current.buffers[taken];
  fresh = Current.shown < 0;
  if (!fresh && taken != Current.shown) BringUp(buffer);
  Current.taken = taken;
  return buffer.surface;
}

void Hand(std::span<const SDL_Rect> changed) {
  if (Current.taken < 0) return;
  Buffer& buffer = Current.buffers[Current.taken];
  wl_surface_attach(Current.surface, buffer.buffer, 0, 0);
  const SDL_Rect whole{0, 0, Current.width, Current.height};
  const std::span<const SDL_Rect> damaged = changed.empty() ? std::span(&whole, 1) : changed;
  for (const SDL_Rect& rect : damaged) {
    Damage(rect);
    for (Buffer& other : Current.buffers) {
      if (&other == &buffer || other.buffer == nullptr) continue;
      for (int row = rect.y; row < rect.y + rect.h; ++row) other.missing[static_cast<size_t>(row)] = true;
    }
  }
  wl_surface_commit(Current.surface);
  wl_display_flush(Current.display);
  buffer.held = true;
  buffer.missing.assign(buffer.missing.size(), false);
  Current.shown = Current.taken;
  Current.taken = -1;
}

void Resized() { DropAll(); }

}  // namespace wayland_buffers
