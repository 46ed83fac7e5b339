// SPDX-License-Identifier: MIT
// Slow storage for the programs it is preloaded into (LD_PRELOAD): every fsync and
// fdatasync takes SLOW_FSYNC_MS milliseconds longer, as on a disk that is slow to
// confirm what it has been given.

#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr long MillisecondsPerSecond = 1000;
constexpr long NanosecondsPerMillisecond = 1'000'000;

void Linger() {
  const char* text = std::getenv("SLOW_FSYNC_MS");
  const long milliseconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  timespec left{milliseconds / MillisecondsPerSecond,
                (milliseconds % MillisecondsPerSecond) * NanosecondsPerMillisecond};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

using SyncCall = int (*)(int);

SyncCall Real(const char* name) { return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" int fsync(int fd) {
  static const SyncCall real = Real("fsync");
  Linger();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const SyncCall real = Real("fdatasync");
  Linger();
  return real(fd);
}
