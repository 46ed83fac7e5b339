// SPDX-License-Identifier: MIT
// The timer-tick clock and the key buffer, as the game's waits poll them.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "tests/support/game_fixture.h"

namespace {

// The TickClock tests pass nanoseconds since midnight straight to the conversion functions,
// without any waiting. The Polling tests schedule keys in headless time, poll for them as the game
// does, and compare the time reached with the time scheduled. Keys must be scheduled before the
// polling starts, because their arrival is what ends those loops.
constexpr int64_t Second = 1'000'000'000;
// About 0.0549254 s, or some 18.2 ticks a second.
constexpr double TickSeconds = 65536.0 / 1193182.0;

bool Same(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
         a.hundredths == b.hundredths;
}

TEST(TickClock, ReadingChangesOnlyAtTicks) {
  // Walk through a stretch of the day a tenth of a millisecond at a time.
  const int64_t start = 12 * 3600 * Second;
  int64_t nextTick = NextTickStart(start);
  TimeOfDay current = TimeOfDayAt(start);
  int changes = 0;
  for (int64_t t = start; t < start + 2 * Second; t += 100'000) {
    const TimeOfDay reading = TimeOfDayAt(t);
    if (t < nextTick) {
      ASSERT_TRUE(Same(reading, current)) << t;
      continue;
    }
    // A tick lasts about 5.5 hundredths, so even after truncation two neighbouring readings in
    // this stretch differ.
    ASSERT_FALSE(Same(reading, current)) << t;  // every tick changes the hundredths
    current = reading;
    nextTick = NextTickStart(t);
    ++changes;
  }
  // 2 / 0.0549254 is about 36.4, so 36 or 37 changes pass, depending on where the first tick
  // falls.
  EXPECT_NEAR(changes, 2.0 / TickSeconds, 1.0);
}

TEST(TickClock, ReadingIsTheTickStartTruncatedToHundredths) {
  struct Case {
    int64_t at;
    TimeOfDay reading;
  };
  // Truncation shows in the fourth case: 18 ticks are 0.98866 s, read as 98 hundredths where
  // rounding would give 99.
  const std::vector<Case> cases = {
      {0, {0, 0, 0, 0}},
      {54'925'401, {0, 0, 0, 0}},        // the last moment of the first tick
      {54'925'402, {0, 0, 0, 5}},        // the second tick starts at 0.0549254 s
      {Second, {0, 0, 0, 98}},           // tick 18 started at 0.9887 s
      {86'400 * Second - 1, {23, 59, 59, 96}},
  };
  for (const Case& c : cases) {
    const TimeOfDay r = TimeOfDayAt(c.at);
    EXPECT_TRUE(Same(r, c.reading)) << c.at << ": " << r.hours << ":" << r.minutes << ":"
                                    << r.seconds << "." << r.hundredths;
  }
}

class Polling : public GameTest {};

TEST_F(Polling, EighteenChangesOfTheHundredthsTakeAboutOneSecond) {
  const auto start = headless::Now();
  for (int change = 0; change < 18; ++change) {
    const int16_t noted = ReadTimeOfDay().hundredths;
    while (ReadTimeOfDay().hundredths == noted) {
    }
  }
  const double seconds = std::chrono::duration<double>(headless::Now() - start).count();
  // The first change may come at any point within a tick, so 18 changes take more than 17 ticks
  // and at most 18, about 0.934 to 0.989 s.
  EXPECT_GT(seconds, 17 * TickSeconds);
  EXPECT_LE(seconds, 18 * TickSeconds + 1e-9);
}

TEST_F(Polling, AKeyIsSeenTheMomentItArrives) {
  // 2500 ms lies between two ticks, so a wait that woke only at ticks would end later, at about
  // 2526.6 ms.
  headless::KeyAt(2500ms, 'q');
  while (!KeyWaiting()) {
  }
  EXPECT_EQ(headless::Now(), 2500ms);
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(Polling, ReadingWithNoKeyWaitingWaitsForOne) {
  headless::KeyAt(1s, 'a');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(headless::Now(), 1s);
}

TEST_F(Polling, KeysWaitInOrderAndAnExtendedKeyComesInTwoHalves) {
  headless::TypeAt(0ms, "ab");
  headless::ExtendedKeyAt(0ms, ScanCode::Left);
  headless::KeyAt(0ms, Key::Enter);
  std::vector<uint8_t> read;
  // Four keys give five codes, since the extended key is read as 0 and then its scan code.
  while (read.size() < 5) {
    ASSERT_TRUE(KeyWaiting());
    read.push_back(ReadKey());
  }
  EXPECT_EQ(read, (std::vector<uint8_t>{'a', 'b', 0, ScanCode::Left, Key::Enter}));
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(Polling, AfterACloseRequestEveryKeyReadGivesEsc) {
  headless::KeyAt(0ms, 'a');
  headless::CloseAt(1s);
  // A bound well past the expected end, so that a missing Esc does not leave the loop polling on.
  headless::StopAt(10s);
  EXPECT_EQ(ReadKey(), 'a');
  for (int i = 0; i < 3; ++i) {
    while (!KeyWaiting()) {
    }
    EXPECT_EQ(ReadKey(), Key::Esc);
  }
  // Time has not moved on since the request, so the repeated Esc reads cost no waiting.
  EXPECT_EQ(headless::Now(), 1s);
}

TEST_F(Polling, WaitingShowsTheDrawingWithinOneFrame) {
  StartHeadlessGraphics();
  headless::KeyAt(1s, 'a');
  const int64_t before = headless::PresentedFrames();
  ClearScreen();
  while (!KeyWaiting()) {
  }
  // Exactly one frame over the whole second: the cleared screen is shown once, and later polls do
  // not present the unchanged picture again.
  EXPECT_EQ(headless::PresentedFrames(), before + 1);
}

}  // namespace
