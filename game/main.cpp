// SPDX-License-Identifier: MIT
#include "game/main_loop.h"

int main() { MainLoop(); }
