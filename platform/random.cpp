// SPDX-License-Identifier: MIT
// One generator for the whole run. The distribution draws without modulo bias.

#include <random>

#include "platform/backend.h"
#include "platform/random.h"

namespace {
std::mt19937 Generator;
}

void SeedRandom() { Generator.seed(platform::backend::RandomSeed()); }

int RandomInteger(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Generator); }
