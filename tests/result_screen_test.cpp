// SPDX-License-Identifier: MIT
// The result screens, the name entry, and whole runs through the table and games.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "game/main_loop.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "platform/record_file.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"
#include "tests/support/surface_region.h"

namespace {

using headless::VirtualTime;
namespace fs = std::filesystem;

constexpr double TickSeconds = 65536.0 / 1193182.0;

std::vector<uint8_t> Record(const std::string& name, int16_t score, int16_t year, int16_t month, int16_t day,
                            int16_t hour, int16_t minute) {
  std::vector<uint8_t> bytes(21);
  bytes[0] = static_cast<uint8_t>(name.size());
  for (size_t i = 0; i < name.size() && i < 8; ++i) bytes[1 + i] = static_cast<uint8_t>(name[i]);
  const int16_t fields[] = {score, year, month, day, hour, minute};
  for (size_t f = 0; f < 6; ++f) {
    bytes[9 + 2 * f] = static_cast<uint8_t>(fields[f] & 0xFF);
    bytes[10 + 2 * f] = static_cast<uint8_t>((fields[f] >> 8) & 0xFF);
  }
  return bytes;
}

std::vector<uint8_t> Table(const std::vector<std::pair<std::string, int16_t>>& entries) {
  std::vector<uint8_t> file;
  for (const auto& [name, score] : entries) {
    const auto record = Record(name, score, 2019, 3, 4, 9, 5);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

std::string NameIn(const std::vector<uint8_t>& file, int record) {
  const size_t at = static_cast<size_t>(21 * record);
  return std::string(file.begin() + static_cast<long>(at) + 1, file.begin() + static_cast<long>(at) + 1 + file[at]);
}

int16_t ScoreIn(const std::vector<uint8_t>& file, int record) {
  const size_t at = static_cast<size_t>(21 * record);
  return static_cast<int16_t>(file[at + 9] | file[at + 10] << 8);
}

// Runs `action` once, at the first wait of the program at or after `at`.
void OnceAt(VirtualTime at, std::function<void()> action) {
  headless::SetWaitObserver([at, action = std::move(action), done = false]() mutable {
    if (done || headless::Now() < at) return;
    done = true;
    action();
  });
}

class ResultScreens : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    directory_.emplace();
  }
  void TearDown() override { directory_.reset(); }

  int RunTo(VirtualTime stop) {
    headless::StopAt(stop);
    return headless::Run([] { MainLoop(); });
  }
  // Runs with no stop: the program ends by itself, or when the script runs out.
  int RunToEnd() {
    return headless::Run([] { MainLoop(); });
  }

  std::optional<ScratchDirectory> directory_;
};

TEST_F(ResultScreens, TheFirstStartWritesTheDefaultTableAndShowsIt) {
  headless::KeyAt(0ms, Key::Enter);
  ASSERT_EQ(RunTo(500ms), headless::Stopped);  // waiting for the name
  EXPECT_EQ(fs::file_size(ResultFileName), 189u);
  std::vector<std::vector<bool>> rows;
  for (int i = 1; i <= 9; ++i) rows.push_back(ColourMask(Yellow, TableRowRect(i)));
  const std::vector<bool> prompt = ColourMask(White, {0, 420, 639, 479});
  EXPECT_EQ(PixelAt(0, 15), Blue);
  EXPECT_EQ(PixelAt(639, 385), Blue);
  EXPECT_EQ(PixelAt(0, 14), Black);
  EXPECT_EQ(PixelAt(0, 386), Black);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(rows[static_cast<size_t>(i - 1)],
              TableRowMask(i, {"Player " + std::to_string(i), "0", "2012.01.01", "12.00"}))
        << "row " << i;
  }
  EXPECT_EQ(prompt, BoldTextMask("Your name: ", 40, 420, 2, 3, 1, 2, {0, 420, 639, 479}));
}

struct NameCase {
  std::string label;
  std::vector<uint8_t> keys;  // typed at the start, after the title's key
  std::optional<std::string> name;  // nothing: the program ends with code 0
};

// Named by its label in test listings.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class NameEntry : public ResultScreens, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntry, TakesTheNameOrEndsTheProgram) {
  const NameCase& c = GetParam();
  headless::KeyAt(0ms, Key::Enter);
  for (const uint8_t key : c.keys) headless::KeyAt(0ms, key);
  const int result = RunTo(3s);
  if (!c.name) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NameEntryState, NameToBeEntered);
    return;
  }
  EXPECT_EQ(result, headless::Stopped);
  EXPECT_EQ(std::string(PlayerName.Text()), *c.name);
  EXPECT_EQ(std::string(SavedPlayerName.Text()), *c.name);
  EXPECT_EQ(NameEntryState, NameEntered);
  EXPECT_NE(ActivePiece.type, 0);  // the game is on
}

