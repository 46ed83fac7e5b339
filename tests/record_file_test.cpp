// SPDX-License-Identifier: MIT
// Record files: the failure rules, and how new contents are put in place on disk.

#include "platform/record_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/result_files.h"

namespace {

namespace fs = std::filesystem;

// A full table in these tests is 9 records of 21 bytes, 189 bytes in all. The sizes of shorter,
// longer and partly written files below are chosen against that number.
constexpr int RecordSize = 21;
constexpr int RecordCount = 9;
constexpr const char* ResultFile = "rcrdlsta";
// Buffers are filled with this before a read, so that bytes the read did not touch can be told
// from bytes it stored. A made record climbs by one from byte to byte, so at most one of its 21
// bytes can equal the filler and a whole record cannot pass for an untouched one.
constexpr uint8_t Untouched = 0xEE;
// The old seed marks what lay on disk before a test acts and the new seed what the test writes.
// Record 0 starts with byte 97 in the old set and with 194 in the new one, so a comparison shows
// at once which of them a file holds.
constexpr int OldSeed = 1;
constexpr int NewSeed = 2;

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, RecordSize>;
using Names = std::vector<std::string>;

// Record `index` of the set `seed`; no two records of a set are alike.
Record MakeRecord(int index, int seed) {
  // The cast keeps the sum modulo 256, so values wrap within a set: record 3 of seed 2 starts at 2
  // * 97 + 3 * 21 = 257, which is stored as 1. Starts within a set lie 21 apart, and 21 is odd, so
  // they stay distinct for any index below 256.
  Record record{};
  for (int i = 0; i < RecordSize; ++i) {
    record[i] = static_cast<uint8_t>(seed * 97 + index * RecordSize + i);
  }
  return record;
}

Record UntouchedRecord() {
  Record record{};
  record.fill(Untouched);
  return record;
}

// This is the expected image of a whole file: the records in order with nothing before, between or
// after them. A count of 0 gives an empty vector, which stands for an empty file.
Bytes Contents(int seed, int count = RecordCount) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    const Record record = MakeRecord(i, seed);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// Opening the stream cuts an existing file to nothing and writes into that same file, so its hard
// links and permissions stay. Binary mode keeps Windows from turning a byte of value 10 into two.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened yields an empty vector, just as an empty file does. Tests for which
// that difference matters look at the directory's entries as well.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order of a directory iteration is unspecified, so the names are sorted, and expected lists
// must be written in sorted order too. Comparing the whole list also catches any extra file left
// beside the expected ones.
Names Entries(const fs::path& directory = ".") {
  Names names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// Errors are not looked at here: the caller takes the status afterwards, which lets the same
// helper serve writes that are expected to be refused.
void WriteRecords(RecordFile& file, int seed, int count = RecordCount) {
  for (int i = 0; i < count; ++i) file.WriteRecord(MakeRecord(i, seed));
}

// The two ways to open a file share one signature, so a test can run the same steps through either
// by looping over the table. The name labels failures and in some tests also names a separate
// directory for each opening.
struct Opening {
  const char* name;
  void (RecordFile::*open)(std::string_view, int);
};
constexpr Opening Openings[] = {
    {"OpenExisting", &RecordFile::OpenExisting},
    {"Create", &RecordFile::Create},
};

// The path's string is a temporary that lives until the call returns, so the view passed to the
// opening function is valid only during that call.
void Open(RecordFile& file, const Opening& opening, const fs::path& path) {
  (file.*opening.open)(path.string(), RecordSize);
}

// Each test runs in a fresh directory of its own, which is also the current directory,
// as it is for the game's result file.
class RecordFileTest : public ::testing::Test {
 protected:
  // create_directory returns false when the name is already there, so a clash with another run
  // draws a new number instead of sharing a directory. The previous directory is noted before the
  // change, because TearDown has to go back to it.
  void SetUp() override {
    std::random_device entropy;
    do {
      directory_ = fs::temp_directory_path() / ("record_file_test_" + std::to_string(entropy()));
    } while (!fs::create_directory(directory_));
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }

  // The process leaves the directory before removing it, since Windows does not delete a directory
  // that is some process's current one. Read-only files block deletion there as well, hence the
  // extra step before remove_all.
  void TearDown() override {
    fs::current_path(previous_);
#ifdef _WIN32
    ClearReadOnly(directory_);
#endif
    fs::remove_all(directory_);
  }

 private:
  fs::path directory_;
  fs::path previous_;
};

// One object first writes and then reads, so the test also shows that a closed RecordFile can be
// opened again. The contents are compared once more at the end to show that reading and closing
// left them alone.
TEST_F(RecordFileTest, NineRecordsRoundTrip) {
  RecordFile file;
  file.Create(ResultFile, RecordSize);
  WriteRecords(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
  EXPECT_EQ(Entries(), Names{ResultFile});

  file.OpenExisting(ResultFile, RecordSize);
  for (int i = 0; i < RecordCount; ++i) {
    Record record = UntouchedRecord();
    file.ReadRecord(record);
    EXPECT_EQ(record, MakeRecord(i, NewSeed)) << "record " << i;
  }
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
}

// TakeErrorStatus hands out the status and resets it to 0, so a second call without a new failure
// in between gives 0.
TEST_F(RecordFileTest, FailureIsReportedOnceAndStopsNothing) {
  RecordFile file;
  file.OpenExisting("absent", RecordSize);
  EXPECT_EQ(file.TakeErrorStatus(), ENOENT);
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_FALSE(fs::exists("absent"));
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), EBADF) << "the failed open left the file closed";

  // What follows a failure still runs, and its success does not clear the status.
  file.OpenExisting("absent", RecordSize);
  // The status is deliberately not taken after the failed open. If a later success reset it, the
  // check after Close would see 0 instead of ENOENT.
  file.Create(ResultFile, RecordSize);
  WriteRecords(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), ENOENT);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
}

