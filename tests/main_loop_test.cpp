// SPDX-License-Identifier: MIT
// The main loop through whole runs on the headless backend: gravity, the keys of a
// game, and how a game ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/main_loop.h"
#include "game/piece_placement.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"
#include "tests/support/surface_region.h"

// Pieces print as their four fields in failure messages.
void PrintTo(const PieceState& piece, std::ostream* out) {
  *out << "(" << piece.type << ", " << piece.orientation << ", " << piece.column << ", " << piece.row << ")";
}

namespace {

using headless::VirtualTime;

// What the screen shows while the program waits.
struct Moment {
  VirtualTime at;
  PieceState active;
  int16_t score;
  int32_t gravityDelay;
  int16_t gravityReference;
  int16_t wellCell;  // Board[5][15], the entry cell
};

class MainLoopRun : public GameTest {
 protected:
  // Runs the program to `stop`, from a run whose first piece has this type.
  std::vector<Moment> RunTo(VirtualTime stop) {
    headless::SetWaitObserver([this] {
      if (ActivePiece.type == 0) return;  // no game yet
      moments_.push_back({headless::Now(), ActivePiece, Score, GravityDelay, GravityReference, Board[5][15]});
    });
    headless::StopAt(stop);
    EXPECT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
    return moments_;
  }

  // Starts a run whose first piece is of this type (and orientation, when given).
  void StartWithFirstPiece(int16_t type, std::optional<int16_t> orientation = {}) {
    for (uint32_t seed = 1; seed < 500; ++seed) {
      headless::Options options;
      options.seed = seed;
      headless::Reset(options);
      ResetGameState();
      gameStart_ = ScriptToFirstGame();
      headless::StopAt(gameStart_);
      headless::Run([] { MainLoop(); });
      if (ActivePiece.type == type && (!orientation || ActivePiece.orientation == *orientation)) {
        headless::Reset(options);
        ResetGameState();
        ScriptToFirstGame();
        return;
      }
    }
    FAIL() << "no seed gives that first piece";
  }

  // The first moment at which the active piece differs from `before`.
  static std::optional<Moment> FirstChange(const std::vector<Moment>& moments, VirtualTime after) {
    std::optional<PieceState> previous;
    for (const Moment& m : moments) {
      if (m.at < after) continue;
      if (previous && (m.active.row != previous->row || m.active.column != previous->column ||
                       m.active.orientation != previous->orientation || m.active.type != previous->type)) {
        return m;
      }
      previous = m.active;
    }
    return std::nullopt;
  }