std::vector<uint8_t> Keys(const std::string& text) { return {text.begin(), text.end()}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, NameEntry,
    ::testing::Values(NameCase{"Typed", Keys("ann\r"), "ann"},
                      NameCase{"BackspaceStartsAgain", Keys("an\bbo\r"), "bo"},
                      NameCase{"TabStartsAgain", Keys("an\tbo\r"), "bo"},
                      NameCase{"AnArrowStartsAgainWithItsScanCode", {'a', 0, ScanCode::Up, 'x', '\r'}, "Hx"},
                      NameCase{"TheEighthCharacterEndsIt", Keys("abcdefghij"), "abcdefgh"},
                      NameCase{"Blanks", Keys("   \r"), "   "},
                      NameCase{"AccentedLetters", {0x82, 'l', 'a', '\r'}, "\x82la"},
                      NameCase{"EscAtOnce", Keys("\x1b"), std::nullopt},
                      NameCase{"EscAfterSomeCharacters", Keys("ann\x1b"), std::nullopt},
                      NameCase{"EnterOnAnEmptyName", Keys("\r"), std::nullopt},
                      NameCase{"EnterAfterStartingAgain", Keys("ab\b\r"), std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.label; });

TEST_F(ResultScreens, KeysAfterTheEighthCharacterReachTheGame) {
  headless::KeyAt(0ms, Key::Enter);
  headless::TypeAt(0ms, "abcdefgh+");
  RunTo(2s);
  EXPECT_EQ(GravityDelay, 55);
}

TEST_F(ResultScreens, TheGameBeginsEighteenTicksAfterTheName) {
  std::optional<VirtualTime> gameBegins;
  headless::SetWaitObserver([&] {
    if (!gameBegins && ActivePiece.type != 0) gameBegins = headless::Now();
  });
  headless::KeyAt(0ms, Key::Enter);
  headless::TypeAt(0ms, "ann\r");
  headless::KeyAt(200ms, 'x');  // typed during the pause: it waits for the game
  RunTo(3s);
  ASSERT_TRUE(gameBegins);
  const double seconds = std::chrono::duration<double>(*gameBegins).count();
  EXPECT_GT(seconds, 17 * TickSeconds);
  EXPECT_LE(seconds, 18 * TickSeconds);
  EXPECT_NE(ActivePiece.type, 0);
  EXPECT_EQ(ScoreIn(ReadFile(ResultFileName), 0), 0);  // the x ended that game at once
}

TEST_F(ResultScreens, ThePlayersRowIsHighlightedInYellowWithBlackText) {
  WriteFile(ResultFileName, Table({{"bo", 90}, {"Ann", 80}, {"ann", 70}, {"cy", 60}, {"di", 50},
                                   {"ed", 40}, {"fa", 30}, {"gu", 20}, {"ha", 10}}));
  headless::KeyAt(0ms, Key::Enter);
  headless::TypeAt(0ms, "ann\r");
  RunTo(500ms);  // during the pause
  EXPECT_EQ(PixelAt(0, 94), Blue);
  EXPECT_EQ(PixelAt(0, 95), Yellow);
  EXPECT_EQ(PixelAt(639, 145), Yellow);
  EXPECT_EQ(PixelAt(0, 146), Blue);
  EXPECT_EQ(PixelAt(0, 60), Blue);  // "Ann" is somebody else
  const std::vector<bool> black = ColourMask(Black, TableRowRect(3));
  EXPECT_EQ(black, TableRowMask(3, {"ann", "70", "2019.03.04", "09.05"}));
}

TEST_F(ResultScreens, WholeRunThroughTwoGames) {
  WriteFile(ResultFileName, Table({{"bo", 90}, {"cy", 80}, {"di", 70}, {"ed", 60}, {"fa", 50},
                                   {"gu", 40}, {"ha", 30}, {"io", 20}, {"jo", 10}}));
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, ' ');                   // a hard drop of 11 rows or more
  headless::KeyAt(start + 100ms, 'x');
  headless::KeyAt(start + 1300ms, ' ');          // goes on from the result screen
  headless::KeyAt(start + 1400ms, 'X');          // the second game scores nothing
  headless::KeyAt(start + 2600ms, Key::Esc);     // leaves from the third screen
  std::vector<std::vector<uint8_t>> files;
  std::vector<int16_t> scores;
  headless::SetWaitObserver([&] {
    const auto file = ReadFile(ResultFileName);
    if (files.empty() || file != files.back()) files.push_back(file);
  });
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_EQ(files.size(), 2u);  // the first game changed the table; the second did not
  const std::vector<uint8_t>& after = files.back();
  ASSERT_EQ(after.size(), 189u);
  EXPECT_EQ(NameIn(after, 7), "io");
  EXPECT_EQ(NameIn(after, 8), "ann");  // above jo 10, who dropped out
  EXPECT_GE(ScoreIn(after, 8), 11);
  EXPECT_LT(ScoreIn(after, 8), 20);
  EXPECT_EQ(after[8 * 21 + 11], 0xEA);  // 2026
  EXPECT_EQ(after[8 * 21 + 17], 12);    // at 12 o'clock
  EXPECT_EQ(ReadFile(ResultFileName), after);
}