// Two kinds of closed file are tried, one that was never opened and one that was opened and closed
// again, since either could keep a different state inside. The existing file on disk shows that
// neither operation reaches the file opened before.
TEST_F(RecordFileTest, OperationsOnAClosedFileSetTheStatusAndTouchNothing) {
  struct Case {
    const char* name;
    std::function<void(RecordFile&, Record&)> operation;
  };
  const Case cases[] = {
      {"read", [](RecordFile& file, Record& record) { file.ReadRecord(record); }},
      {"write", [](RecordFile& file, Record& record) { file.WriteRecord(record); }},
      {"close", [](RecordFile& file, Record&) { file.Close(); }},
  };
  WriteBytes(ResultFile, Contents(OldSeed));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordFile neverOpened;
    RecordFile closed;
    closed.OpenExisting(ResultFile, RecordSize);
    closed.Close();
    ASSERT_EQ(closed.TakeErrorStatus(), 0);
    for (RecordFile* file : {&neverOpened, &closed}) {
      // For the read, the filler proves that a refused operation stores nothing in the caller's
      // buffer.
      Record record = UntouchedRecord();
      test.operation(*file, record);
      EXPECT_EQ(file->TakeErrorStatus(), EBADF);
      EXPECT_EQ(record, UntouchedRecord());
    }
  }
  EXPECT_EQ(ReadBytes(ResultFile), Contents(OldSeed));
  EXPECT_EQ(Entries(), Names{ResultFile});
}

// The file holds 21 + 10 = 31 bytes. The first read is complete, the second gets 10 bytes and
// ENODATA, and the third gets none and again ENODATA.
TEST_F(RecordFileTest, ShortReadFillsTheFirstBytesAndKeepsTheRest) {
  constexpr int Leftover = 10;
  Bytes bytes = Contents(OldSeed, 2);
  bytes.resize(RecordSize + Leftover);
  WriteBytes(ResultFile, bytes);

  RecordFile file;
  file.OpenExisting(ResultFile, RecordSize);
  Record record = UntouchedRecord();
  file.ReadRecord(record);
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(record, MakeRecord(0, OldSeed));

  record = UntouchedRecord();
  file.ReadRecord(record);
  EXPECT_EQ(file.TakeErrorStatus(), ENODATA);
  Record expected = UntouchedRecord();
  // Bytes 0 to 9 come from record 1 (118 to 127) and bytes 10 to 20 must still be the filler: a
  // short read neither clears the tail nor discards what it got.
  std::copy_n(MakeRecord(1, OldSeed).begin(), Leftover, expected.begin());
  EXPECT_EQ(record, expected);

  record = UntouchedRecord();
  file.ReadRecord(record);
  EXPECT_EQ(file.TakeErrorStatus(), ENODATA) << "at the end of the file";
  EXPECT_EQ(record, UntouchedRecord());
}

