// The runtime's subscript check: an array index outside the bounds the
// array was dimensioned with ends the program with error 9.
#pragma once

#include <array>
#include <cstddef>

namespace zq::platform {

// Error 9 unless low <= index <= high; `what` names the array in the message.
void CheckSubscript(long long index, long long low, long long high, const char* what);

template <typename T, std::size_t N>
T& CheckedAt(std::array<T, N>& cells, long long index, const char* what) {
  CheckSubscript(index, 0, static_cast<long long>(N) - 1, what);
  return cells[static_cast<std::size_t>(index)];
}

}  // namespace zq::platform
