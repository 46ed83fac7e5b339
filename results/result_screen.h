// SPDX-License-Identifier: MIT
#pragma once
// Before every game: the table of results on its blue band, the first time with the
// name entry, the player's rows highlighted, a pause of about a second and, from the
// second time on, a key to go on; then the coming game is prepared. Esc, or an empty
// name, ends the program here.
void ShowResults();
void FirstResultScreen();
void ResultScreen();
