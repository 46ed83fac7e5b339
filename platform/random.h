// SPDX-License-Identifier: MIT
#pragma once
// Pseudo-random numbers from one generator, seeded once.

// Seeds the generator from the time of day.
void SeedRandomFromTimeOfDay();
// A uniformly distributed integer in 0..n-1, for n >= 1.
int RandomInteger(int n);