TEST_F(ResultScreens, LaterScreensShowTheNameAndWaitForAKey) {
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, 'x');
  headless::StopAt(start + 2s);
  EXPECT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
  EXPECT_EQ(ActivePiece.row, 15);  // still the first game's piece: no second game
  const std::vector<bool> prompt = ColourMask(White, {0, 420, 639, 479});
  EXPECT_EQ(prompt, BoldTextMask("Your name: ann", 40, 420, 2, 3, 1, 2, {0, 420, 639, 479}));
}

TEST_F(ResultScreens, EscOnALaterScreenEndsTheProgram) {
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, 'x');
  headless::KeyAt(start + 100ms, Key::Esc);  // during the pause, read when it ends
  EXPECT_EQ(RunToEnd(), 0);
}

// Before the first game has begun, closing the window ends the run and records nothing:
// during the title, the name entry and the pause after the name.
TEST_F(ResultScreens, ACloseRequestBeforeTheFirstGameRecordsNothing) {
  for (const VirtualTime closing : {VirtualTime(0ms), VirtualTime(500ms), VirtualTime(900ms)}) {
    SCOPED_TRACE(closing.count());
    headless::Reset();
    ResetGameState();
    // A damaged table whose last score is below 0: a game of 0 points would enter it.
    WriteFile(ResultFileName, Table({{"bob", 50}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fay", 10},
                                     {"gus", 9}, {"hal", 8}, {"ida", 7}, {"jo", -3}}));
    const auto before = ReadFile(ResultFileName);
    headless::KeyAt(0ms, '\r');
    if (closing > 0ms) headless::TypeAt(0ms, "ann\r");
    headless::CloseAt(closing);
    EXPECT_EQ(RunTo(5s), 0);
    EXPECT_EQ(ReadFile(ResultFileName), before);
  }
}

// The date and the time of a result come from one reading: a game that ends just after
// midnight is stamped with the new day and 00.00.
TEST_F(ResultScreens, AGameEndingAtMidnightIsStampedWithTheNewDay) {
  headless::Reset({.startOfDay = 23h + 59min + 58s + 500ms, .date = {2026, 12, 31}});
  const VirtualTime start = ScriptToFirstGame();  // 23:59:59.6
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 600ms, 'x');
  EXPECT_EQ(RunTo(start + 900ms), headless::Stopped);
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(NameIn(file, 0), "ann");
  const std::vector<uint8_t> stamp(file.begin() + 11, file.begin() + 21);
  EXPECT_EQ(stamp, (std::vector<uint8_t>{0xEB, 0x07, 1, 0, 1, 0, 0, 0, 0, 0}));  // 2027.01.01 00.00
}

TEST_F(ResultScreens, ACloseRequestDuringAGameRecordsItFirst) {
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, ' ');
  headless::CloseAt(start + 500ms);
  EXPECT_EQ(RunToEnd(), 0);
  const auto file = ReadFile(ResultFileName);
  EXPECT_EQ(NameIn(file, 0), "ann");
  EXPECT_GE(ScoreIn(file, 0), 11);
}

struct FileCase {
  std::string label;
  std::vector<uint8_t> contents;
  std::vector<std::vector<std::string>> rows;  // the rows shown, from the top
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.label; }

