// Little-endian integers on any HostStream, through its byte reads and
// writes. A short read stores and returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/stream.h"

template <typename T>
int ReadLittleEndian(HostStream& stream, T* value) {
  uint8_t raw[sizeof(T)];
  if (stream.Read(raw, sizeof(T)) != static_cast<int32_t>(sizeof(T))) {
    *value = 0;
    return 0;
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(raw[i]) << (8 * i);
  *value = static_cast<T>(bits);
  return 1;
}

template <typename T>
int WriteLittleEndian(HostStream& stream, T value) {
  uint8_t raw[sizeof(T)];
  const auto bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) raw[i] = static_cast<uint8_t>(bits >> (8 * i));
  return stream.Write(raw, sizeof(T)) == static_cast<int32_t>(sizeof(T)) ? 1 : 0;
}
