// SPDX-License-Identifier: MIT
// What the record file does on Windows that POSIX has no counterpart for: other
// programs' byte-range locks and share modes, files that appear while a new one is
// written, attributes, a new table that gets its name complete, and a full disk.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/headless.h"
#include "platform/record_file.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int RecordSize = 21;
constexpr int RecordCount = 9;
constexpr const char* TableName = "rcrdlsta";
constexpr int OldSeed = 1;
constexpr int NewSeed = 2;
constexpr std::chrono::milliseconds ShortPatience{50};
constexpr std::chrono::milliseconds DefaultPatience{2000};
constexpr const char* LockedReason = "another program kept it locked";
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

Bytes Contents(int seed) {
  Bytes bytes(RecordSize * RecordCount);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed * 97 + i);
  return bytes;
}

void WriteTable(RecordFile& file, int seed) {
  const Bytes bytes = Contents(seed);
  for (size_t at = 0; at < bytes.size(); at += RecordSize) file.WriteRecord(std::span(bytes).subspan(at));
}

// Writes `seed`'s table as a new file of that name, or over the old one; the status.
int Save(const fs::path& path, int seed) {
  RecordFile file;
  file.Create(path.string(), RecordSize);
  WriteTable(file, seed);
  file.Close();
  return file.TakeErrorStatus();
}

Names Entries(const fs::path& directory = ".") {
  Names names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Another program's handle on a file.
class OtherHandle {
 public:
  OtherHandle(const fs::path& path, DWORD share)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherHandle() { Close(); }
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Lock(DWORD flags, uint64_t offset, uint64_t length) {
    OVERLAPPED at = At(offset);
    locked_ = LockFileEx(handle_, flags, 0, Low(length), High(length), &at) != 0;
    if (locked_) lock_ = {offset, length};
    return locked_;
  }
  // Unlocks first: a lock that goes with its handle goes only when the system gets
  // round to it.
  void Close() {
    if (locked_) {
      OVERLAPPED at = At(lock_.offset);
      UnlockFileEx(handle_, 0, Low(lock_.length), High(lock_.length), &at);
      locked_ = false;
    }
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  struct Range {
    uint64_t offset = 0;
    uint64_t length = 0;
  };
  static DWORD Low(uint64_t value) { return static_cast<DWORD>(value); }
  static DWORD High(uint64_t value) { return static_cast<DWORD>(value >> 32); }
  static OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = Low(offset);
    at.OffsetHigh = High(offset);
    return at;
  }

  HANDLE handle_;
  bool locked_ = false;
  Range lock_;
};

class WindowsRecordFile : public ::testing::Test {
 protected:
  void TearDown() override { RecordLockPatience = DefaultPatience; }

  ScratchDirectory directory_;
};

// Whatever part of the file another program locks, shared or exclusive, the write waits
// for it the lock's patience and then gives up, leaving the file as it was.
TEST_F(WindowsRecordFile, AnotherProgramsLockOnAnyPartKeepsTheWriteOut) {
  struct Case {
    const char* label;
    DWORD flags;
    uint64_t offset;
    uint64_t length;
  };
  constexpr uint64_t Everything = ~uint64_t{0};
  constexpr uint64_t FarPastTheEnd = uint64_t{1} << 40;
  const Case cases[] = {
      {"the whole file", LOCKFILE_EXCLUSIVE_LOCK, 0, Everything},
      {"its first byte", LOCKFILE_EXCLUSIVE_LOCK, 0, 1},
      {"a byte far past its end", LOCKFILE_EXCLUSIVE_LOCK, FarPastTheEnd, 1},
      {"a reader's shared lock on its first byte", 0, 0, 1},
  };
  RecordLockPatience = ShortPatience;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(TableName, Contents(OldSeed));
    OtherHandle other(TableName, ShareAll);
    ASSERT_TRUE(other.IsOpen());
    ASSERT_TRUE(other.Lock(c.flags, c.offset, c.length));

    RecordFile file;
    file.Create(TableName, RecordSize);
    WriteTable(file, NewSeed);
    const auto closing = std::chrono::steady_clock::now();
    file.Close();
    const auto waited = std::chrono::steady_clock::now() - closing;
    EXPECT_EQ(file.TakeErrorStatus(), EWOULDBLOCK);
    EXPECT_EQ(file.FailureReason(), LockedReason);
    EXPECT_GE(waited, ShortPatience);

    other.Close();  // before reading: the bytes it locked cannot be read meanwhile
    EXPECT_EQ(ReadFile(TableName), Contents(OldSeed));
    EXPECT_EQ(Entries(), Names{TableName});
    EXPECT_EQ(Save(TableName, NewSeed), 0) << "once the lock is let go";
    EXPECT_EQ(ReadFile(TableName), Contents(NewSeed));
  }
}