class DamagedFiles : public ResultScreens, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DamagedFiles, AreReadAsFarAsTheyGoAndWrittenBackWhole) {
  const FileCase& c = GetParam();
  WriteFile(ResultFileName, c.contents);
  headless::KeyAt(0ms, Key::Enter);
  headless::TypeAt(0ms, "zed\r");
  RunTo(500ms);
  std::vector<std::vector<bool>> shown;
  for (size_t i = 1; i <= c.rows.size(); ++i) shown.push_back(ColourMask(Yellow, TableRowRect(static_cast<int>(i))));
  for (size_t i = 1; i <= c.rows.size(); ++i) {
    EXPECT_EQ(shown[i - 1], TableRowMask(static_cast<int>(i), c.rows[i - 1])) << c.label << " row " << i;
  }
  // A game that scores nothing still writes the table back: nine whole records.
  headless::Reset();
  ResetGameState();
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, 'x');
  headless::KeyAt(start + 100ms, Key::Esc);
  WriteFile(ResultFileName, c.contents);
  EXPECT_EQ(RunToEnd(), 0);
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u) << c.label;
  for (int record = 0; record < 9; ++record) EXPECT_LE(file[static_cast<size_t>(21 * record)], 8);
}

std::vector<uint8_t> LongFile() {
  auto file = Table({{"a", 9}, {"b", 8}, {"c", 7}, {"d", 6}, {"e", 5}, {"f", 4}, {"g", 3}, {"h", 2}, {"i", 1}});
  const auto extra = Record("j", 0, 1, 1, 1, 1, 1);
  file.insert(file.end(), extra.begin(), extra.end());
  return file;
}

std::vector<uint8_t> ShortFile() {
  auto file = Table({{"a", 9}, {"b", 8}});
  const auto cut = Record("cutshort", 7, 2001, 2, 3, 4, 5);
  file.insert(file.end(), cut.begin(), cut.begin() + 12);  // name, score and half the year
  return file;
}

std::vector<uint8_t> LongName() {
  auto file = Table({{"a", 9}, {"b", 8}, {"c", 7}, {"d", 6}, {"e", 5}, {"f", 4}, {"g", 3}, {"h", 2}, {"i", 1}});
  const auto damaged = Record("overlong", 10, 2019, 3, 4, 9, 5);
  std::copy(damaged.begin(), damaged.end(), file.begin());
  file[0] = 200;
  return file;
}

const std::vector<std::string> EmptySlot = {"", "0", "0.00.00", "00.00"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        FileCase{"Longer", LongFile(), {{"a", "9", "2019.03.04", "09.05"}, {"b", "8", "2019.03.04", "09.05"}}},
        FileCase{"Shorter",
                 ShortFile(),
                 {{"a", "9", "2019.03.04", "09.05"},
                  {"b", "8", "2019.03.04", "09.05"},
                  {"cutshort", "7", "209.00.00", "00.00"},  // the low byte of 2001
                  EmptySlot}},
        FileCase{"NameLengthAboveEight", LongName(), {{"overlong", "10", "2019.03.04", "09.05"}}},
        // A file of no bytes is a table never written: it gets the default table.
        FileCase{"Empty", {}, {{"Player 1", "0", "2012.01.01", "12.00"}, {"Player 2", "0", "2012.01.01", "12.00"}}}),
    [](const ::testing::TestParamInfo<FileCase>& param) { return param.param.label; });