  VirtualTime gameStart_{};
  std::vector<Moment> moments_;
};

// The virtual moment of the first clock reading after `from` whose hundredths are
// more than `delay` past `reference`.
VirtualTime ExpectedTick(VirtualTime from, int16_t reference, int32_t delay) {
  const int64_t startOfDay = headless::Options{}.startOfDay.count();
  int64_t t = from.count() + startOfDay;
  for (;;) {
    t = NextTickStart(t);
    const int h = TimeOfDayAt(t).hundredths;
    const int elapsed = h >= reference ? h - reference : h + 100 - reference;
    if (elapsed > delay) return VirtualTime(t - startOfDay);
  }
}

TEST_F(MainLoopRun, GravityDropsAtTheFirstReadingPastTheDelay) {
  struct Case {
    std::string keys;
    int32_t delay;
  };
  for (const Case& c : {Case{"", 60}, Case{"+++++++", 25}, Case{"-------", 95}}) {
    headless::Reset();
    ResetGameState();
    moments_.clear();
    const VirtualTime start = ScriptToFirstGame();
    headless::TypeAt(start, c.keys);
    const auto moments = RunTo(start + 5s);
    const Moment& first = moments.front();
    EXPECT_EQ(first.active.row, 15);
    EXPECT_EQ(moments.back().gravityDelay, c.delay);
    // Three drops in a row, each timed from the reading that ended the one before.
    VirtualTime from = first.at;
    int16_t reference = first.gravityReference;
    for (int drop = 1; drop <= 3; ++drop) {
      const auto change = FirstChange(moments, from);
      ASSERT_TRUE(change) << c.delay;
      EXPECT_EQ(change->at, ExpectedTick(from, reference, c.delay)) << "delay " << c.delay << " drop " << drop;
      EXPECT_EQ(change->active.row, 15 - drop);
      from = change->at;
      reference = change->gravityReference;
    }
  }
}

// The reading that ends each interval, in a run that began at `startOfDay`: every
// tick from `from` on, the ticks counted from midnight each day, until one whose
// hundredths are more than `delay` past `reference`. Returns its moment and hundredths.
std::pair<VirtualTime, int16_t> ExpectedDrop(VirtualTime startOfDay, VirtualTime from, int16_t reference,
                                             int32_t delay) {
  constexpr int64_t Day = 86'400'000'000'000;
  const int64_t begin = startOfDay.count() + from.count();
  int64_t midnight = begin - begin % Day;
  int64_t tick = begin;
  for (;;) {
    tick = std::min(midnight + NextTickStart(tick - midnight), midnight + Day);
    if (tick == midnight + Day) midnight += Day;
    const int16_t h = TimeOfDayAt(tick - midnight).hundredths;
    if ((h - reference + 100) % 100 > delay) return {VirtualTime(tick - startOfDay.count()), h};
  }
}

// Every interval for several seconds, at each speed, ends at the tick whose reading
// first lies past the delay, though the program sleeps through the ticks before it:
// also where the time of day passes a full minute, and midnight.
TEST_F(MainLoopRun, EveryIntervalEndsAtTheTickOfItsReading) {
  struct Speed {
    std::string keys;
    int32_t delay;
  };
  struct Start {
    const char* label;
    VirtualTime startOfDay;
  };
  const Start starts[] = {{"noon", 12h + 500ms}, {"a minute", 12h + 58s + 300ms}, {"midnight", 23h + 59min + 58s + 300ms}};
  for (const Start& when : starts) {
    for (const Speed& speed : {Speed{"", 60}, Speed{"+++++++", 25}, Speed{"-------", 95}}) {
      SCOPED_TRACE(std::string(when.label) + ", delay " + std::to_string(speed.delay));
      headless::Reset({.startOfDay = when.startOfDay});
      ResetGameState();
      moments_.clear();
      const VirtualTime start = ScriptToFirstGame();
      headless::TypeAt(start, speed.keys);
      const auto moments = RunTo(start + 6s);
      ASSERT_FALSE(moments.empty());
      EXPECT_EQ(moments.back().gravityDelay, speed.delay);
      // Each new reference is the reading that ended an interval: a drop, or a
      // landing and the next piece.
      std::vector<std::pair<VirtualTime, int16_t>> ends;
      for (size_t i = 1; i < moments.size(); ++i) {
        if (moments[i].gravityReference != moments[i - 1].gravityReference) {
          ends.emplace_back(moments[i].at, moments[i].gravityReference);
        }
      }
      ASSERT_GE(ends.size(), 5u);
      std::pair<VirtualTime, int16_t> previous{moments.front().at, moments.front().gravityReference};
      for (const auto& end : ends) {
        EXPECT_EQ(end, ExpectedDrop(when.startOfDay, previous.first, previous.second, speed.delay));
        previous = end;
      }
    }
  }
}

// The program sleeps through most of a long interval; a key in the middle of it is
// carried out the moment it arrives.
TEST_F(MainLoopRun, AKeyDuringALongWaitIsSeenAtOnce) {
  const VirtualTime start = ScriptToFirstGame();
  headless::TypeAt(start, "-------");  // the longest interval
  const VirtualTime press = start + 437ms;
  headless::ExtendedKeyAt(press, ScanCode::Left);
  const auto moments = RunTo(start + 1s);
  const auto moved = std::find_if(moments.begin(), moments.end(), [&](const Moment& m) {
    return m.active.column != moments.front().active.column;
  });
  ASSERT_NE(moved, moments.end());
  EXPECT_EQ(moved->at, press);
  EXPECT_EQ(moved->active.column, moments.front().active.column - 1);
}

// Keys waiting when an interval runs out are read right after the gravity step, at the
// same moment: none is left in the buffer while the program sleeps.
TEST_F(MainLoopRun, KeysWaitingAtATickAreCarriedOutRightAfterTheStep) {
  StartWithFirstPiece(1, 1);
  const VirtualTime tick = FirstChange(RunTo(gameStart_ + 2s), 0ms)->at;  // row 15 to 14
  struct Case {
    const char* label;
    VirtualTime press;  // from the first tick
    std::string typed;  // before the arrows
    int lefts;
    int16_t column;  // of the piece after the step and the keys
    std::optional<VirtualTime> later;  // one more key, 'l', that changes nothing
  };
  const Case cases[] = {
      {"faster and left just before the tick", -1ms, "+", 1, 4, {}},
      {"two lefts at the tick", 0ms, "", 2, 3, {}},
      {"faster and left, and a repaint much later", -1ms, "+", 1, 4, 1340ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartWithFirstPiece(1, 1);
    moments_.clear();
    headless::TypeAt(tick + c.press, c.typed);
    for (int i = 0; i < c.lefts; ++i) headless::ExtendedKeyAt(tick + c.press, ScanCode::Left);
    if (c.later) headless::KeyAt(tick + *c.later, 'l');
    std::optional<VirtualTime> stepped;
    std::optional<VirtualTime> moved;
    size_t waitingAfterMove = 0;
    headless::SetWaitObserver([&] {
      if (ActivePiece.type == 0) return;
      if (!stepped && ActivePiece.row == 14) stepped = headless::Now();
      if (!moved && ActivePiece.column == c.column) {
        moved = headless::Now();
        waitingAfterMove = headless::KeysWaiting();
      }
    });
    headless::StopAt(tick + 300ms);
    ASSERT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
    EXPECT_EQ(ActivePiece, (PieceState{1, 1, c.column, 14}));
    EXPECT_EQ(headless::KeysWaiting(), 0u);
    ASSERT_TRUE(stepped && moved);
    EXPECT_EQ(*moved, *stepped);
    EXPECT_EQ(waitingAfterMove, 0u);
  }
}

// Over many random streams of keys (typed ahead, in bursts at the very moment a tick
// falls due, speed keys pushed past both limits), the program never sleeps during a
// game while a key it is about to read is waiting.
TEST(KeysTypedAhead, NoWaitDuringAGameLeavesAKeyInTheBuffer) {
  constexpr int Runs = 150;
  constexpr int KeysPerRun = 120;
  const int64_t startOfDay = headless::Options{}.startOfDay.count();
  std::mt19937 random(20261223);
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    headless::Options options;
    options.seed = static_cast<uint32_t>(random());
    headless::Reset(options);
    ResetGameState();
    VirtualTime at = ScriptToFirstGame();
    for (int i = 0; i < KeysPerRun;) {
      // A tick boundary a little ahead, and a burst at it, just before or just after it.
      at += std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random));
      const int64_t tick = NextTickStart(startOfDay + at.count()) - startOfDay;
      static constexpr int OffsetsMicroseconds[] = {-1000, -1, 0, 0, 1, 1000};
      const VirtualTime burst(tick + 1000 * OffsetsMicroseconds[random() % 6] / 1000);
      for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n, ++i) {
        switch (random() % 6) {
          case 0: headless::KeyAt(burst, "+=.>"[random() % 4]); break;
          case 1: headless::KeyAt(burst, "-_,<"[random() % 4]); break;
          case 2: headless::KeyAt(burst, random() % 8 == 0 ? ' ' : 'l'); break;
          default:
            headless::ExtendedKeyAt(burst, std::array{ScanCode::Left, ScanCode::Right, ScanCode::Up,
                                                      ScanCode::Down}[random() % 4]);
        }
      }
      at = VirtualTime(std::max(at.count(), burst.count()));
    }
    int waitsInGames = 0;
    headless::SetWaitObserver([&] {
      if (ActivePiece.type == 0 || PixelAt(0, 15) != Black) return;  // no game yet, or results
      ++waitsInGames;
      if (headless::KeysWaiting() != 0) {
        ADD_FAILURE() << headless::KeysWaiting() << " keys waiting at " << headless::Now().count() << " ns";
        throw std::runtime_error("a wait with keys in the buffer");
      }
    });
    headless::StopAt(at + 2s);
    const int ended = headless::Run([] { MainLoop(); });
    headless::SetWaitObserver(nullptr);
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_EQ(ended, headless::Stopped);
    EXPECT_GT(waitsInGames, KeysPerRun / 4);
  }
}

