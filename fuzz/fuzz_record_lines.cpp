// The record line scanners that read a line where it lies, on any bytes,
// against the C library: the input, ended by a line feed, as each record
// line; any difference aborts.
#include <cstdlib>
#include <string>

#include "tests/support/record_line_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = std::string(reinterpret_cast<const char*>(data), size) + '\n';
  for (const RecordLineCase& c : kRecordLineCases) {
    if (!CompareRecordLine(c, text).difference.empty()) std::abort();
  }
  return 0;
}
