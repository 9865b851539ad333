#include "common/number_text.h"

#include "common/float_chars.h"

std::string FloatText(float value) {
  // to_chars is the standard library's own code, not the C runtime's printf,
  // so native and Windows builds print the same digits. 32 characters hold
  // the longest float.
  char buffer[32];
  return std::string(buffer, FloatToChars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Counted(int64_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