// The wall clock steps back an hour (summer time ends), forward an hour or a day during
// a game: the elapsed time shown and the gravity's pace are those of the time that
// passed, and the result is stamped with the wall clock's date and time.
TEST_F(MainLoopRun, AWallClockStepChangesNeitherTheClockShownNorTheGravity) {
  struct Case {
    const char* label;
    std::chrono::nanoseconds step;
    int16_t day;
    int16_t hour;
  };
  const Case cases[] = {{"none", 0h, 22, 12}, {"back an hour", -1h, 22, 11}, {"an hour on", 1h, 22, 13}, {"a day on", 24h, 23, 12}};
  std::vector<uint8_t> clockShown;
  std::vector<int16_t> references;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory directory;  // a fresh table for each
    headless::Reset();
    ResetGameState();
    const VirtualTime start = ScriptToFirstGame();
    headless::KeyAt(start + 1s, ' ');
    headless::StepWallClockAt(start + 5s, c.step);
    headless::KeyAt(start + 10s, 'x');
    std::vector<uint8_t> clock;
    std::vector<int16_t> seen;
    headless::SetWaitObserver([&] {
      if (ActivePiece.type == 0 || headless::Now() >= start + 10s) return;
      clock = Region(460, 358, 639, 388);
      seen.push_back(GravityReference);
    });
    headless::StopAt(start + 10500ms);
    ASSERT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
    if (clockShown.empty()) {
      clockShown = clock;
      references = seen;
    } else {
      EXPECT_EQ(clock, clockShown);
      EXPECT_EQ(seen, references);
    }
    EXPECT_EQ(std::string(ResultTable[1].name.Text()), "ann");
    EXPECT_EQ(ResultTable[1].day, c.day);
    EXPECT_EQ(ResultTable[1].hour, c.hour);
  }
  // Ten seconds into the game, at its last gravity step.
  EXPECT_EQ(clockShown, BoldTextAlone("0:10", 500, 350, 1, 2, 460, 358, 639, 388));
}

