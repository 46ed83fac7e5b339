// SPDX-License-Identifier: MIT
#pragma once
// The keyboard as the game reads it: one byte at a time. A key without a character
// (an arrow, a function key) gives 0 and then its scan code at the next read.

#include <cstdint>

namespace Key {
constexpr uint8_t Backspace = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Enter = 13;
constexpr uint8_t Esc = 27;
constexpr uint8_t Space = 32;
constexpr uint8_t Extended = 0;  // first half of a key without a character
}  // namespace Key

// Scan codes, the second half of a key without a character.
namespace ScanCode {
constexpr uint8_t F1 = 59;
constexpr uint8_t F10 = 68;
constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PageUp = 73;
constexpr uint8_t Left = 75;
constexpr uint8_t Right = 77;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PageDown = 81;
constexpr uint8_t Insert = 82;
constexpr uint8_t Delete = 83;
constexpr uint8_t F11 = 133;
constexpr uint8_t F12 = 134;
}  // namespace ScanCode

// True when a key is waiting to be read. A program that asks again and again, with
// nothing new in between, sleeps in here until a key comes (or the next clock tick that
// can matter to it), showing what it drew first.
bool KeyWaiting();
// The next waiting key; sleeps until one comes when none is waiting.
uint8_t ReadKey();
