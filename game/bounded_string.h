// SPDX-License-Identifier: MIT
#pragma once
// A length-prefixed string of fixed capacity. Storing a longer text keeps its first
// characters up to the capacity. The bytes after the length are kept as they are,
// so a shorter name stored over a longer one leaves the longer one's tail behind.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

template <size_t Capacity>
struct BoundedString {
  static_assert(Capacity <= 255, "the length is one byte");

  uint8_t length = 0;
  std::array<char, Capacity> characters{};

  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.begin(), length, characters.begin());
  }
  void Append(char character) {
    if (length < Capacity) characters[length++] = character;
  }
  void DropLast() {
    if (length > 0) --length;
  }
  void Clear() { length = 0; }
  bool Empty() const { return length == 0; }
  std::string_view Text() const { return {characters.data(), std::min<size_t>(length, Capacity)}; }
};

// Same length and the same character codes; upper and lower case differ.
template <size_t A, size_t B>
bool SameText(const BoundedString<A>& a, const BoundedString<B>& b) {
  return a.Text() == b.Text();
}
