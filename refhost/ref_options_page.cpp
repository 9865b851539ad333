/*
 * Stores a copy of each page description and reports whether any were given.
 */
#include "refhost/ref_options_page.h"

int RefOptionsPage::AddPage(const OptionsPageDescriptor* descriptor) {
  if (descriptor == nullptr) return 0;
  pages_.push_back(*descriptor);
  return 1;
}

int RefOptionsPage::Finish() {
  finished_ = true;
  return pages_.empty() ? 0 : 1;
}
