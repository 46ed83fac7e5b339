// SPDX-License-Identifier: MIT
// The result file's format and the ranking of each finished game into it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/record_file.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"

namespace {

// Seeds the global result table in memory, finishes a game through RecordResult and checks the
// bytes that land on disk. The fixture gives each test its own scratch directory, so a test that
// writes no file first has its result ranked against the rows LoadTable put in memory; LoadTable
// therefore has to come before PlayAs. Stored turns the written file back into name and score
// pairs for comparison with the expected rows. The remaining tests look at raw bytes instead: the
// default records, the date stamp, the leftover name bytes and the file after a write that fails.
struct Entry {
  std::string name;
  int16_t score;
  // Lets whole tables be compared with EXPECT_EQ. Date and time are not part of an Entry, so a
  // wrong stamp goes unnoticed here and has a test of its own.
  bool operator==(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

// GoogleTest prints the entries of a failed comparison through this, as in "ann:5".
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.name << ":" << e.score; }

// Decodes 21-byte records: a length byte, eight name bytes, the score at offset 9 and then five
// more 16-bit fields, which are skipped.
Entries Stored(const std::vector<uint8_t>& file) {
  Entries entries;
  // A tail shorter than a record is ignored: 189 bytes give records at 0 to 168, while 20 bytes
  // give none. Tests check the file's size separately for that reason.
  for (size_t at = 0; at + 21 <= file.size(); at += 21) {
    // The length is capped at 8 so that a bad length byte cannot pull score bytes into the name.
    // The score is little-endian and signed: FD FF is 65533, which the cast turns into -3.
    entries.push_back({std::string(file.begin() + static_cast<long>(at) + 1,
                                   file.begin() + static_cast<long>(at) + 1 + std::min<uint8_t>(file[at], 8)),
                       static_cast<int16_t>(file[at + 9] | file[at + 10] << 8)});
  }
  return entries;
}

Entries Defaults() {
  Entries entries;
  // "Player 1" is exactly eight characters, so these names fill their field.
  for (int i = 1; i <= 9; ++i) entries.push_back({"Player " + std::to_string(i), 0});
  return entries;
}

class ResultFileTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    directory_.emplace();
  }
  void TearDown() override { directory_.reset(); }

  // Slots count from 1, so entries[0] goes into ResultTable[1]. Slots past the given entries keep
  // what they held.
  void LoadTable(const Entries& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      ResultRecord& slot = ResultTable[i + 1];
      slot.name.Assign(entries[i].name);
      slot.score = entries[i].score;
      // The stamp is fixed and differs from the headless clock's, so a seeded row cannot pass for
      // one stamped by RecordResult.
      slot.year = 2020;
      slot.month = 5;
      slot.day = 6;
      slot.hour = 7;
      slot.minute = 8;
    }
  }
  // Sets the globals that a finished game leaves behind, then records the result without running a
  // game.
  void PlayAs(const std::string& name, int16_t score) {
    SavedPlayerName.Assign(name);
    PlayerName.Assign(name);
    Score = score;
    RecordResult();
  }

  // Optional so that the directory is made only after the base fixture's SetUp and is removed in
  // TearDown.
  std::optional<ScratchDirectory> directory_;
};

struct RankingCase {
  std::string name;
  Entries before;
  std::string player;
  int16_t score;
  Entries after;
  Entry fallen;  // in slot 10 afterwards, under the player's name
};

// Named by its label in test listings.
void PrintTo(const RankingCase& c, std::ostream* out) { *out << c.name; }

class Ranking : public ResultFileTest, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(Ranking, EntersTheResultUnderThePlayersNameOncePerName) {
  const RankingCase& c = GetParam();
  LoadTable(c.before);
  PlayAs(c.player, c.score);
  const std::vector<uint8_t> file = ReadFile(ResultFileName);
  // Nine records of 21 bytes; the tenth slot is never written to the file.
  EXPECT_EQ(file.size(), 189u);
  EXPECT_EQ(Stored(file), c.after);
  EXPECT_EQ(std::string(PlayerName.Text()), c.player);
  // Only the score of the fallen entry is compared; its name in the table row is there for the
  // reader.
  EXPECT_EQ(ResultTable[PlayerSlot].score, c.fallen.score);
}

Entries Scores(std::initializer_list<Entry> entries) { return entries; }

