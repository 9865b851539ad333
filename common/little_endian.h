// Integers in the binary form's byte order, lowest byte first, whatever the
// machine's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Stores value's bytes at out; returns the end.
template <typename T, typename Byte>
Byte* StoreLittleEndian(Byte* out, T value) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) *out++ = static_cast<Byte>((bits >> (8 * i)) & 0xFF);
  return out;
}

// The T whose bytes are at in.
template <typename T>
T LoadLittleEndian(const uint8_t* in) {
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<T>(bits);
}
