/*
 * Checks that a RefOptionsPage keeps the pages and options given to it, and that Finish succeeds
 * only once a page has been added.
 */
#include <gtest/gtest.h>

#include "refhost/ref_options_page.h"

namespace {

TEST(RefOptionsPageTest, KeepsPagesAndOptionsAndFinishesWithAPage) {
  RefOptionsPage page;
  EXPECT_EQ(page.AddPage(nullptr), 0);
  // The null page was not counted, so there is still nothing to finish with.
  EXPECT_EQ(page.Finish(), 0);
  OptionsPageDescriptor descriptor{};
  descriptor.dwSize = 48;
  descriptor.pszTemplate = 20;
  descriptor.pszTitle = u"General";
  EXPECT_EQ(page.AddPage(&descriptor), 1);
  page.SetOptionA(16);
  page.SetOptionD(3);
  EXPECT_EQ(page.Finish(), 1);
  ASSERT_EQ(page.pages().size(), 1u);
  EXPECT_EQ(page.pages()[0].pszTemplate, 20);
  EXPECT_EQ(page.options()[0], 16);
  EXPECT_EQ(page.options()[3], 3);
  EXPECT_TRUE(page.finished());
}

}  // namespace
