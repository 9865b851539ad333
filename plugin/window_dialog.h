// HostDialog over a page's window (Windows only): each operation is the
// Windows call of the same name.
#pragma once

#include "host/dialog.h"

class WindowDialog final : public HostDialog {
 public:
  explicit WindowDialog(void* window) : window_(window) {}

  void* Window() override { return window_; }
  void CheckButton(int control, unsigned state) override;
  unsigned IsButtonChecked(int control) override;
  void SetItemText(int control, const char* text) override;
  intptr_t SendItemMessage(int control, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
  intptr_t SendParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void SetMessageResult(intptr_t result) override;

 private:
  void* window_;
};