// Both the file and the buffer are larger than needed. The file holds 12 records, of which 9 are
// read, and each buffer has 21 + 5 = 26 bytes, of which the last 5 must keep the filler: the size
// given on opening decides how much is read, not the size of the buffer.
TEST_F(RecordFileTest, ReadsOnlyTheRecordAskedFor) {
  constexpr int StoredRecords = RecordCount + 3;
  constexpr int Slack = 5;
  WriteBytes(ResultFile, Contents(OldSeed, StoredRecords));

  RecordFile file;
  file.OpenExisting(ResultFile, RecordSize);
  for (int i = 0; i < RecordCount; ++i) {
    std::array<uint8_t, RecordSize + Slack> buffer{};
    buffer.fill(Untouched);
    file.ReadRecord(buffer);
    const Record record = MakeRecord(i, OldSeed);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin())) << "record " << i;
    EXPECT_TRUE(std::all_of(buffer.begin() + RecordSize, buffer.end(),
                            [](uint8_t byte) { return byte == Untouched; }))
        << "record " << i;
  }
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(OldSeed, StoredRecords)) << "reading rewrote nothing";
}

// Written records stay off the disk until Close. Two records are written over nine, so the result
// must shrink from 189 to 42 bytes, which also shows that no tail of the old table survives.
TEST_F(RecordFileTest, CreateKeepsTheOldFileWholeUntilClose) {
  WriteBytes(ResultFile, Contents(OldSeed));
  RecordFile file;
  file.Create(ResultFile, RecordSize);
  Record record = UntouchedRecord();
  file.ReadRecord(record);
  EXPECT_EQ(file.TakeErrorStatus(), EBADF) << "a file being written is not read";
  EXPECT_EQ(record, UntouchedRecord());

  WriteRecords(file, NewSeed, 2);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(OldSeed));
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed, 2));
  EXPECT_EQ(Entries(), Names{ResultFile});
}

// A file opened to be read is written only after Rewrite.
TEST_F(RecordFileTest, AWriteWithoutRewriteChangesNothing) {
  WriteBytes(ResultFile, Contents(OldSeed));
  RecordFile file;
  file.OpenExisting(ResultFile, RecordSize);
  Record record{};
  file.ReadRecord(record);
  file.WriteRecord(MakeRecord(1, NewSeed));
  EXPECT_EQ(file.TakeErrorStatus(), EBADF);
  // The refused write must not move the reading position: record 0 was read before it, so record 1
  // has to come next.
  file.ReadRecord(record);
  EXPECT_EQ(record, MakeRecord(1, OldSeed)) << "reading goes on after the refused write";
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(OldSeed));
  EXPECT_EQ(Entries(), Names{ResultFile});
}

