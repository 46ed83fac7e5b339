// SPDX-License-Identifier: MIT
// The shared record file on POSIX systems (platform/shared_record_file.h): opened with
// the right of the group a set-group-ID program runs with, which is then given up.
//
// Nothing the player controls takes part before the right is given up: the path is
// the one fixed when the program was built, opened with O_NOFOLLOW, and the
// environment, the current directory and the command line are not looked at; they are
// looked at only afterwards, with the player's rights alone. The C library of a
// set-group-ID program ignores the variables that would load other code into it
// (LD_PRELOAD, LD_LIBRARY_PATH), and the program stays one that the player may not
// trace or dump (which giving up the right would otherwise allow where
// fs.suid_dumpable is 1), so the descriptor, which stays open, is the player's to use
// only by playing.

#include "platform/shared_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/posix/granted_record_file.h"

#ifndef QUADRON_SHARED_RECORD_DIR
#error "QUADRON_SHARED_RECORD_DIR names the directory of the shared record file"
#endif

namespace {

constexpr std::string_view SharedDirectory = QUADRON_SHARED_RECORD_DIR;
static_assert(SharedDirectory.starts_with('/'), "the shared directory is an absolute path");

constexpr uid_t Root = 0;
// The most a shared file's mode may hold: reading and writing for root and the group,
// reading for everyone. A write bit for others, an execute or a set-ID bit, is no file
// set up for sharing.
constexpr mode_t SharedModeAtMost = 0664;
constexpr mode_t ModeBits = 07777;
constexpr int ExitRightsKept = 1;

bool StartedWithMoreRights() { return getegid() != getgid() || geteuid() != getuid(); }

// The shared file as root sets it up: a regular file with one name (no other name for
// another file of the group's), root's, of the program's group, which the group may
// write.
bool SetUpForSharing(const struct stat& info, gid_t group) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == Root && info.st_gid == group &&
         (info.st_mode & S_IWGRP) != 0 && (info.st_mode & ModeBits & ~SharedModeAtMost) == 0;
}

// The fixed path, opened with the rights the program started with; -1 where it holds
// no file set up for sharing. O_NONBLOCK: a FIFO in its place does not keep the open
// waiting, and fstat then turns it away.
int OpenWithStartingRights(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !SetUpForSharing(info, getegid())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Real, effective and saved group and user become the player's, the real ones, and are
// read back to be sure. The group goes first: a program that was set-user-ID root
// could not change its group once it has given that up. 0, or why not.
int GiveUpRights() {
  const gid_t group = getgid();
  const uid_t user = getuid();
  if (setresgid(group, group, group) != 0 || setresuid(user, user, user) != 0) return errno;
  gid_t groups[3] = {};
  uid_t users[3] = {};
  if (getresgid(&groups[0], &groups[1], &groups[2]) != 0 || getresuid(&users[0], &users[1], &users[2]) != 0) {
    return errno;
  }
  for (int i = 0; i < 3; ++i) {
    if (groups[i] != group || users[i] != user) return EPERM;
  }
#if defined(__linux__)
  // Changing the effective group made the program dumpable as fs.suid_dumpable says.
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return errno;
#endif
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void OpenSharedRecordFile(const char* name) {
  if (!StartedWithMoreRights()) return;
  const int shared = OpenWithStartingRights(std::string(SharedDirectory) + "/" + name);
  if (const int error = GiveUpRights(); error != 0) {
    platform::backend::TellPlayer(std::string("QUADRON: the rights the program was started with (set-group-ID) "
                                              "could not be given up: ") +
                                  std::strerror(error));
    std::_Exit(ExitRightsKept);
  }
  if (shared < 0) return;
  // With the player's rights now: is it the table this run uses?
  struct stat used {};
  struct stat opened {};
  if (stat(name, &used) == 0 && fstat(shared, &opened) == 0 && SameFile(used, opened)) {
    record_system::KeepGrantedFile(shared);
  } else {
    close(shared);
  }
}
