// SPDX-License-Identifier: MIT
// Whole runs fed with random keys: whatever the player types, the well keeps its walls,
// the falling piece stays whole, the score only grows within a game and never passes
// its limit, the gravity delay keeps to its steps, and every game leaves a whole file.
//
// The count of keys is QUADRON_SOAK_KEYS (default below); `make soak` feeds a million.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "game/game_state.h"
#include "game/main_loop.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "results/result_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"

namespace {

using headless::VirtualTime;

constexpr long DefaultKeys = 60'000;
constexpr long KeysPerRun = 4'000;
constexpr uint32_t SoakSeed = 20261222;

long KeysToFeed() {
  const char* keys = std::getenv("QUADRON_SOAK_KEYS");
  return keys ? std::atol(keys) : DefaultKeys;
}

// A key a player might press, weighted towards the ones a game acts on.
void ScheduleRandomKey(std::mt19937& random, VirtualTime at) {
  static constexpr uint8_t Arrows[] = {ScanCode::Left, ScanCode::Right, ScanCode::Up, ScanCode::Down};
  static constexpr char Commands[] = "+=.>-_,<lL  ";
  const int kind = std::uniform_int_distribution<int>(0, 999)(random);
  if (kind < 400) {
    headless::ExtendedKeyAt(at, Arrows[random() % 4]);
  } else if (kind < 450) {
    headless::ExtendedKeyAt(at, static_cast<uint8_t>(random() % 256));  // any other extended key
  } else if (kind < 695) {
    headless::KeyAt(at, static_cast<uint8_t>(Commands[random() % (sizeof Commands - 1)]));
  } else if (kind < 700) {
    headless::KeyAt(at, random() % 2 ? 'x' : 'X');
  } else if (kind < 900) {
    headless::KeyAt(at, static_cast<uint8_t>(32 + random() % 95));  // printable
  } else if (kind < 960) {
    headless::KeyAt(at, static_cast<uint8_t>(128 + random() % 128));
  } else if (kind < 998) {
    headless::KeyAt(at, static_cast<uint8_t>(1 + random() % 31));  // control codes, Esc among them
  } else {
    headless::KeyAt(at, Key::Esc);
  }
}

// What the observer checks at every wait of the program.
class Invariants {
 public:
  void Check() {
    ASSERT_TRUE(GravityDelay >= 25 && GravityDelay <= 95 && GravityDelay % 5 == 0) << GravityDelay;
    ASSERT_TRUE(Score >= 0 && Score <= 32767) << Score;
    for (int c = BoardFirstColumn; c <= BoardLastColumn; ++c) ASSERT_EQ(Board[c][18], 0) << c;
    for (int c = PreviewFirstColumn; c <= PreviewLastColumn; ++c) {
      for (int r = 0; r <= 11; ++r) ASSERT_EQ(Board[c][r], 0) << c << "," << r;
    }
    // The result screens' band, blue or highlighted, covers (0, 15); nothing of a
    // game ever reaches that pixel.
    const bool inGame = NameEntryState == NameEntered && PixelAt(0, 15) == Black;
    if (inGame && !inGame_) lastScore_ = 0;
    if (!inGame && inGame_) {
      ++games_;
      ASSERT_EQ(std::filesystem::file_size(ResultFileName), 189u);
    }
    inGame_ = inGame;
    if (!inGame) return;
    ASSERT_GE(Score, lastScore_);
    lastScore_ = Score;
    for (int r = 0; r <= 17; ++r) {
      ASSERT_EQ(Board[0][r], LightGrey);
      ASSERT_EQ(Board[10][r], LightGrey);
    }
    for (int c = 0; c <= 10; ++c) ASSERT_EQ(Board[c][0], LightGrey);
    ExpectStamped(ActivePiece);
    ExpectStamped(PreviewPiece);
  }
  int Games() const { return games_; }

 private:
  static void ExpectStamped(const PieceState& piece) {
    const ShapeText& shape = PieceShapes[piece.type][piece.orientation];
    for (int k = 0; k < 4; ++k) {
      const int c = piece.column + shape[static_cast<size_t>(2 * k)] - '0';
      const int r = piece.row + shape[static_cast<size_t>(2 * k + 1)] - '0';
      ASSERT_EQ(Board[c][r], PieceColours[piece.type]) << "type " << piece.type << " at " << c << "," << r;
    }
  }

  bool inGame_ = false;
  int16_t lastScore_ = 0;
  int games_ = 0;
};

TEST(KeyStreamSoak, RandomKeysNeverBreakTheGame) {
  const long total = KeysToFeed();
  std::mt19937 random(SoakSeed);
  ScratchDirectory directory;
  Invariants invariants;
  long fed = 0;
  int runs = 0;
  while (fed < total) {
    headless::Options options;
    options.seed = static_cast<uint32_t>(random());
    headless::Reset(options);
    ResetGameState();
    VirtualTime at{};
    const long keys = std::min(KeysPerRun, total - fed);
    for (long i = 0; i < keys; ++i) {
      // Bursts of keys, and pauses long enough for pieces to fall and land.
      const int gap = std::uniform_int_distribution<int>(0, 9)(random) < 7
                          ? std::uniform_int_distribution<int>(0, 120)(random)
                          : std::uniform_int_distribution<int>(200, 1500)(random);
      at += std::chrono::milliseconds(gap);
      ScheduleRandomKey(random, at);
    }
    headless::SetWaitObserver([&] {
      invariants.Check();
      if (testing::Test::HasFatalFailure()) throw std::runtime_error("invariant broken");
    });
    const int exitCode = headless::Run([] { MainLoop(); });
    headless::SetWaitObserver(nullptr);
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << "run " << runs;
    EXPECT_EQ(exitCode, 0) << "run " << runs;
    fed += keys;
    ++runs;
  }
  EXPECT_GT(invariants.Games(), runs);
  std::printf("%ld keys, %d runs, %d games\n", fed, runs, invariants.Games());
}

}  // namespace