// New contents go into the file itself: its inode, owner, group, mode and hard links
// stay, and nothing else appears beside it. On Windows: its file index and hard links.
TEST_F(RecordFileTest, RewritingKeepsTheFileItself) {
#ifdef _WIN32
  WriteBytes(ResultFile, Contents(OldSeed));
  // A second name for the same file reveals how the contents are replaced. Had a new file been
  // moved over the first name, the second would still lead to the old contents.
  fs::create_hard_link(ResultFile, "other-name");
  const FileIdentity before = IdentityOf(ResultFile);
  ASSERT_EQ(before.links, 2u);
#else
  constexpr uid_t SomeOwner = 64101;
  constexpr gid_t SomeGroup = 64102;
  constexpr mode_t SharedMode = 0664;
  WriteBytes(ResultFile, Contents(OldSeed));
  // The second name serves as a witness: if the new contents came in a separate file moved into
  // place, this name would go on showing the old ones and the link count would drop to 1.
  fs::create_hard_link(ResultFile, "other-name");
  // The mode is set explicitly because the umask usually takes the group's write bit from a newly
  // made file.
  chmod(ResultFile, SharedMode);
  // Without root the call fails and the owner stays as it was, so the result is kept and the owner
  // and group are compared later only if they were really changed.
  const bool chowned = chown(ResultFile, SomeOwner, SomeGroup) == 0;  // as root only
  struct stat before {};
  ASSERT_EQ(stat(ResultFile, &before), 0);
#endif

  RecordFile file;
  file.Create(ResultFile, RecordSize);
  WriteRecords(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);

#ifdef _WIN32
  EXPECT_EQ(IdentityOf(ResultFile), before);
#else
  struct stat after {};
  ASSERT_EQ(stat(ResultFile, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  // st_mode also carries the file type, so the mask leaves just the permission bits and the three
  // special bits for the comparison.
  EXPECT_EQ(after.st_mode & 07777, SharedMode);
  if (chowned) {
    EXPECT_EQ(after.st_uid, SomeOwner);
    EXPECT_EQ(after.st_gid, SomeGroup);
  }
#endif
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
  EXPECT_EQ(ReadBytes("other-name"), Contents(NewSeed));
  EXPECT_EQ(Entries(), (Names{"other-name", ResultFile}));
}

// A longer file is cut to the new contents; a shorter one grows to them.
TEST_F(RecordFileTest, RewritingLeavesExactlyTheNewContents) {
  // The old files have 0, 63 and 252 bytes against 189 new ones, so the first two must grow and
  // the last must lose 63 bytes.
  for (const int oldCount : {0, 3, 12}) {
    SCOPED_TRACE(oldCount);
    WriteBytes(ResultFile, Contents(OldSeed, oldCount));
    RecordFile file;
    file.Create(ResultFile, RecordSize);
    WriteRecords(file, NewSeed);
    file.Close();
    EXPECT_EQ(file.TakeErrorStatus(), 0);
    EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
  }
}

// Reading the file under its lock and writing it back: nobody writes in between, and a
// lock held elsewhere is waited for only so long.
TEST_F(RecordFileTest, TheLockIsHeldFromReadingToWritingBack) {
  // A short patience makes the attempt that has to fail give up after about 20 ms instead of
  // delaying the test.
  RecordLockPatience = std::chrono::milliseconds(20);
  WriteBytes(ResultFile, Contents(OldSeed));
  RecordFile file;
  file.OpenExisting(ResultFile, RecordSize);
  file.LockForUpdate();
  ASSERT_EQ(file.TakeErrorStatus(), 0);
  RecordFile other;
  // The second object stands in for another program. Its status is taken only after Close, so the
  // test does not depend on which of the steps meets the lock.
  other.Create(ResultFile, RecordSize);
  WriteRecords(other, OldSeed + 5);
  other.Close();
  EXPECT_EQ(other.TakeErrorStatus(), EWOULDBLOCK);
  EXPECT_EQ(other.FailureReason(), "another program kept it locked");

  Record record{};
  // Reading one record first moves the position into the file. The new table must nevertheless
  // start at the first byte, which the comparison of the whole file after Close confirms.
  file.ReadRecord(record);
  file.Rewrite();
  WriteRecords(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));

  other.Create(ResultFile, RecordSize);  // the lock went with Close
  WriteRecords(other, OldSeed);
  other.Close();
  EXPECT_EQ(other.TakeErrorStatus(), 0);
  // The setting outlives the files used here, so tests that run later in the same process find
  // 2000 ms instead of 20.
  RecordLockPatience = std::chrono::milliseconds(2000);
}

TEST_F(RecordFileTest, NewFileKeepsTheOldPermissionsOrTakesTheDefault) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are POSIX's; Windows' attributes are WindowsRecordFile's";
#endif
  // This is mode 0640. It differs from the 0644 that a common umask of 022 gives a new file, so a
  // file that fell back to the default would be noticed.
  constexpr auto OwnerWriteGroupRead =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  WriteBytes("kept", Contents(OldSeed));
  fs::permissions("kept", OwnerWriteGroupRead);
  // A file made by the standard library shows what the current umask gives, so the expected
  // default need not be written as a fixed mode.
  std::ofstream("reference").close();

  RecordFile file;
  for (const char* name : {"kept", "fresh"}) {
    file.Create(name, RecordSize);
    WriteRecords(file, NewSeed);
    file.Close();
  }
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(fs::status("kept").permissions(), OwnerWriteGroupRead);
  EXPECT_EQ(fs::status("fresh").permissions(), fs::status("reference").permissions());
}

