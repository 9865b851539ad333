// A HostStream over bytes held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/stream.h"

class MemoryStream : public HostStream {
 public:
  MemoryStream() = default;
  // The position starts at 0 even with bytes given, so a first Write overwrites them instead of
  // appending.
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryStream(const std::string& text) : bytes_(text.begin(), text.end()) {}
  virtual ~MemoryStream() = default;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int ReadLine(char* buffer, int32_t capacity) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() const override;
  int AtEnd() const override;
  int ReadInt16(int16_t* value) override;
  int ReadInt32(int32_t* value) override;
  int WriteInt16(int16_t value) override;
  int WriteInt32(int32_t value) override;

  // A reference to the live storage: a later Write may reallocate it, so pointers into it must not
  // be kept across writes. text() returns a copy.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<uint8_t> bytes_;
  // The next byte to read or write; may exceed bytes_.size() after a Seek.
  uint64_t position_ = 0;
};
