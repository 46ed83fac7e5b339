// SPDX-License-Identifier: MIT
#include "results/result_file.h"

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/program.h"

RecordFile ResultFile;
bool ResultTableUnsaved;
bool SaveFailureReported;
bool ReadFailureReported;

namespace {

using RecordBytes = std::array<uint8_t, ResultRecordSize>;

// Byte offsets of the fields; numbers are 16-bit two's complement, low byte first.
constexpr size_t NameLengthAt = 0;
constexpr size_t NameAt = 1;
constexpr size_t ScoreAt = 9;
constexpr size_t YearAt = 11;
constexpr size_t MonthAt = 13;
constexpr size_t DayAt = 15;
constexpr size_t HourAt = 17;
constexpr size_t MinuteAt = 19;

// The score an entry that is to drop out is given.
constexpr int16_t DroppedScore = -1;
// Where such an entry ranks: below every score, a damaged table's negative ones too.
constexpr int32_t DroppedRank = std::numeric_limits<int32_t>::min();

// The slots marked to drop out by the last ranking.
std::array<bool, PlayerSlot + 1> Dropped;

void Put(RecordBytes& bytes, size_t at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  bytes[at] = static_cast<uint8_t>(bits & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t Get(const RecordBytes& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

RecordBytes Encode(const ResultRecord& record) {
  RecordBytes bytes{};
  bytes[NameLengthAt] = record.name.length;
  for (size_t i = 0; i < NameCapacity; ++i) bytes[NameAt + i] = static_cast<uint8_t>(record.name.characters[i]);
  Put(bytes, ScoreAt, record.score);
  Put(bytes, YearAt, record.year);
  Put(bytes, MonthAt, record.month);
  Put(bytes, DayAt, record.day);
  Put(bytes, HourAt, record.hour);
  Put(bytes, MinuteAt, record.minute);
  return bytes;
}

// A name length above 8 can only come from a damaged file; it is taken as 8, so
// nothing reads beyond the name's bytes and the record goes back with length 8.
ResultRecord Decode(const RecordBytes& bytes) {
  ResultRecord record{};
  record.name.length = std::min<uint8_t>(bytes[NameLengthAt], NameCapacity);
  for (size_t i = 0; i < NameCapacity; ++i) record.name.characters[i] = static_cast<char>(bytes[NameAt + i]);
  record.score = Get(bytes, ScoreAt);
  record.year = Get(bytes, YearAt);
  record.month = Get(bytes, MonthAt);
  record.day = Get(bytes, DayAt);
  record.hour = Get(bytes, HourAt);
  record.minute = Get(bytes, MinuteAt);
  return record;
}

void StampPlayersResult() {
  ResultRecord& own = ResultTable[PlayerSlot];
  own.score = Score;
  const DateAndTime now = ReadDateAndTime();
  own.year = now.date.year;
  own.month = now.date.month;
  own.day = now.date.day;
  own.hour = now.time.hours;
  own.minute = now.time.minutes;
}

// One entry per name: the lower of the player's two results is marked to drop out.
void KeepOneEntryPerName() {
  ResultRecord& own = ResultTable[PlayerSlot];
  Dropped = {};
  for (int i = 1; i <= StoredResults; ++i) {
    if (!SameText(ResultTable[i].name, PlayerName)) continue;
    const int dropping = ResultTable[i].score < own.score ? i : PlayerSlot;
    ResultTable[dropping].score = DroppedScore;
    Dropped[dropping] = true;
  }
}

int32_t RankOf(int slot) { return Dropped[slot] ? DroppedRank : ResultTable[slot].score; }

// Highest score first. Equal scores are never exchanged, so a new result ends below
// the stored ones with the same score, and slot 10 receives the one that falls out.
void SortByScore() {
  for (int i = 1; i < PlayerSlot;) {
    if (RankOf(i) < RankOf(i + 1)) {
      std::swap(ResultTable[i], ResultTable[i + 1]);
      std::swap(Dropped[i], Dropped[i + 1]);
      i = 1;
    } else {
      ++i;
    }
  }
}

// Slot 10's result enters the stored table, under PlayerName.
void EnterPlayersResult() {
  KeepOneEntryPerName();
  SortByScore();
}

void Tell(const char* what, const std::string& reason) {
  TellPlayer(std::string("QUADRON: the result table ") + ResultFileName + " could not be " + what + ": " + reason);
}

// Told once a run, on standard error; the game goes on with the table in memory.
void TellUnsaved(const std::string& reason) {
  if (std::exchange(SaveFailureReported, true)) return;
  Tell("saved", reason);
}

void TellUnread(const std::string& reason) {
  if (std::exchange(ReadFailureReported, true)) return;
  Tell("read", reason);
}

// Another run in the same directory may have entered results since this one read the
// table: the result is ranked against the table on disk, read again under the file's
// lock, which stays held until the new table is in place. Where this run's own table
// could not be saved before, its own result in that table is entered into the one on
// disk first, so that neither run's results are lost. Where the file cannot be read
// (missing, damaged, locked too long), the table in memory stands.
void ReadTableAsOnDisk() {
  ResultFile.TakeErrorStatus();  // what the screens' reading left pending is not this save's
  ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
  ResultFile.LockForUpdate();
  if (ResultFile.TakeErrorStatus() != 0) return;
  const std::array<ResultRecord, PlayerSlot + 1> inMemory = ResultTable;
  for (int i = 1; i <= StoredResults; ++i) ReadResultRecord(ResultTable[i]);
  ResultFile.TakeErrorStatus();  // a short table is read as far as it goes
  if (!ResultTableUnsaved) return;
  const ResultRecord newResult = ResultTable[PlayerSlot];
  for (int i = 1; i <= StoredResults; ++i) {
    if (!SameText(inMemory[i].name, PlayerName)) continue;
    ResultTable[PlayerSlot] = inMemory[i];
    EnterPlayersResult();
  }
  ResultTable[PlayerSlot] = newResult;
}

// Writes slots 1..9: into the file still open from ReadTableAsOnDisk, or, where there
// was no file at all, into a new one. A file that could not be opened for another
// reason (EIO, a link refused) is left alone: writing the run's table over it afresh
// would erase what other runs entered. A failure is told once a run, and the game goes
// on with the table in memory; the next game's write tries again.
void WriteStoredResults() {
  if (ResultFile.IsOpen()) {
    ResultFile.Rewrite();
  } else if (ResultFile.Missing()) {
    ResultFile.Create(ResultFileName, ResultRecordSize);
  } else {
    ResultTableUnsaved = true;
    return TellUnsaved(ResultFile.FailureReason());
  }
  for (int i = 1; i <= StoredResults; ++i) WriteResultRecord(ResultTable[i]);
  ResultFile.Close();
  ResultTableUnsaved = ResultFile.TakeErrorStatus() != 0;
  if (ResultTableUnsaved) TellUnsaved(ResultFile.FailureReason());
}

// Tells why the first screen's table could not be opened: a file that is no table this
// run may write, as a table that cannot be saved; a trouble of the moment, as one that
// could not be read, which the saves may yet get past.
void TellOpeningFailure(int error) {
  if (FailureTellsOfTheFile(error)) return TellUnsaved(ResultFile.FailureReason());
  TellUnread(ResultFile.FailureReason());
}

}  // namespace

void ReadResultRecord(ResultRecord& record) {
  RecordBytes bytes = Encode(record);
  ResultFile.ReadRecord(bytes);
  record = Decode(bytes);
}

void WriteResultRecord(const ResultRecord& record) { ResultFile.WriteRecord(Encode(record)); }

void OpenResultFileFirstTime() {
  ResultFile.TakeErrorStatus();  // nothing that came before is this screen's
  ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
  if (ResultFile.Missing() || ResultFile.IsEmpty()) {
    ResultFile.TakeErrorStatus();  // no table yet: the default one is made
    CreateDefaultResultFile();
    const bool made = ResultFile.TakeErrorStatus() == 0;
    const std::string reason = ResultFile.FailureReason();
    ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
    if (!made) {
      ResultFile.TakeErrorStatus();  // the same trouble, told once
      return TellUnsaved(reason);
    }
  }
  if (const int status = ResultFile.TakeErrorStatus(); status != 0) return TellOpeningFailure(status);
  if (!ResultFile.WhyReadOnly().empty()) TellUnsaved(ResultFile.WhyReadOnly());
}

void OpenResultFileToShow() {
  // Reading a closed file changes no slot: the table in memory stands.
  if (!ResultTableUnsaved) ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
}

void CreateDefaultResultFile() {
  std::array<ResultRecord, StoredResults> defaults{};
  for (int i = 0; i < StoredResults; ++i) {
    ResultRecord& record = defaults[static_cast<size_t>(i)];
    record.name.Assign("Player " + std::to_string(i + 1));
    record.score = 0;
    record.year = 2012;
    record.month = 1;
    record.day = 1;
    record.hour = 12;
    record.minute = 0;
  }
  ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
  if (ResultFile.IsOpen()) {
    // An empty file is a table never written; one that another run has filled meanwhile
    // is a table.
    ResultFile.LockForUpdate();
    if (!ResultFile.IsEmpty()) return ResultFile.Close();
    ResultFile.Rewrite();
  } else if (ResultFile.Missing()) {
    ResultFile.TakeErrorStatus();  // nothing of that name: it is made
    ResultFile.Create(ResultFileName, ResultRecordSize);
  } else {
    return;  // the reason it could not be opened stays the status
  }
  for (const ResultRecord& record : defaults) WriteResultRecord(record);
  ResultFile.Close();
}

void RecordResult() {
  StampPlayersResult();
  ReadTableAsOnDisk();
  EnterPlayersResult();
  ResultTable[PlayerSlot].name.Assign(SavedPlayerName.Text().substr(0, NameCapacity));
  WriteStoredResults();
}