// A file without write permission is read like any, and never written: every write of
// it fails, with the reason the system gives. Created over, it stays closed. Runs as
// root too, where only the missing write permission bits make the file read-only.
TEST_F(RecordFileTest, ReadOnlyFileIsReadButNeverWritten) {
  constexpr auto ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const Opening& opening : Openings) {
    SCOPED_TRACE(opening.name);
    const fs::path directory = opening.name;
    const fs::path path = directory / ResultFile;
    fs::create_directory(directory);
    WriteBytes(path, Contents(OldSeed));
    fs::permissions(path, ReadOnly);

    RecordFile file;
    Open(file, opening, path);
    // The two openings fail at different moments. OpenExisting succeeds, notes why the file cannot
    // be written and fails only once a rewrite is tried; Create, which has nothing to offer but
    // writing, fails at once.
    if (opening.open == &RecordFile::OpenExisting) {
      EXPECT_EQ(file.TakeErrorStatus(), 0);
      EXPECT_EQ(file.WhyReadOnly(), "Permission denied");
      for (int i = 0; i < RecordCount; ++i) {
        Record record = UntouchedRecord();
        file.ReadRecord(record);
        EXPECT_EQ(record, MakeRecord(i, OldSeed)) << "record " << i;
      }
      // Taking the lock succeeds without write permission, so a caller may run its usual sequence
      // and learns of the refusal from the rewrite.
      file.LockForUpdate();
      EXPECT_EQ(file.TakeErrorStatus(), 0);
      file.Rewrite();
      WriteRecords(file, NewSeed);
      file.Close();
      EXPECT_EQ(file.TakeErrorStatus(), EACCES);
      EXPECT_EQ(file.FailureReason(), "Permission denied");
    } else {
      EXPECT_EQ(file.TakeErrorStatus(), EACCES);
      // The EACCES of the opening has already been taken, so the EBADF that follows comes from
      // these calls alone and shows that no file is open.
      file.WriteRecord(MakeRecord(0, NewSeed));
      file.Close();
      EXPECT_EQ(file.TakeErrorStatus(), EBADF) << "the file stayed closed";
    }
    EXPECT_EQ(ReadBytes(path), Contents(OldSeed));
    EXPECT_EQ(fs::status(path).permissions(), ReadOnly);
    EXPECT_EQ(Entries(directory), Names{ResultFile});
  }
}

// A file that holds nothing is told apart from one that does, and from no file at all.
TEST_F(RecordFileTest, AnEmptyFileAndAMissingOneAreToldApart) {
  WriteBytes("empty", {});
  WriteBytes("full", Contents(OldSeed));
  RecordFile file;
  file.OpenExisting("empty", RecordSize);
  EXPECT_TRUE(file.IsEmpty());
  EXPECT_FALSE(file.Missing());
  // The object is opened again without a Close in between, and its answers must follow the new
  // file instead of keeping those of the one before.
  file.OpenExisting("full", RecordSize);
  EXPECT_FALSE(file.IsEmpty());
  EXPECT_FALSE(file.Missing());
  file.OpenExisting("absent", RecordSize);
  EXPECT_FALSE(file.IsEmpty());
  EXPECT_TRUE(file.Missing());
  EXPECT_EQ(file.TakeErrorStatus(), ENOENT);
}

TEST_F(RecordFileTest, DirectoryNameIsRefused) {
  fs::create_directory(ResultFile);
  for (const Opening& opening : Openings) {
    SCOPED_TRACE(opening.name);
    RecordFile file;
    Open(file, opening, ResultFile);
    const int status = file.TakeErrorStatus();
    // Either code is accepted, as the refusal may come from the system, which says EISDIR, or from
    // a check for regular files, which gives EINVAL as it does for a FIFO.
    EXPECT_TRUE(status == EISDIR || status == EINVAL) << status;
    file.Close();
    EXPECT_EQ(file.TakeErrorStatus(), EBADF);
    EXPECT_TRUE(fs::is_directory(ResultFile));
    // A temporary file placed inside the directory would show up here, and one placed beside it in
    // the listing that follows.
    EXPECT_TRUE(fs::is_empty(ResultFile));
    EXPECT_EQ(Entries(), Names{ResultFile});
  }
}

