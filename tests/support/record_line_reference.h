// The record line scanners that read a line where it lies (RecordScanner's
// ...Line scans), against the C library on the same line as a reader holds
// it; shared by the differential test and the fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/text.h"

struct RecordLineCase {
  const char* format;  // the library's, for one record
  int count;           // floats of a float line, pairs of a pair line
};
inline constexpr RecordLineCase kRecordLineCases[] = {{"\n%f %f %f", 3},
                                                      {"\n%f %f", 2},
                                                      {"Face verts %lld flags %lld mat %lld", 0},
                                                      {"<%lld,%lld>", 1},
                                                      {"<%lld,%lld>", 4}};

// The record line as a reader holds it: up to the first line feed, without
// a carriage return before it, cut to 255 characters.
inline std::string HeldLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, 255);
}

// The pairs the line-by-line reader takes from a pair line: each "<...>"
// piece scanned by the C library, a value outside 32 bits as -1; false when
// the line holds fewer.
inline bool LibraryPairs(const std::string& line, int count, std::vector<int32_t>* pairs) {
  auto corner = [](long long v) {
    return v < INT32_MIN || v > INT32_MAX ? -1 : static_cast<int32_t>(v);
  };
  size_t cursor = 0;
  for (int k = 0; k < count; ++k) {
    const size_t open = line.find('<', cursor);
    const size_t close = open == std::string::npos ? open : line.find('>', open);
    if (close == std::string::npos) return false;
    long long vertex = 0;
    long long texture = 0;
    std::sscanf(line.substr(open, close - open + 1).c_str(), "<%lld,%lld>", &vertex, &texture);
    pairs->push_back(corner(vertex));
    pairs->push_back(corner(texture));
    cursor = close + 1;
  }
  return true;
}

struct RecordLineComparison {
  bool taken = false;      // the scanner read the line where it lies
  std::string difference;  // empty when it read what the library reads
};

// Scans text (which holds a line feed) both ways. A line taken must give the
// library's fields and the next line's start; a line left must leave every
// field untouched (but a pair line's).
inline RecordLineComparison CompareRecordLine(const RecordLineCase& c, const std::string& text) {
  const RecordScanner scan;
  const std::string line = HeldLine(text);
  const char* const expectedNext = text.c_str() + text.find('\n') + 1;
  const char* const end = text.c_str() + text.size();
  RecordLineComparison result;
  const char* next = nullptr;
  if (c.format[0] == '<') {
    std::vector<int32_t> fastPairs(2 * static_cast<size_t>(c.count));
    std::vector<int32_t> libraryPairs;
    next = scan.ScanPairsLine(text.c_str(), end, c.count, fastPairs.data());
    result.taken = next != nullptr;
    if (result.taken && (!LibraryPairs(line, c.count, &libraryPairs) || fastPairs != libraryPairs ||
                         next != expectedNext)) {
      result.difference = "pairs differ";
    }
    return result;
  }
  float fastFloats[3];
  float libraryFloats[3];
  long long fastIntegers[3];
  long long libraryIntegers[3];
  for (auto* fields : {fastFloats, libraryFloats}) std::memset(fields, 0x5a, sizeof fastFloats);
  for (auto* fields : {fastIntegers, libraryIntegers})
    std::memset(fields, 0x5a, sizeof fastIntegers);
  if (c.format[0] == '\n') {
    next = scan.ScanFloatsLine(text.c_str(), end, fastFloats, c.count);
    if (next != nullptr) {
      c.count == 3 ? std::sscanf(line.c_str(), c.format, &libraryFloats[0], &libraryFloats[1],
                                 &libraryFloats[2])
                   : std::sscanf(line.c_str(), c.format, &libraryFloats[0], &libraryFloats[1]);
    }
  } else {
    long long* v = fastIntegers;
    next = scan.ScanFaceHeadLine(text.c_str(), end, &v[0], &v[1], &v[2]);
    if (next != nullptr) {
      std::sscanf(line.c_str(), c.format, &libraryIntegers[0], &libraryIntegers[1],
                  &libraryIntegers[2]);
    }
  }
  result.taken = next != nullptr;
  if (std::memcmp(fastFloats, libraryFloats, sizeof fastFloats) != 0 ||
      std::memcmp(fastIntegers, libraryIntegers, sizeof fastIntegers) != 0) {
    result.difference = result.taken ? "fields differ" : "fields stored for a line left";
  } else if (result.taken && next != expectedNext) {
    result.difference = "next line misplaced";
  }
  return result;
}