// A program that has the file open and shares its writing with nobody keeps it to
// itself: the table is neither read nor written, and the failure tells why.
TEST_F(WindowsRecordFile, AFileOpenWithoutSharingIsLeftAlone) {
  struct Sharing {
    const char* label;
    DWORD share;
  };
  const Sharing sharings[] = {{"shared with nobody", 0}, {"shared for reading only", FILE_SHARE_READ}};
  struct Opening {
    const char* label;
    void (RecordFile::*open)(std::string_view, int);
  };
  const Opening openings[] = {{"OpenExisting", &RecordFile::OpenExisting}, {"Create", &RecordFile::Create}};
  for (const Sharing& sharing : sharings) {
    SCOPED_TRACE(sharing.label);
    for (const Opening& opening : openings) {
      SCOPED_TRACE(opening.label);
      WriteFile(TableName, Contents(OldSeed));
      OtherHandle other(TableName, sharing.share);
      ASSERT_TRUE(other.IsOpen());
      RecordFile file;
      (file.*opening.open)(TableName, RecordSize);
      EXPECT_EQ(file.TakeErrorStatus(), EWOULDBLOCK);
      EXPECT_EQ(file.FailureReason(), LockedReason);
      EXPECT_FALSE(file.IsOpen());
      WriteTable(file, NewSeed);
      file.Close();
      EXPECT_EQ(file.TakeErrorStatus(), EBADF);
      other.Close();
      EXPECT_EQ(ReadFile(TableName), Contents(OldSeed));
    }
  }
}

