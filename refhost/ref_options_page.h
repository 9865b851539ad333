// The reference host's property-sheet builder: keeps the pages and option
// values a plug-in gives it, for the caller to inspect or show.
#pragma once

#include <cstdint>
#include <vector>

#include "host/entry.h"
#include "host/options_page.h"

class RefOptionsPage final : public HostOptionsPage {
 public:
  // Copies the record; 0 for a null one.
  int AddPage(const OptionsPageDescriptor* descriptor) override;
  int SetOptionA(int value) override { return Keep(0, value); }
  int SetOptionB(int value) override { return Keep(1, value); }
  int SetOptionC(int value) override { return Keep(2, value); }
  int SetOptionD(int value) override { return Keep(3, value); }
  // 1 when at least one page was added, 0 otherwise.
  int Finish() override;

  const std::vector<OptionsPageDescriptor>& pages() const { return pages_; }
  // Options A to D as last set (0 when never set).
  const int* options() const { return options_; }
  bool finished() const { return finished_; }

 private:
  int Keep(int index, int value) {
    options_[index] = value;
    return 1;
  }

  std::vector<OptionsPageDescriptor> pages_;
  int options_[4] = {};
  bool finished_ = false;
};
