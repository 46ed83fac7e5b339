// SPDX-License-Identifier: MIT
// Notices on a POSIX standard error, never waited for.
//
// Standard error is usually shared with other programs (the shell that started the
// game, the programs of a pipeline), so it is not itself made non-blocking, which they
// would notice too. A pipe or a terminal is opened anew through /proc/self/fd, as a
// file description of this program's own, non-blocking; a socket is sent to without
// waiting. Where it cannot be opened anew (no /proc, a pipe made by another user) the
// line goes out only if the stream says it can take more now. A file or a disk takes a
// line without waiting worth the name.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace {

constexpr const char* OwnStandardError = "/proc/self/fd/2";

void WriteOnce(int fd, std::string_view line) {
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
}

bool ReadyNow(int fd) {
  pollfd ready{.fd = fd, .events = POLLOUT, .revents = 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0 && (ready.revents & (POLLERR | POLLHUP)) == 0;
}

}  // namespace

namespace platform::backend {

// Writes the line at once or not at all: where standard error would keep the program
// waiting (a full pipe that nobody reads, a terminal whose output is stopped) the line is
// dropped, so that no notice ever stops the game.
void TellPlayer(const std::string& notice) {
  const std::string text = notice + "\n";
  const std::string_view line = text;
  struct stat info {};
  if (fstat(STDERR_FILENO, &info) != 0) return;
  if (S_ISSOCK(info.st_mode)) {
    send(STDERR_FILENO, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return;
  }
  if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) return WriteOnce(STDERR_FILENO, line);
  const int own = open(OwnStandardError, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own >= 0) {
    WriteOnce(own, line);
    close(own);
    return;
  }
  // ENXIO: a pipe whose reader has gone, which would take nothing.
  if (errno != ENXIO && ReadyNow(STDERR_FILENO)) WriteOnce(STDERR_FILENO, line);
}

}  // namespace platform::backend