// A known name keeps one entry, its better score, and the dropped one ends in slot 10 with -1,
// even beside stored scores of -3 to -7 that a plain sort would put below it. A new name pushes
// the last row out: with "new" at 70, both stored 70s stay above it, and "i" falls to slot 10,
// leaving its 20 there. The labels become test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ranking,
    ::testing::Values(
        RankingCase{"NewNameAboveTheNinth", Defaults(), "ann", 1,
                    Scores({{"ann", 1}, {"Player 1", 0}, {"Player 2", 0}, {"Player 3", 0}, {"Player 4", 0},
                            {"Player 5", 0}, {"Player 6", 0}, {"Player 7", 0}, {"Player 8", 0}}),
                    {"Player 9", 0}},
        RankingCase{"NewNameEqualToTheNinth", Defaults(), "ann", 0, Defaults(), {"ann", 0}},
        RankingCase{"KnownNameLower",
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    "ann", 80,
                    Scores({{"bo", 90}, {"ann", 80}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    {"ann", -1}},
        RankingCase{"KnownNameEqual",
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    "ann", 50,
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    {"ann", -1}},
        RankingCase{"KnownNameHigher",
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    "ann", 30,
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    {"ann", -1}},
        RankingCase{"NamesDifferingInCaseAreDifferentPlayers",
                    Scores({{"bo", 90}, {"Ann", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fa", 10},
                            {"gu", 9}, {"ha", 8}, {"io", 7}}),
                    "ann", 30,
                    Scores({{"bo", 90}, {"Ann", 50}, {"cy", 40}, {"di", 30}, {"ann", 30}, {"ed", 20},
                            {"fa", 10}, {"gu", 9}, {"ha", 8}}),
                    {"ann", 7}},
        RankingCase{"ATieGoesBelowTheStoredEqualScores",
                    Scores({{"a", 90}, {"b", 80}, {"c", 70}, {"d", 70}, {"e", 60}, {"f", 50}, {"g", 40},
                            {"h", 30}, {"i", 20}}),
                    "new", 70,
                    Scores({{"a", 90}, {"b", 80}, {"c", 70}, {"d", 70}, {"new", 70}, {"e", 60}, {"f", 50},
                            {"g", 40}, {"h", 30}}),
                    {"new", 20}},
        // A damaged table's scores below 0 do not keep the player's dropped entry in it.
        RankingCase{"ABetterResultAboveADamagedTablesNegativeScores",
                    Scores({{"bo", 90}, {"ann", 5}, {"cy", 4}, {"di", 3}, {"ed", 2}, {"fa", 1}, {"gu", -3},
                            {"ha", -5}, {"io", -7}}),
                    "ann", 8,
                    Scores({{"bo", 90}, {"ann", 8}, {"cy", 4}, {"di", 3}, {"ed", 2}, {"fa", 1}, {"gu", -3},
                            {"ha", -5}, {"io", -7}}),
                    {"ann", -1}},
        RankingCase{"AWorseResultBesideADamagedTablesNegativeScores",
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 4}, {"di", 3}, {"ed", 2}, {"fa", 1}, {"gu", -3},
                            {"ha", -5}, {"io", -7}}),
                    "ann", 30,
                    Scores({{"bo", 90}, {"ann", 50}, {"cy", 4}, {"di", 3}, {"ed", 2}, {"fa", 1}, {"gu", -3},
                            {"ha", -5}, {"io", -7}}),
                    {"ann", -1}}),
    [](const ::testing::TestParamInfo<RankingCase>& param) { return param.param.name; });

TEST_F(ResultFileTest, TheDefaultFileByteForByte) {
  CreateDefaultResultFile();
  const std::vector<uint8_t> file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u);
  const std::vector<uint8_t> first = {0x08, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x72, 0x20, 0x31, 0x00, 0x00,
                                      0xDC, 0x07, 0x01, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00};
  for (int i = 0; i < 9; ++i) {
    std::vector<uint8_t> expected = first;
    // Byte 8 is the last character of the name, the only byte that differs between the records:
    // '1' for the first, '9' for the ninth.
    expected[8] = static_cast<uint8_t>('1' + i);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 21 * i)) << "record " << i + 1;
  }
  EXPECT_EQ(ResultTable[1].name.length, 0);  // the table in memory is not touched
}

TEST_F(ResultFileTest, TheResultIsStampedWithTheDateAndTime) {
  LoadTable(Defaults());
  PlayAs("ann", 5);
  const std::vector<uint8_t> file = ReadFile(ResultFileName);
  // The headless calendar says 2026-12-22, its clock 12:00.
  const std::vector<uint8_t> stamp = {0xEA, 0x07, 12, 0, 22, 0, 12, 0, 0, 0};
  // The stamp starts at byte 11, after the length, eight name bytes and the score. A score of 5
  // beats the zeros, so ann's record is the file's first; EA 07 is 2026.
  EXPECT_TRUE(std::equal(stamp.begin(), stamp.end(), file.begin() + 11));
}

TEST_F(ResultFileTest, NameBytesAfterTheLengthTravelWithTheRecord) {
  LoadTable(Defaults());
  PlayAs("ann", 5);
  // "Player 9" fell into slot 10, which then took the player's name over its own.
  EXPECT_EQ(std::string(ResultTable[PlayerSlot].name.characters.data(), 8), "annyer 9");
  PlayAs("ann", 6);  // that slot, now the better result, goes into the file whole
  const std::vector<uint8_t> file = ReadFile(ResultFileName);
  // The length still says 3, so readers see "ann" although all eight bytes are stored.
  EXPECT_EQ(file[0], 3);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 9), "annyer 9");
  EXPECT_EQ(Stored(file)[0], (Entry{"ann", 6}));
}

TEST_F(ResultFileTest, AFailedWriteLeavesTheOldFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a process's files; its full disk is wine.full_disk's";
#else
  // Puts a complete table on disk first, so that there is something for the failed write to
  // damage.
  CreateDefaultResultFile();
  const std::vector<uint8_t> before = ReadFile(ResultFileName);
  LoadTable(Defaults());
  {
    // No file may grow past 0 bytes until this object goes out of scope, which happens before the
    // checks below.
    const FileSizeLimit noRoom(0);
    PlayAs("ann", 5);
  }
  EXPECT_EQ(ReadFile(ResultFileName), before);
  // One directory entry means that the failed save left no extra file beside the table.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(std::string(ResultTable[1].name.Text()), "ann");  // the table in memory goes on
#endif
}

}  // namespace
