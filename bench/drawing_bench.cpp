// SPDX-License-Identifier: MIT
// Drawing and whole games on the headless backend: the cost of a cell, of a full
// repaint of the board, of the result table's text, and games per second.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/main_loop.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "results/result_table.h"
#include "screen/cell_renderer.h"
#include "tests/support/game_reset.h"

namespace {

using namespace std::chrono_literals;

// A fresh headless run with the game's own start-up done: screen, fonts, geometry.
void StartGame() {
  headless::Reset();
  ResetGameState();
  InitGame();
}

constexpr int LinesPerTile = 64;  // four quarters of 16 lines

int VisibleCells() {
  const int preview = (PreviewLastColumn - PreviewFirstColumn + 1) * (PreviewRowsBelowTop + 1);
  return preview + (BoardWidth + 1) * (BoardHeight + 1);
}

void DrawCellBench(benchmark::State& state) {
  StartGame();
  int16_t colour = 1;
  for (auto _ : state) {
    DrawCell(5, 8, colour);
    colour = static_cast<int16_t>(colour % (ColourCount - 1) + 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = LinesPerTile;
}
BENCHMARK(DrawCellBench)->Name("DrawCell");

void RedrawAllCellsBench(benchmark::State& state) {
  StartGame();
  // A board half full, as in a game under way.
  for (int column = BoardFirstColumn; column <= BoardLastColumn; ++column) {
    for (int row = BoardFirstRow; row <= BoardLastRow / 2; ++row) {
      Board[column][row] = static_cast<int16_t>((column - BoardFirstColumn + row) % (ColourCount - 1) + 1);
    }
  }
  const int lines = VisibleCells() * LinesPerTile;
  for (auto _ : state) RedrawAllCells();
  state.SetItemsProcessed(state.iterations() * lines);  // items: lines
  state.counters["lines"] = lines;
}
BENCHMARK(RedrawAllCellsBench)->Name("RedrawAllCells");

// The result screen's nine rows: name, score, date and time of each, in the table's
// style and positions.
void ResultTableTextBench(benchmark::State& state) {
  StartGame();
  struct Row {
    const char* name;
    const char* score;
    const char* date;
    const char* time;
  };
  constexpr std::array<Row, StoredResults> Rows = {{
      {"MARGARET", "4210", "2026.12.22", "21.37"},
      {"ann", "3875", "2026.12.21", "09.05"},
      {"Tobias", "2990", "2026.11.30", "18.44"},
      {"kw", "1502", "2026.10.02", "12.00"},
      {"Player 5", "0", "2012.01.01", "12.00"},
      {"Player 6", "0", "2012.01.01", "12.00"},
      {"Player 7", "0", "2012.01.01", "12.00"},
      {"Player 8", "0", "2012.01.01", "12.00"},
      {"Player 9", "0", "2012.01.01", "12.00"},
  }};
  SetColour(Yellow);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(8, 19, 1, 2);
  for (auto _ : state) {
    for (int i = 1; i <= StoredResults; ++i) {
      const Row& row = Rows[static_cast<size_t>(i - 1)];
      const int y = 40 * i - 20;
      MoveTo(40, y);
      DrawText(row.name);
      MoveTo(270, y);
      DrawText(row.score);
      MoveTo(400, y);
      DrawText(row.date);
      MoveTo(540, y);
      DrawText(row.time);
    }
  }
  state.SetItemsProcessed(state.iterations() * StoredResults * 4);  // items: texts
}
BENCHMARK(ResultTableTextBench)->Name("ResultTableText");

// The result screen is the only one with a blue band from the left edge (or a
// yellow one, where the player's row is highlighted).
bool ResultScreenShown() {
  const uint8_t colour = PixelAt(0, 20);
  return colour == Blue || colour == Yellow;
}

// One whole run of the program: the title, the first result screen with a name, a
// game of hard drops until a piece has no room, and the result screen after it.
// Returns the number of pieces dropped, or -1 when the run went otherwise.
int PlayOneGame(uint32_t seed) {
  headless::Options options;
  options.seed = seed;
  headless::Reset(options);
  ResetGameState();
  headless::KeyAt(0ms, Key::Enter);
  headless::TypeAt(0ms, "ann\r");
  // Far enough that it is never reached; it keeps the run from ending when the
  // script runs dry during the result screen's pause.
  headless::StopAt(24h);
  int drops = 0;
  bool over = false;
  headless::VirtualTime spaceDue{-1};
  headless::SetWaitObserver([&] {
    if (ActivePiece.type == 0 || over) return;  // no game yet
    if (ResultScreenShown()) {
      over = true;
      headless::StopAt(headless::Now());
      return;
    }
    // A wait can end for a frame before the space arrives; it needs only one.
    if (headless::Now() <= spaceDue) return;
    ++drops;
    spaceDue = headless::Now() + 1ms;
    headless::KeyAt(spaceDue, Key::Space);
  });
  const int result = headless::Run([] { MainLoop(); });
  headless::SetWaitObserver({});
  return result == headless::Stopped && over ? drops : -1;
}

// The game keeps its result file in the current directory; the runs get a directory
// of their own.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    do {
      path_ = base / ("quadron-bench-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void HeadlessGameBench(benchmark::State& state) {
  static const ScratchDirectory scratch;  // until the program ends
  uint32_t seed = 1;
  int64_t drops = 0;
  for (auto _ : state) {
    const int played = PlayOneGame(seed);
    if (played < 0) {
      state.SkipWithError("the run did not end with a finished game");
      break;
    }
    drops += played;
    seed = seed % 16 + 1;
  }
  state.SetItemsProcessed(state.iterations());  // items: games
  state.counters["drops_per_game"] =
      benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kAvgIterations);
}
BENCHMARK(HeadlessGameBench)->Name("HeadlessGame")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