// A table that may be read but not written is shown, and each game is ranked against it
// in memory; the file is never written, and that it cannot be saved is told once.
TEST_F(ResultScreens, AReadOnlyFileIsShownAndRankedAgainstButNeverWritten) {
  const auto contents = Table({{"a", 9}, {"b", 8}, {"c", 7}, {"d", 6}, {"e", 5}, {"f", 4}, {"g", 3}, {"h", 2}, {"i", 1}});
  WriteFile(ResultFileName, contents);
  fs::permissions(ResultFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const VirtualTime start = ScriptToFirstGame();
  std::string shownFirst;
  OnceAt(start, [&] { shownFirst = ResultTable[1].name.Text(); });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  StandardErrorCapture stderrCapture;
  RunTo(start + 500ms);  // on the second result screen
  const std::string told = stderrCapture.Take();
  headless::SetWaitObserver({});
  EXPECT_EQ(ReadFile(ResultFileName), contents);
  EXPECT_EQ(shownFirst, "a");
  ASSERT_GT(Score, 9);
  const std::vector<std::string> ranked = {"ann", "a", "b", "c", "d", "e", "f", "g", "h"};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(std::string(ResultTable[i].name.Text()), ranked[i - 1]) << "slot " << i;
  EXPECT_EQ(told, "QUADRON: the result table rcrdlsta could not be saved: Permission denied\n");
}

// Numbers that no game gives, from a damaged table, are drawn cut to their column: the
// date does not run into the time, nor the time off the screen.
TEST_F(ResultScreens, NumbersOutOfRangeStayInTheirColumns) {
  constexpr int16_t Lowest = -32768;
  auto file = Record("far", Lowest, Lowest, Lowest, 32767, Lowest, Lowest);
  const auto rest = Table({{"b", 8}, {"c", 7}, {"d", 6}, {"e", 5}, {"f", 4}, {"g", 3}, {"h", 2}, {"i", 1}});
  file.insert(file.end(), rest.begin(), rest.end());
  WriteFile(ResultFileName, file);
  headless::KeyAt(0ms, Key::Enter);
  RunTo(500ms);  // waiting for the name
  const Rect row = TableRowRect(1);
  const int y = 20;
  const auto inkIn = [&](int left, int right) { return ExtentOf(Yellow, {left, row.top, right, row.bottom}).pixels; };
  constexpr int DateX = 400;
  constexpr int TimeX = 540;
  constexpr int Gap = 4;
  EXPECT_EQ(inkIn(TimeX - Gap, TimeX - 1), 0) << "the date reaches the time column";
  EXPECT_EQ(inkIn(ScreenWidth - Gap, ScreenWidth - 1), 0) << "the time reaches the screen's edge";
  // What is drawn in each column is the start of its text.
  const struct {
    std::string text;
    Rect rect;
  } columns[] = {
      {"-32768.-32768.32767", {DateX, row.top, TimeX - 1, row.bottom}},
      {"-32768.-32768", {TimeX, row.top, ScreenWidth - 1, row.bottom}},
  };
  // The masks to compare with clear the surface: what it shows is taken first.
  std::vector<std::vector<bool>> shown;
  for (const auto& column : columns) shown.push_back(ColourMask(Yellow, column.rect));
  const std::vector<bool> nextRow = ColourMask(Yellow, TableRowRect(2));
  for (size_t c = 0; c < std::size(columns); ++c) {
    SCOPED_TRACE(columns[c].text);
    const auto& [text, rect] = columns[c];
    bool aStart = false;
    for (size_t length = text.size(); length > 0 && !aStart; --length) {
      aStart = shown[c] == BoldTextMask(text.substr(0, length), rect.left, y, 8, 19, 1, 2, rect);
    }
    EXPECT_TRUE(aStart);
  }
  EXPECT_EQ(nextRow, TableRowMask(2, {"b", "8", "2019.03.04", "09.05"}));
}

TEST_F(ResultScreens, AMissingFileOnALaterScreenLeavesTheTableInMemory) {
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  headless::SetWaitObserver([] {
    if (ActivePiece.type != 0 && fs::exists(ResultFileName)) fs::remove(ResultFileName);
  });
  RunTo(start + 500ms);
  EXPECT_EQ(std::string(ResultTable[1].name.Text()), "ann");
  EXPECT_EQ(std::string(ResultTable[2].name.Text()), "Player 1");
}

}  // namespace