// The player's own links are followed, through the kernel; a link to nothing is a file
// that may not be written, and nothing is made where it points.
TEST_F(RecordFileTest, ThroughSymbolicLinksTheTargetGetsTheContents) {
#ifdef _WIN32
  GTEST_SKIP() << "the rules for symbolic links are POSIX's";
#endif
  struct Case {
    std::string name;
    // Links are made in this order, and the first must be the one the test opens, because its
    // target is compared again at the end. A relative target counts from the directory of its
    // link: "../data/real" in links/hop leads to chain/data/real.
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"direct", {{ResultFile, "data/real"}}, true},
      {"chain", {{ResultFile, "links/hop"}, {"links/hop", "../data/real"}}, true},
      {"absolute", {{ResultFile, (fs::current_path() / "absolute/data/real").string()}}, true},
      {"dangling", {{ResultFile, "data/real"}}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path base = test.name;
    const fs::path target = base / "data/real";
    fs::create_directories(base / "data");
    fs::create_directories(base / "links");
    if (test.targetExists) WriteBytes(target, Contents(OldSeed));
    for (const auto& [link, pointee] : test.links) fs::create_symlink(pointee, base / link);
    // The listing taken before the write is compared with one taken after it, so an extra file
    // beside an intermediate link is caught as well.
    const Names linkEntries = Entries(base / "links");

    RecordFile file;
    file.Create((base / ResultFile).string(), RecordSize);
    WriteRecords(file, NewSeed);
    file.Close();
    if (test.targetExists) {
      EXPECT_EQ(file.TakeErrorStatus(), 0);
      EXPECT_EQ(ReadBytes(target), Contents(NewSeed));
      EXPECT_EQ(Entries(base / "data"), Names{"real"});
    } else {
      EXPECT_EQ(file.TakeErrorStatus(), EACCES);
      EXPECT_EQ(file.FailureReason(), "it is a symbolic link to a file that does not exist");
      EXPECT_EQ(Entries(base / "data"), Names{});
    }
    // Had the write replaced the link with a regular file, reading through the name would still
    // give the right contents, so the link itself and its target are checked.
    ASSERT_TRUE(fs::is_symlink(base / ResultFile));
    EXPECT_EQ(fs::read_symlink(base / ResultFile), test.links.front().second);
    EXPECT_EQ(Entries(base), (Names{"data", "links", ResultFile}));
    EXPECT_EQ(Entries(base / "links"), linkEntries);
    // Behind the dangling link there is still no file, so there is nothing to read back.
    if (!test.targetExists) continue;

    file.OpenExisting((base / ResultFile).string(), RecordSize);
    Record record{};
    file.ReadRecord(record);
    file.Close();
    EXPECT_EQ(file.TakeErrorStatus(), 0);
    EXPECT_EQ(record, MakeRecord(0, NewSeed));
  }
}

// Another user's link is followed only where nobody but the player and root may write
// the directory it lies in. Needs root, to give the link to another user.
TEST_F(RecordFileTest, AnotherUsersLinkIsFollowedOnlyInThePlayersOwnDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "the rules for symbolic links, and users who own them, are POSIX's";
#else
  constexpr uid_t SomeoneElse = 64101;
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  WriteBytes("notes", Contents(OldSeed));
  struct Case {
    const char* directory;
    fs::perms mode;
    bool followed;
  };
  // The modes are 0750, 0777, 0770 and 1777. The last shows that the sticky bit does not make up
  // for a directory that everybody may write to, although it limits who may delete or rename the
  // entries in it.
  const Case cases[] = {
      {"players", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, true},
      {"shared", fs::perms::all, false},
      {"group", fs::perms::owner_all | fs::perms::group_all, false},
      {"sticky", fs::perms::all | fs::perms::sticky_bit, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.directory);
    const fs::path directory = test.directory;
    fs::create_directory(directory);
    // The mode is set in a separate step because the umask applies when a directory is made and
    // would usually strip the write bits these cases depend on.
    fs::permissions(directory, test.mode);
    const fs::path link = directory / ResultFile;
    fs::create_symlink(fs::current_path() / "notes", link);
    // lchown changes the owner of the link itself; chown would follow it and give away "notes"
    // instead.
    ASSERT_EQ(lchown(link.c_str(), SomeoneElse, SomeoneElse), 0);
    for (const Opening& opening : Openings) {
      SCOPED_TRACE(opening.name);
      RecordFile file;
      Open(file, opening, link);
      const int status = file.TakeErrorStatus();
      if (test.followed) {
        EXPECT_EQ(status, 0);
        // A followed link is opened and then dropped without writes or Close, so "notes" must hold
        // the old contents after this case too.
        continue;
      }
      EXPECT_EQ(status, EACCES);
      EXPECT_EQ(file.FailureReason(), "it is a symbolic link that another user made");
      // After a refusal the caller may carry on as usual; none of these records may reach the file
      // behind the link.
      WriteRecords(file, NewSeed);
      file.Close();
    }
    EXPECT_EQ(ReadBytes("notes"), Contents(OldSeed));
  }
#endif
}

