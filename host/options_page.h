// The host's property-sheet page builder for the options pages.
#pragma once

#include <cstdint>

struct OptionsPageDescriptor;

class HostOptionsPage {
 public:
  virtual int AddPage(const OptionsPageDescriptor* descriptor) = 0;
  virtual int SetOptionA(int value) = 0;
  virtual int SetOptionB(int value) = 0;
  virtual int SetOptionC(int value) = 0;
  virtual int SetOptionD(int value) = 0;
  virtual int Finish() = 0;

 protected:
  ~HostOptionsPage() = default;
};
