// SPDX-License-Identifier: MIT
#pragma once
// Runs once when the program starts: seeds the random generator, starts the
// graphics, sets the geometry and the piece catalogue.
void InitGame();
