// Test names for suites that run once per file form.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The parameter is true for the ASCII form.
inline std::string FormName(const ::testing::TestParamInfo<bool>& form) {
  return form.param ? "Ascii" : "Binary";
}