// A write the disk refuses (here: past the file size limit) leaves the old file whole,
// or no file at all where there was none, and nothing beside it: also where the limit
// would let the first bytes of the new contents through and not the rest.
TEST_F(RecordFileTest, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a process's files; WindowsRecordFile's writes fail "
                  "at other programs' locks and wine.full_disk's on a full disk";
#else
  struct Case {
    const char* name;
    bool existing;
    bool rewrite;  // OpenExisting, then Rewrite; otherwise Create
  };
  const Case cases[] = {
      {"created over a file", true, false},
      {"rewritten after reading", true, true},
      {"a new file", false, false},
  };
  constexpr long NoRoom = 0;
  // Half of 189 bytes, rounded down, is 94: four whole records and 10 bytes of the fifth fit, so a
  // write begins well and fails midway. Simply overwriting the old file in place would by then
  // have destroyed its beginning.
  constexpr long RoomForPart = RecordSize * RecordCount / 2;
  for (const long limit : {NoRoom, RoomForPart}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + ", a limit of " + std::to_string(limit) + " bytes");
      const fs::path directory = std::string(test.name) + std::to_string(limit);
      const fs::path path = directory / ResultFile;
      fs::create_directory(directory);
      if (test.existing) WriteBytes(path, Contents(OldSeed));

      RecordFile file;
      if (test.rewrite) {
        file.OpenExisting(path.string(), RecordSize);
        file.LockForUpdate();
        file.Rewrite();
      } else {
        file.Create(path.string(), RecordSize);
      }
      // Opening and preparing the rewrite must succeed, so that the EFBIG found later can come
      // only from the writes or from Close.
      ASSERT_EQ(file.TakeErrorStatus(), 0);
      WriteRecords(file, NewSeed);
      {
        // The limit covers Close alone, which is where the collected records go to disk. Preparing
        // the old file and the test's own output stay outside it.
        const FileSizeLimit tooSmall(limit);
        file.Close();
      }
      EXPECT_EQ(file.TakeErrorStatus(), EFBIG);
      EXPECT_EQ(file.FailureReason(), "File too large");
      if (test.existing) {
        EXPECT_EQ(ReadBytes(path), Contents(OldSeed));
        EXPECT_EQ(Entries(directory), Names{ResultFile});
      } else {
        // With no file there before, even an empty one left behind counts as a failure.
        EXPECT_EQ(Entries(directory), Names{});
      }
    }
  }
#endif
}

// Nothing but a regular file is ever opened: a FIFO is turned away unopened, in words
// that say why.
TEST_F(RecordFileTest, AFifoIsNoFileToOpen) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs are POSIX's";
#else
  // Opening a FIFO normally waits until something opens its other end, so code that opened it
  // first and examined it afterwards could hang here instead of failing.
  ASSERT_EQ(mkfifo(ResultFile, 0666), 0);
  for (const Opening& opening : Openings) {
    SCOPED_TRACE(opening.name);
    RecordFile file;
    Open(file, opening, ResultFile);
    EXPECT_EQ(file.TakeErrorStatus(), EINVAL);
    EXPECT_EQ(file.FailureReason(), "it is not a regular file");
    EXPECT_FALSE(file.IsOpen());
  }
  struct stat info {};
  // lstat looks at the name itself, which shows that the refused Create did not put a regular file
  // in the FIFO's place.
  ASSERT_EQ(lstat(ResultFile, &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
#endif
}

// A file with a second name is written through either name in a directory that only
// the player may write to; in one that others may write to, anyone could have given
// the player's file that name, and it is refused: neither read nor written.
TEST_F(RecordFileTest, AHardLinkInADirectoryOthersMayWriteIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the rules for other users' directories are POSIX's";
#else
  struct Case {
    const char* directory;
    fs::perms mode;
    bool refused;
  };
  // The same four modes as for links of other users, but here no root is needed, because the
  // tested property is the second name and not its owner. Each round adds one more name to
  // "notes", and the first is accepted with two.
  const Case cases[] = {
      {"players", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, false},
      {"shared", fs::perms::all, true},
      {"group", fs::perms::owner_all | fs::perms::group_all, true},
      {"sticky", fs::perms::all | fs::perms::sticky_bit, true},
  };
  WriteBytes("notes", Contents(OldSeed));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.directory);
    const fs::path directory = test.directory;
    fs::create_directory(directory);
    fs::permissions(directory, test.mode);
    const fs::path link = directory / ResultFile;
    fs::create_hard_link("notes", link);
    for (const Opening& opening : Openings) {
      SCOPED_TRACE(opening.name);
      RecordFile file;
      Open(file, opening, link);
      if (!test.refused) {
        EXPECT_EQ(file.TakeErrorStatus(), 0);
        continue;
      }
      EXPECT_EQ(file.TakeErrorStatus(), EACCES);
      EXPECT_EQ(file.FailureReason(),
                "it has a second name (a hard link), in a directory that other users may write to");
      // Reading is tried after the refusal as well, since "neither read nor written" covers both
      // ways of opening: the buffer must keep its filler.
      Record record = UntouchedRecord();
      file.ReadRecord(record);
      EXPECT_EQ(record, UntouchedRecord());
      WriteRecords(file, NewSeed);
      file.Close();
    }
    EXPECT_EQ(ReadBytes("notes"), Contents(OldSeed));
  }
