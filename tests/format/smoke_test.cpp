/*
 * Checks that ScanLine returns the number of fields assigned, and 0 for an empty line.
 */
#include <gtest/gtest.h>

#include "format/text.h"

TEST(ScanLine, CountsAssignedFields) {
  long count = 0;
  EXPECT_EQ(ScanLine("World Vertices 12", "World Vertices %ld", &count), 1);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(ScanLine("", "World Vertices %ld", &count), 0);
}