namespace {

class ResultFileFaults : public ResultScreens {
 protected:
  // A run of two games with points; returns how it ended.
  int PlayTwoGames() {
    const VirtualTime start = ScriptToFirstGame();
    headless::KeyAt(start, ' ');
    headless::KeyAt(start + 100ms, 'x');
    headless::KeyAt(start + 1300ms, ' ');
    headless::KeyAt(start + 1400ms, ' ');
    headless::KeyAt(start + 1500ms, 'x');
    return RunTo(start + 2000ms);
  }
};

// A save that fails (the disk refuses to let the file grow, here) leaves the file as it
// was, tells the player once on standard error, and the run goes on with its own table:
// the next result screens show it, and the next write tries again.
TEST_F(ResultFileFaults, AFailedSaveKeepsTheRunsTableAndIsToldOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a process's files; its full disk is wine.full_disk's";
#else
  CreateDefaultResultFile();
  const auto before = ReadFile(ResultFileName);
  auto noRoom = std::make_unique<FileSizeLimit>(0);
  std::vector<std::string> shownOnTheThirdScreen;
  std::vector<uint8_t> fileOnTheThirdScreen;
  // On the third result screen the disk has room again.
  OnceAt(2000ms + 1100ms, [&] {
    for (int i = 1; i <= 2; ++i) shownOnTheThirdScreen.emplace_back(ResultTable[i].name.Text());
    fileOnTheThirdScreen = ReadFile(ResultFileName);
    noRoom.reset();
  });
  const VirtualTime start = ScriptToFirstGame();
  for (const VirtualTime game : {start, start + 1200ms, start + 2500ms}) {
    headless::KeyAt(game, ' ');
    headless::KeyAt(game + 100ms, 'x');
  }
  StandardErrorCapture stderrCapture;
  const int result = RunTo(start + 3000ms);
  const std::string told = stderrCapture.Take();
  headless::SetWaitObserver({});
  noRoom.reset();
  EXPECT_EQ(result, headless::Stopped);  // on the fourth result screen
  EXPECT_EQ(fileOnTheThirdScreen, before);
  EXPECT_EQ(told, "QUADRON: the result table rcrdlsta could not be saved: File too large\n");
  EXPECT_EQ(shownOnTheThirdScreen, (std::vector<std::string>{"ann", "Player 1"}));
  const auto after = ReadFile(ResultFileName);
  EXPECT_EQ(NameIn(after, 0), "ann");
  EXPECT_EQ(NameIn(after, 1), "Player 1");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
#endif
}

// Two runs in one directory: each game is ranked against the table as the other run
// left it on disk, so neither erases the other's entries.
TEST_F(ResultFileFaults, AnotherRunsResultsOnDiskAreKept) {
  const std::vector<std::pair<std::string, int16_t>> others = {
      {"bob", 50}, {"kim", 45}, {"cy", 40}, {"di", 30}, {"ed", 20}, {"fay", 10}, {"gus", 9}, {"hal", 8}, {"ida", 7}};
  auto beforeKim = others;
  beforeKim.erase(beforeKim.begin() + 1);
  beforeKim.emplace_back("jo", 6);
  WriteFile(ResultFileName, Table(beforeKim));
  const VirtualTime start = ScriptToFirstGame();
  // While this run plays, the other run's game ends with 45 points for "kim" (the
  // ignored key 'k' makes sure this run looks up from its wait meanwhile).
  OnceAt(start + 200ms, [&] { WriteFile(ResultFileName, Table(others)); });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 200ms, 'k');
  headless::KeyAt(start + 400ms, 'x');
  EXPECT_EQ(RunTo(start + 900ms), headless::Stopped);
  headless::SetWaitObserver({});
  const int16_t annsScore = Score;
  ASSERT_GT(annsScore, 7);
  std::vector<std::string> expected;
  bool annEntered = false;
  for (const auto& [name, score] : others) {
    if (!annEntered && annsScore > score) {
      expected.emplace_back("ann");
      annEntered = true;
    }
    if (expected.size() < 9) expected.push_back(name);
  }
  const auto file = ReadFile(ResultFileName);
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back(NameIn(file, i));
  EXPECT_EQ(names, expected) << "ann scored " << annsScore;
}

// A lock that another run keeps too long: this run waits a little, then goes on as
// after a failed save; the next game's save, with the lock free, lands.
TEST_F(ResultFileFaults, ALockHeldElsewhereIsWaitedForABoundedTime) {
  CreateDefaultResultFile();
  const auto before = ReadFile(ResultFileName);
  RecordLockPatience = 50ms;
  HeldLock other(ResultFileName);
  ASSERT_TRUE(other.Held());
  const VirtualTime start = ScriptToFirstGame();
  std::vector<uint8_t> fileOnTheSecondScreen;
  std::string shownOnTheSecondScreen;
  OnceAt(start + 1200ms, [&] {
    fileOnTheSecondScreen = ReadFile(ResultFileName);
    shownOnTheSecondScreen = ResultTable[1].name.Text();
    other.Release();
  });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  headless::KeyAt(start + 1300ms, ' ');
  headless::KeyAt(start + 1400ms, 'x');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunTo(start + 2000ms), headless::Stopped);
  const std::string told = ::testing::internal::GetCapturedStderr();
  headless::SetWaitObserver({});
  RecordLockPatience = 2000ms;
  EXPECT_EQ(fileOnTheSecondScreen, before);
  EXPECT_EQ(shownOnTheSecondScreen, "ann");
  EXPECT_EQ(told, "QUADRON: the result table rcrdlsta could not be saved: another program kept it locked\n");
  EXPECT_EQ(NameIn(ReadFile(ResultFileName), 0), "ann");
}