// A new table is written beside its name, and the name is given only where nothing has
// taken it meanwhile: a file that appeared is rewritten in place, anything else is left
// alone, and no temporary stays in any case.
TEST_F(WindowsRecordFile, WhatAppearsUnderTheNameOfANewFileIsNotReplaced) {
  struct Case {
    const char* label;
    std::function<void()> appear;
    int status;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a file", [] { WriteFile(TableName, Contents(OldSeed)); }, 0,
       [] { EXPECT_EQ(ReadFile(TableName), Contents(NewSeed)); }},
      {"a directory", [] { fs::create_directory(TableName); }, EISDIR,
       [] {
         EXPECT_TRUE(fs::is_directory(TableName));
         EXPECT_TRUE(fs::is_empty(TableName));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordFile file;
    file.Create(TableName, RecordSize);
    ASSERT_EQ(file.TakeErrorStatus(), 0);
    WriteTable(file, NewSeed);
    c.appear();
    const FileIdentity appeared = IdentityOf(TableName);
    file.Close();
    EXPECT_EQ(file.TakeErrorStatus(), c.status);
    c.check();
    if (c.status == 0) {
      EXPECT_EQ(IdentityOf(TableName), appeared) << "the file that appeared is the one written";
    }
    EXPECT_EQ(Entries(), Names{TableName});
    fs::remove_all(TableName);
  }
}

// The same, where the file that appeared is locked by its maker: the write gives up, and
// neither that file nor a temporary is harmed or left.
TEST_F(WindowsRecordFile, ANewFileWhoseNameIsTakenAndLockedLeavesNothing) {
  RecordLockPatience = ShortPatience;
  RecordFile file;
  file.Create(TableName, RecordSize);
  WriteTable(file, NewSeed);
  WriteFile(TableName, Contents(OldSeed));
  {
    const HeldLock other(TableName);
    ASSERT_TRUE(other.Held());
    file.Close();
  }
  EXPECT_EQ(file.TakeErrorStatus(), EWOULDBLOCK);
  EXPECT_EQ(ReadFile(TableName), Contents(OldSeed));
  EXPECT_EQ(Entries(), Names{TableName});
}

// The attributes that matter (hidden, read-only, system, temporary...): a file written
// in place keeps its own; a new one has those of any file made in the directory, not
// those of a temporary. Archive is left out: every write sets it.
TEST_F(WindowsRecordFile, AnOldFileKeepsItsAttributesAndANewOneHasTheUsualOnes) {
  const auto attributes = [](const wchar_t* name) { return GetFileAttributesW(name) & ~FILE_ATTRIBUTE_ARCHIVE; };
  WriteFile("kept", Contents(OldSeed));
  ASSERT_TRUE(SetFileAttributesW(L"kept", FILE_ATTRIBUTE_HIDDEN));
  const DWORD kept = attributes(L"kept");  // hidden, where the filesystem keeps it
  std::ofstream("reference").close();

  EXPECT_EQ(Save("kept", NewSeed), 0);
  EXPECT_EQ(Save("fresh", NewSeed), 0);
  EXPECT_EQ(attributes(L"kept"), kept);
  EXPECT_EQ(attributes(L"fresh"), attributes(L"reference"));
  EXPECT_EQ(ReadFile("kept"), Contents(NewSeed));
}

// The changes of names in a directory, as the system tells them.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const fs::path& directory)
      : directory_(CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
        done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    watching_ = directory_ != INVALID_HANDLE_VALUE && Ask();
  }
  ~DirectoryWatch() {
    if (directory_ != INVALID_HANDLE_VALUE) {
      CancelIoEx(directory_, &asked_);
      DWORD ignored = 0;
      GetOverlappedResult(directory_, &asked_, &ignored, TRUE);
      CloseHandle(directory_);
    }
    CloseHandle(done_);
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  bool Watching() const { return watching_; }

  // The first change told of `name` (FILE_ACTION_...), or 0 where none is told within
  // `patience`. Changes of other names come before it and are passed over.
  DWORD FirstChangeOf(const std::wstring& name, std::chrono::milliseconds patience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (watching_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
      if (left <= 0ms || WaitForSingleObject(done_, static_cast<DWORD>(left.count())) != WAIT_OBJECT_0) return 0;
      DWORD length = 0;
      if (!GetOverlappedResult(directory_, &asked_, &length, FALSE) || length == 0) return 0;  // lost track
      for (size_t at = 0;;) {
        const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_.data() + at);
        if (std::wstring(change->FileName, change->FileNameLength / sizeof(wchar_t)) == name) return change->Action;
        if (change->NextEntryOffset == 0) break;
        at += change->NextEntryOffset;
      }
      watching_ = Ask();
    }
    return 0;
  }

 private:
  static constexpr DWORD Changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

  bool Ask() {
    ResetEvent(done_);
    asked_ = {};
    asked_.hEvent = done_;
    return ReadDirectoryChangesW(directory_, buffer_.data(), static_cast<DWORD>(buffer_.size()), FALSE, Changes,
                                 nullptr, &asked_, nullptr) != 0;
  }

  HANDLE directory_;
  HANDLE done_;
  OVERLAPPED asked_{};
  bool watching_ = false;
  alignas(DWORD) std::array<uint8_t, 64 * 1024> buffer_{};
};

