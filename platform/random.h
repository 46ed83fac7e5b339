// SPDX-License-Identifier: MIT
#pragma once
// Pseudo-random numbers from one generator, seeded once.

// Seeds the generator with the seed the backend gives: taken from the time of day on
// every real machine, chosen by the test in the headless one.
void SeedRandom();
// A uniformly distributed integer in 0..n-1, for n >= 1.
int RandomInteger(int n);