// A save that failed (the lock kept too long) is followed by another run's save; this
// run's next save ranks against that table with its own unsaved result entered first,
// so both runs' results are kept.
TEST_F(ResultFileFaults, ASaveAfterAFailedOneKeepsTheOtherRunsResults) {
  CreateDefaultResultFile();
  RecordLockPatience = 50ms;
  HeldLock other(ResultFileName);
  ASSERT_TRUE(other.Held());
  const VirtualTime start = ScriptToFirstGame();
  // On the second result screen: the lock is let go, and the other run saves bob's 90.
  OnceAt(start + 1200ms, [&] {
    other.Release();
    WriteFile(ResultFileName, Table({{"bob", 90}, {"Player 1", 0}, {"Player 2", 0}, {"Player 3", 0}, {"Player 4", 0},
                                     {"Player 5", 0}, {"Player 6", 0}, {"Player 7", 0}, {"Player 8", 0}}));
  });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');  // ann's first game: its save fails
  headless::KeyAt(start + 1300ms, ' ');  // goes on from the result screen
  headless::KeyAt(start + 1400ms, 'x');  // the second game: no points, but saved
  StandardErrorCapture stderrCapture;
  EXPECT_EQ(RunTo(start + 2000ms), headless::Stopped);
  stderrCapture.Take();
  headless::SetWaitObserver({});
  RecordLockPatience = 2000ms;
  const auto file = ReadFile(ResultFileName);
  EXPECT_EQ(NameIn(file, 0), "bob");
  EXPECT_EQ(NameIn(file, 1), "ann");
  EXPECT_EQ(NameIn(file, 2), "Player 1");
}