TEST_F(MainLoopRun, AnIntervalLastsAboutTheDelayPlusAHundredth) {
  const VirtualTime start = ScriptToFirstGame();
  const auto moments = RunTo(start + 6s);  // the first piece is still falling then
  std::vector<VirtualTime> drops;
  for (size_t i = 1; i < moments.size(); ++i) {
    if (moments[i].active.row == moments[i - 1].active.row - 1) drops.push_back(moments[i].at);
  }
  ASSERT_GE(drops.size(), 5u);
  for (size_t i = 1; i < drops.size(); ++i) {
    const double seconds = std::chrono::duration<double>(drops[i] - drops[i - 1]).count();
    EXPECT_NEAR(seconds, 0.61, 0.06);
  }
}

TEST_F(MainLoopRun, MovesAndTurnsDoNotPostponeTheNextDrop) {
  const auto undisturbed = RunTo(ScriptToFirstGame() + 3s);
  const auto firstDrop = FirstChange(undisturbed, 0ms)->at;

  headless::Reset();
  ResetGameState();
  moments_.clear();
  const VirtualTime start = ScriptToFirstGame();
  headless::ExtendedKeyAt(start + 300ms, ScanCode::Left);
  headless::ExtendedKeyAt(start + 400ms, ScanCode::Left);
  headless::ExtendedKeyAt(start + 500ms, ScanCode::Up);
  const auto moved = RunTo(start + 3s);
  EXPECT_NE(moved.back().active.orientation, undisturbed.back().active.orientation);
  const auto firstMove = FirstChange(moved, 0ms);
  ASSERT_TRUE(firstMove);
  EXPECT_EQ(firstMove->active.column, 4);
  EXPECT_EQ(firstMove->active.row, 15);
  std::optional<VirtualTime> drop;
  for (const Moment& m : moved) {
    if (!drop && m.active.row == 14) drop = m.at;
  }
  EXPECT_EQ(drop, firstDrop);
}

