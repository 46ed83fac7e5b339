// SPDX-License-Identifier: MIT
#pragma once
// The rounding by which the stroked text is scaled, shared with the font generator,
// which places the glyphs at build time so that they fall on the rows the renderer
// draws them on.

#include <cstdint>

// v * m / d rounded half up; floors, so negative v round the same way.
constexpr int ScaleRound(int v, int m, int d) {
  const int64_t numerator = 2 * int64_t{v} * m + d;
  const int64_t denominator = 2 * int64_t{d};
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return static_cast<int>(quotient);
}