// The line that tells of a failed save gives the reason of the first failure, not that
// of a later step on a file that never opened.
TEST_F(ResultFileFaults, AFailedSaveIsToldWithItsFirstReason) {
  struct Case {
    const char* label;
    std::function<void()> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a directory", [] { fs::create_directory(ResultFileName); }, "Is a directory"},
#ifndef _WIN32
      {"a FIFO", [] { ASSERT_EQ(mkfifo(ResultFileName, 0666), 0); }, "it is not a regular file"},
#endif
      {"no permission at all",
       [] {
         WriteFile(ResultFileName, {});
         fs::permissions(ResultFileName, fs::perms::none);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory directory;
    headless::Reset();
    ResetGameState();
    c.make();
    const VirtualTime start = ScriptToFirstGame();
    headless::KeyAt(start, ' ');
    headless::KeyAt(start + 100ms, 'x');
    StandardErrorCapture stderrCapture;
    EXPECT_EQ(RunTo(start + 500ms), headless::Stopped);
    EXPECT_EQ(stderrCapture.Take(), "QUADRON: the result table rcrdlsta could not be saved: " + c.reason + "\n");
  }
}

TEST_F(ResultFileFaults, AResultFileThatIsADirectoryIsLeftAlone) {
  fs::create_directory(ResultFileName);
  WriteFile(fs::path(ResultFileName) / "inside", {1, 2, 3});
  EXPECT_EQ(PlayTwoGames(), headless::Stopped);
  EXPECT_TRUE(fs::is_directory(ResultFileName));
  EXPECT_EQ(ReadFile(fs::path(ResultFileName) / "inside"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::string(ResultTable[1].name.Text()), "ann");
}

TEST_F(ResultFileFaults, AReadOnlyDirectoryDestroysNothing) {
  CreateDefaultResultFile();
  const auto before = ReadFile(ResultFileName);
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  const int result = PlayTwoGames();
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_EQ(result, headless::Stopped);
  // Where the directory's mode is enforced the old table stays; root may write anyway,
  // and then the table is a whole new one.
  const auto after = ReadFile(ResultFileName);
  EXPECT_EQ(after.size(), 189u);
  if (after != before) {
    EXPECT_EQ(NameIn(after, 0), "ann");
  }
}

// Only a missing file is a new table. Where the file is there but cannot be opened for
// a moment (here: no descriptor left, EMFILE), the first screen leaves it alone and
// shows the table in memory, and says why; the game's save then ranks against the table
// on disk, whose results are all kept.
TEST_F(ResultFileFaults, AFileThatCannotBeOpenedForAMomentIsNoNewTable) {
#if defined(_WIN32)
  GTEST_SKIP() << "the limit on a process's descriptors is POSIX's; "
                  "WindowsRecordFile.ATableHeldByAnotherProgramIsNoNewTable stands in";
#elif defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers look at memory through pipes of their own, which need descriptors; "
                  "faults.open_failure.first-screen stands in";
#else
  const auto others = Table({{"bo", 90}, {"cy", 80}, {"di", 70}, {"ed", 60}, {"fa", 50}, {"gu", 40}, {"ha", 30},
                             {"io", 20}, {"jo", 10}});
  WriteFile(ResultFileName, others);
  StandardErrorCapture stderrCapture;
  // No descriptor above the lowest free one: the next open finds none.
  const int lowestFree = dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const VirtualTime start = ScriptToFirstGame();
  std::string shownFirst = "?";
  OnceAt(start, [&] {
    setrlimit(RLIMIT_NOFILE, &before);
    shownFirst = ResultTable[1].name.Text();
  });
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  EXPECT_EQ(RunTo(start + 500ms), headless::Stopped);
  setrlimit(RLIMIT_NOFILE, &before);
  headless::SetWaitObserver({});
  EXPECT_EQ(stderrCapture.Take(), "QUADRON: the result table rcrdlsta could not be read: Too many open files\n");
  EXPECT_EQ(shownFirst, "");
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u);
  const std::vector<std::string> expected = {"bo", "cy", "di", "ed", "fa", "gu", "ha", "io", "ann"};
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back(NameIn(file, i));
  EXPECT_EQ(names, expected) << "ann scored " << Score;
#endif
}

// A file of no bytes is a table never written: the default table goes into that very
// file, under its lock, unless the run that held the lock filled it meanwhile.
TEST_F(ResultFileFaults, AnEmptyFileGetsTheDefaultTableUnlessFilledMeanwhile) {
  // The masks to compare with clear the surface: what it shows is taken first.
  const auto defaultsShown = [] {
    std::vector<std::vector<bool>> rows;
    for (int i = 1; i <= 9; ++i) rows.push_back(ColourMask(Yellow, TableRowRect(i)));
    for (int i = 1; i <= 9; ++i) {
      if (rows[static_cast<size_t>(i - 1)] !=
          TableRowMask(i, {"Player " + std::to_string(i), "0", "2012.01.01", "12.00"})) {
        return false;
      }
    }
    return true;
  };
  WriteFile(ResultFileName, {});
#ifndef _WIN32
  constexpr mode_t Shared = 0664;
  ASSERT_EQ(chmod(ResultFileName, Shared), 0);
  struct stat before {};
  ASSERT_EQ(stat(ResultFileName, &before), 0);
#else
  const FileIdentity before = IdentityOf(ResultFileName);
#endif
  headless::KeyAt(0ms, Key::Enter);
  RunTo(500ms);  // waiting for the name
  EXPECT_TRUE(defaultsShown());
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u);
  EXPECT_EQ(NameIn(file, 0), "Player 1");
#ifndef _WIN32
  struct stat after {};
  ASSERT_EQ(stat(ResultFileName, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written into the file itself";
  EXPECT_EQ(after.st_mode & 07777, Shared);
#else
  EXPECT_EQ(IdentityOf(ResultFileName), before) << "written into the file itself";
#endif

  // Another run holds the lock, with the empty file, and saves its table before it lets
  // go: that table is shown, and stays.
  headless::Reset();
  ResetGameState();
  WriteFile(ResultFileName, {});
  const auto others = Table({{"bo", 90}, {"cy", 80}, {"di", 70}, {"ed", 60}, {"fa", 50}, {"gu", 40}, {"ha", 30},
                             {"io", 20}, {"jo", 10}});
  auto otherRun = std::make_unique<HeldLock>(ResultFileName);
  ASSERT_TRUE(otherRun->Held());
  std::thread saving([&] {
    std::this_thread::sleep_for(100ms);
    WriteFile(ResultFileName, others);
    otherRun->Release();
  });
  headless::KeyAt(0ms, Key::Enter);
  RunTo(500ms);
  saving.join();
  EXPECT_EQ(ReadFile(ResultFileName), others);
  const std::vector<bool> firstRow = ColourMask(Yellow, TableRowRect(1));
  EXPECT_EQ(firstRow, TableRowMask(1, {"bo", "90", "2019.03.04", "09.05"}));
}

// Standard error a pipe whose buffer is full, which nobody reads: the line that tells of
// the table is dropped, and the run goes on as if it had been written.
TEST_F(ResultFileFaults, ANoticeThatCannotBeWrittenAtOnceIsDropped) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows edition's notices go to a message box of its own";
#else
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::vector<char> block(4096, 'x');
  while (write(ends[1], block.data(), block.size()) > 0) {
  }
  for (char one = 'x'; write(ends[1], &one, 1) > 0;) {
  }
  ASSERT_EQ(errno, EAGAIN);
  // Full, and a write to it waits, as for a program that inherited it.
  ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) & ~O_NONBLOCK), 0);
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  dup2(ends[1], STDERR_FILENO);
  fs::create_directory(ResultFileName);  // no table can be saved: it is told at once
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start, ' ');
  headless::KeyAt(start + 100ms, 'x');
  const int result = RunTo(start + 500ms);
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(result, headless::Stopped);  // on the second result screen
  EXPECT_EQ(std::string(ResultTable[1].name.Text()), "ann");
#endif
}

}  // namespace