TEST_F(MainLoopRun, ABlockedTurnLeavesTheBarUpright) {
  StartWithFirstPiece(1, 1);
  for (int i = 0; i < 5; ++i) headless::ExtendedKeyAt(gameStart_ + 100ms, ScanCode::Right);
  headless::ExtendedKeyAt(gameStart_ + 200ms, ScanCode::Up);
  const auto moments = RunTo(gameStart_ + 300ms);
  const PieceState piece = moments.back().active;
  EXPECT_EQ(piece.column, 9);  // the fifth move met the wall
  EXPECT_EQ(piece.orientation, 1);
  EXPECT_EQ(piece.row, 15);
}

TEST_F(MainLoopRun, AHardDropScoresARowForEachRowFallen) {
  StartWithFirstPiece(1, 1);
  headless::KeyAt(gameStart_ + 100ms, ' ');
  RunTo(gameStart_ + 200ms);
  EXPECT_EQ(Score, 13);  // the upright bar falls from row 15 to row 2
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(Board[5][r], LightGreen);
  EXPECT_EQ(ActivePiece.row, 15);  // the next piece is in
  EXPECT_EQ(Board[5][5], 0);
}

TEST_F(MainLoopRun, TheDownArrowMovesDownWithoutLandingOrScoring) {
  StartWithFirstPiece(4);
  for (int i = 0; i < 20; ++i) headless::ExtendedKeyAt(gameStart_ + 100ms, ScanCode::Down);
  const auto moments = RunTo(gameStart_ + 400ms);
  EXPECT_EQ(ActivePiece.type, 4);
  EXPECT_EQ(ActivePiece.row, 1);  // resting on the floor, still falling
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(moments.back().gravityReference, moments.front().gravityReference);
}

TEST_F(MainLoopRun, SpeedKeysClampAtBothEnds) {
  const VirtualTime start = ScriptToFirstGame();
  headless::TypeAt(start + 100ms, "++++++++++");
  headless::TypeAt(start + 200ms, ".>=");
  RunTo(start + 300ms);
  EXPECT_EQ(GravityDelay, 25);
  EXPECT_EQ(PixelAt(80, 200 + 15 * 15 + 10), White);  // all fifteen lit

  headless::Reset();
  ResetGameState();
  moments_.clear();
  const VirtualTime again = ScriptToFirstGame();
  headless::TypeAt(again + 100ms, "--------------_,<");
  RunTo(again + 300ms);
  EXPECT_EQ(GravityDelay, 95);
  EXPECT_EQ(PixelAt(80, 200 + 15 + 10), LightMagenta);
  EXPECT_EQ(PixelAt(80, 200 + 30 + 10), Black);
}

TEST_F(MainLoopRun, LettersAndOtherExtendedKeysAreIgnored) {
  const auto undisturbed = RunTo(ScriptToFirstGame() + 2s);
  headless::Reset();
  ResetGameState();
  moments_.clear();
  const VirtualTime start = ScriptToFirstGame();
  headless::TypeAt(start + 100ms, "HKMPhkmp5");
  for (const uint8_t scan : {ScanCode::F1, ScanCode::Home, ScanCode::Delete, ScanCode::F12}) {
    headless::ExtendedKeyAt(start + 200ms, scan);
  }
  const auto disturbed = RunTo(start + 2s);
  EXPECT_EQ(FirstChange(disturbed, 0ms)->at, FirstChange(undisturbed, 0ms)->at);
  EXPECT_EQ(disturbed.back().active.column, undisturbed.back().active.column);
  EXPECT_EQ(disturbed.back().active.orientation, undisturbed.back().active.orientation);
}

