// Little-endian integers on any HostStream, through its byte reads and
// writes. A short read stores and returns 0.
#pragma once

#include <cstdint>

#include "common/little_endian.h"
#include "host/stream.h"

template <typename T>
int ReadLittleEndian(HostStream& stream, T* value) {
  uint8_t raw[sizeof(T)];
  if (stream.Read(raw, sizeof(T)) != static_cast<int32_t>(sizeof(T))) {
    *value = 0;
    return 0;
  }
  *value = LoadLittleEndian<T>(raw);
  return 1;
}

template <typename T>
int WriteLittleEndian(HostStream& stream, T value) {
  uint8_t raw[sizeof(T)];
  StoreLittleEndian(raw, value);
  return stream.Write(raw, sizeof(T)) == static_cast<int32_t>(sizeof(T)) ? 1 : 0;
}
