// A test's edit of a text: its first occurrence of one part replaced,
// failing the test when the part is not there.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