TEST_F(MainLoopRun, RepaintKeepsEverythingAsItWas) {
  const VirtualTime start = ScriptToFirstGame();
  headless::KeyAt(start + 100ms, ' ');
  const Moment plain = RunTo(start + 900ms).back();
  const std::vector<uint8_t> picture(SurfacePixels().begin(), SurfacePixels().end());
  const BoardGrid board = Board;

  headless::Reset();
  ResetGameState();
  moments_.clear();
  ScriptToFirstGame();
  headless::KeyAt(start + 100ms, ' ');
  headless::KeyAt(start + 200ms, 'L');
  headless::KeyAt(start + 700ms, 'l');
  const Moment repainted = RunTo(start + 900ms).back();
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), SurfacePixels().begin()));
  for (int c = BoardFirstColumn; c <= BoardLastColumn; ++c) {
    for (int r = BoardFirstRow; r <= BoardLastRow; ++r) ASSERT_EQ(Board[c][r], board[c][r]);
  }
  EXPECT_EQ(repainted.active.row, plain.active.row);
  EXPECT_EQ(repainted.score, plain.score);
  EXPECT_EQ(repainted.gravityReference, plain.gravityReference);
}

TEST_F(MainLoopRun, EscAndXEndTheGameAndANewOneBegins) {
  for (const uint8_t key : {Key::Esc, uint8_t{'x'}, uint8_t{'X'}}) {
    headless::Reset();
    ResetGameState();
    moments_.clear();
    const VirtualTime start = ScriptToFirstGame();
    headless::ExtendedKeyAt(start + 100ms, ScanCode::Left);
    headless::ExtendedKeyAt(start + 150ms, ScanCode::Left);
    headless::KeyAt(start + 200ms, key);
    headless::KeyAt(start + 300ms, ' ');  // goes on from the result screen
    RunTo(start + 1500ms);
    EXPECT_EQ(ActivePiece.column, 5) << int{key};  // the next game's first piece
    EXPECT_EQ(ActivePiece.row, 15);
    for (int c = 1; c <= 3; ++c) {
      for (int r = 12; r <= 17; ++r) EXPECT_EQ(Board[c][r], 0) << int{key};
    }
  }
}

TEST_F(MainLoopRun, AGameEndsWhenTheEntryIsBlocked) {
  const VirtualTime start = ScriptToFirstGame();
  for (int i = 0; i < 40; ++i) headless::KeyAt(start + 100ms * (i + 1), ' ');
  // The first wait after the game: the result screen's pause.
  std::optional<PieceState> blocked;
  std::optional<PieceState> preview;
  bool previewShown = false;
  bool blockedFits = true;
  PieceState next{};
  headless::SetWaitObserver([&] {
    if (blocked || ActivePiece.type == 0 || PixelAt(0, 15) == Black) return;
    blocked = NewPiece;
    CandidatePiece = NewPiece;
    CandidateFits();
    blockedFits = PieceFits;
    next = {NextType, NextOrientation, 0, 0};
    preview = PreviewPiece;
    const ShapeText& shape = PieceShapes[PreviewPiece.type][PreviewPiece.orientation];
    previewShown = true;
    for (size_t k = 0; k < 4; ++k) {
      const int c = PreviewPiece.column + shape[2 * k] - '0';
      const int r = PreviewPiece.row + shape[2 * k + 1] - '0';
      previewShown = previewShown && Board[c][r] == PieceColours[PreviewPiece.type];
    }
  });
  headless::StopAt(start + 4100ms);
  EXPECT_EQ(headless::Run([] { MainLoop(); }), headless::Stopped);
  ASSERT_TRUE(blocked) << "pieces stacked up without ending the game";
  EXPECT_FALSE(blockedFits);  // the piece that had no room
  // The successor was chosen and shown before the entry was found blocked.
  EXPECT_EQ(preview->type, next.type);
  EXPECT_EQ(preview->orientation, next.orientation);
  EXPECT_TRUE(previewShown);
}

}  // namespace