#endif
}

// Other programs that save one after another, on slow storage, keep the lock longer in
// all than the patience: it is waited for as long as it changes hands (each of them
// writes the file), and then had.
TEST_F(RecordFileTest, ALockThatChangesHandsIsWaitedFor) {
  // Twelve saves of 250 ms take 3000 ms, longer than the patience of 2000 ms, while each gap
  // between two changes is only an eighth of it. A wait with one fixed deadline would give up; one
  // that starts anew at each change gets the lock.
  constexpr std::chrono::milliseconds Patience{2000};
  constexpr int OtherSaves = 12;
  constexpr std::chrono::milliseconds EachSave{250};  // 3 s in all
  WriteBytes(ResultFile, Contents(OldSeed));
  auto others = std::make_unique<HeldLock>(ResultFile);
  // This is asserted before the thread exists, because a failed ASSERT returns from the test and a
  // std::thread destroyed while joinable ends the process.
  ASSERT_TRUE(others->Held());
  std::thread queue([&] {
    for (int save = 0; save < OtherSaves; ++save) {
      std::this_thread::sleep_for(EachSave);
      // The saves use seeds 11 to 22, so each table differs from the one before and the last can
      // be recognised later.
      WriteBytes(ResultFile, Contents(OldSeed + 10 + save));
    }
    others->Release();
  });
  RecordFile file;
  file.OpenExisting(ResultFile, RecordSize);
  file.LockForUpdate();
  // The status is taken first and asserted only after the join: returning early with the thread
  // still joinable would end the whole test program.
  const int status = file.TakeErrorStatus();
  queue.join();
  ASSERT_EQ(status, 0) << file.FailureReason();
  Record record{};
  file.ReadRecord(record);
  // The file was opened before the other saves, yet the record must come from seed 1 + 10 + 11 =
  // 22. Anything read on opening and kept would be out of date by the time the lock is had.
  EXPECT_EQ(record, MakeRecord(0, OldSeed + 10 + OtherSaves - 1)) << "the last of the others' tables is read";
  file.Rewrite();
  WriteRecords(file, NewSeed);
  file.Close();
  EXPECT_EQ(file.TakeErrorStatus(), 0);
  EXPECT_EQ(ReadBytes(ResultFile), Contents(NewSeed));
  // This keeps the test meaningful if its times are changed: with a total below the patience, even
  // a fixed deadline would pass.
  static_assert(OtherSaves * EachSave > Patience);
}

TEST_F(RecordFileTest, DestructionWithoutCloseLeavesTheOldFileWhole) {
  for (const Opening& opening : Openings) {
    SCOPED_TRACE(opening.name);
    const fs::path directory = opening.name;
    const fs::path path = directory / ResultFile;
    fs::create_directory(directory);
    WriteBytes(path, Contents(OldSeed));
    {
      RecordFile file;
      Open(file, opening, path);
      // A file opened for reading refuses writes until Rewrite is called; Create needs no such
      // step.
      if (opening.open == &RecordFile::OpenExisting) file.Rewrite();
      WriteRecords(file, NewSeed, 3);
      // The writes themselves were accepted, so the old contents found after the block are due to
      // the missing Close and not to a refusal.
      EXPECT_EQ(file.TakeErrorStatus(), 0);
    }
    EXPECT_EQ(ReadBytes(path), Contents(OldSeed));
    EXPECT_EQ(Entries(directory), Names{ResultFile});
  }
}

}  // namespace
