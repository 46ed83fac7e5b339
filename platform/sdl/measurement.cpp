// SPDX-License-Identifier: MIT
// The timing points of the benchmark build. Nothing here allocates or does I/O until
// Ending: a key event costs two clock readings, a Present one reading and a loop over
// the keys that arrived since the last one.

#ifdef QUADRON_MEASURE

#include "platform/sdl/measurement.h"

#include <time.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace measurement {
namespace {

constexpr size_t PendingCapacity = 256;   // keys between two Presents
constexpr size_t LatencyCapacity = 8192;  // keys in a whole run
constexpr size_t PresentCapacity = 8192;  // frames in a whole run

struct Arrival {
  int64_t monotonic;
  int64_t realtime;
  int64_t sinceFrame;  // since the last frame shown; -1 before the first
};

struct Latency {
  int64_t arrivalRealtime;
  int64_t nanoseconds;
  int64_t sinceFrame;
};

struct Record {
  std::array<Arrival, PendingCapacity> pending{};
  size_t pendingCount = 0;
  std::array<Latency, LatencyCapacity> latencies{};
  size_t latencyCount = 0;
  uint64_t keys = 0;
  uint64_t dropped = 0;  // keys with no room left to keep them
  int64_t firstPresentRealtime = 0;
  int64_t lastPresentMonotonic = -1;
  uint64_t presents = 0;
  std::array<int64_t, PresentCapacity> presentRealtimes{};
};

Record Measured;

int64_t Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * NanosPerSecond + now.tv_nsec;
}

// The VmHWM line of /proc/self/status, in kB; -1 when it cannot be read.
long PeakResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  long kilobytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      kilobytes = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kilobytes;
}

}  // namespace

void KeyArrived() {
  ++Measured.keys;
  if (Measured.pendingCount == PendingCapacity) {
    ++Measured.dropped;
    return;
  }
  const int64_t now = Now(CLOCK_MONOTONIC);
  const int64_t sinceFrame = Measured.lastPresentMonotonic < 0 ? -1 : now - Measured.lastPresentMonotonic;
  Measured.pending[Measured.pendingCount++] = Arrival{now, Now(CLOCK_REALTIME), sinceFrame};
}

void Presented() {
  const int64_t now = Now(CLOCK_MONOTONIC);
  const int64_t realtime = Now(CLOCK_REALTIME);
  if (Measured.presents < PresentCapacity) Measured.presentRealtimes[Measured.presents] = realtime;
  if (Measured.presents++ == 0) Measured.firstPresentRealtime = realtime;
  Measured.lastPresentMonotonic = now;
  for (size_t i = 0; i < Measured.pendingCount; ++i) {
    if (Measured.latencyCount == LatencyCapacity) {
      ++Measured.dropped;
      continue;
    }
    const Arrival& key = Measured.pending[i];
    Measured.latencies[Measured.latencyCount++] = Latency{key.realtime, now - key.monotonic, key.sinceFrame};
  }
  Measured.pendingCount = 0;
}

void Ending() {
  const char* path = std::getenv("QUADRON_MEASURE_OUT");
  if (!path || !*path) return;
  FILE* out = std::fopen(path, "w");
  if (!out) return;
  std::fprintf(out, "first_present_realtime_ns %lld\n", static_cast<long long>(Measured.firstPresentRealtime));
  std::fprintf(out, "presents %llu\n", static_cast<unsigned long long>(Measured.presents));
  std::fprintf(out, "vmhwm_kb %ld\n", PeakResidentKilobytes());
  std::fprintf(out, "keys %llu\n", static_cast<unsigned long long>(Measured.keys));
  std::fprintf(out, "dropped %llu\n", static_cast<unsigned long long>(Measured.dropped));
  std::fprintf(out, "unpresented %zu\n", Measured.pendingCount);
  // One line per frame shown, with its realtime.
  for (size_t i = 0; i < Measured.presents && i < PresentCapacity; ++i) {
    std::fprintf(out, "present %lld\n", static_cast<long long>(Measured.presentRealtimes[i]));
  }
  // One line per key that reached the screen: when it arrived, how long it took, and how
  // long after the frame before it it arrived.
  for (size_t i = 0; i < Measured.latencyCount; ++i) {
    const Latency& key = Measured.latencies[i];
    std::fprintf(out, "latency %lld %lld %lld\n", static_cast<long long>(key.arrivalRealtime),
                 static_cast<long long>(key.nanoseconds), static_cast<long long>(key.sinceFrame));
  }
  std::fclose(out);
}

}  // namespace measurement

#endif