// The default table is made complete before it has its name: the name appears by a
// rename of the finished file, never by a file made under it and then written.
TEST_F(WindowsRecordFile, TheDefaultTableGetsItsNameComplete) {
  constexpr std::chrono::milliseconds TellingPatience{30'000};  // the system tells at once; a loaded one later
  DirectoryWatch watch(".");
  if (!watch.Watching()) GTEST_SKIP() << "the system tells no changes of this directory";
  CreateDefaultResultFile();
  EXPECT_EQ(watch.FirstChangeOf(L"rcrdlsta", TellingPatience), static_cast<DWORD>(FILE_ACTION_RENAMED_NEW_NAME));
  EXPECT_EQ(ReadFile(TableName).size(), static_cast<size_t>(RecordSize * RecordCount));
  EXPECT_EQ(Entries(), Names{TableName});
}

// Only a missing file is a new table. One that another program holds open, sharing it
// with nobody, cannot be opened for the moment: the first result screen leaves it alone,
// says why and shows the table in memory; once the other program has let go, the game's
// save ranks against the table on disk.
TEST_F(WindowsRecordFile, ATableHeldByAnotherProgramIsNoNewTable) {
  headless::Reset();
  ResetGameState();
  CreateDefaultResultFile();
  ASSERT_EQ(ResultFile.TakeErrorStatus(), 0);
  const Bytes defaults = ReadFile(TableName);
  auto other = std::make_unique<OtherHandle>(TableName, 0);
  ASSERT_TRUE(other->IsOpen());
  const headless::VirtualTime start = ScriptToFirstGame();
  std::string shownFirst = "?";
  headless::SetWaitObserver([&] {
    if (!other || headless::Now() < start) return;
    shownFirst = ResultTable[1].name.Text();
    other.reset();
  });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  headless::StopAt(start + 500ms);
  StandardErrorCapture stderrCapture;
  EXPECT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
  headless::SetWaitObserver({});
  EXPECT_EQ(stderrCapture.Take(), "QUADRON: the result table rcrdlsta could not be read: another program kept it locked\n");
  EXPECT_EQ(shownFirst, "");
  const Bytes after = ReadFile(TableName);
  ASSERT_EQ(after.size(), defaults.size());
  EXPECT_EQ(std::string(after.begin() + 1, after.begin() + 4), "ann");
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end() - RecordSize, after.begin() + RecordSize))
      << "Player 1 to 8 follow";
}

// On a disk of its own that is full (tests/wine/full_disk.sh makes one and names it in
// QUADRON_FULL_DISK): a table already on it is rewritten, since that takes no new space;
// a new one cannot be made, says so, and leaves nothing on the disk.
TEST(WindowsFullDisk, ATableOnAFullDiskIsRewrittenAndANewOneLeavesNothing) {
  const char* disk = std::getenv("QUADRON_FULL_DISK");
  if (disk == nullptr) GTEST_SKIP() << "needs a small disk of its own, which tests/wine/full_disk.sh makes";
  const fs::path table = fs::path(disk) / TableName;
  const fs::path filler = fs::path(disk) / "filler";
  ASSERT_EQ(Entries(disk), Names{});
  ASSERT_EQ(Save(table, OldSeed), 0);

  // Fills the disk: big writes, then single bytes into the last corner.
  const HANDLE fill = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(fill, INVALID_HANDLE_VALUE);
  const std::vector<char> block(4096);
  for (const DWORD size : {static_cast<DWORD>(block.size()), DWORD{1}}) {
    DWORD written = 0;
    while (WriteFile(fill, block.data(), size, &written, nullptr) && written == size) {
    }
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  CloseHandle(fill);

  EXPECT_EQ(Save(table, NewSeed), 0);
  EXPECT_EQ(ReadFile(table), Contents(NewSeed));

  RecordFile file;
  file.Create((fs::path(disk) / "second").string(), RecordSize);
  WriteTable(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), ENOSPC);
  EXPECT_EQ(file.FailureReason(), "No space left on device");
  EXPECT_EQ(Entries(disk), (Names{"filler", TableName}));
  fs::remove(filler);
}

}  // namespace
