// The reference host's in-memory dialog: an options page's controls and
// their state, worked on by the page's procedure through HostDialog and by
// the dialog services (RefServices::LocaliseDialog, GetDialogFloat) through
// its window, which is the dialog itself. It answers the messages the
// pages send as the Windows controls do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dialog.h"

class RefDialog final : public HostDialog {
 public:
  struct Control {
    int id;
    std::string text;
    unsigned checked = 0;
    std::vector<std::u16string> choices;  // a combo box's
    intptr_t selection = kComboNoSelection;
    intptr_t range = 0;  // an up-down control's, as UDM_SETRANGE gave it
  };
  struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };

  // Controls in template order; several may share an id (65535), the first
  // of them is the one addressed.
  RefDialog(std::string title, std::vector<Control> items);
  RefDialog(const RefDialog&) = delete;
  RefDialog& operator=(const RefDialog&) = delete;
  ~RefDialog();

  // The live dialog whose Window() this is; null for anything else.
  static RefDialog* FromWindow(void* window);
  // Null when the dialog has no such control.
  Control* Find(int id);

  void* Window() override;
  // A check box takes 0 or 1; any other state checks it (as Windows clamps).
  void CheckButton(int control, unsigned state) override;
  unsigned IsButtonChecked(int control) override;
  void SetItemText(int control, const char* text) override;
  // CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL and UDM_SETRANGE; anything
  // else, or a missing control, answers 0.
  intptr_t SendItemMessage(int control, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
  // Kept in parentMessages.
  intptr_t SendParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void SetMessageResult(intptr_t result) override { messageResult = result; }

  std::string caption;
  std::vector<Control> controls;
  std::vector<Message> parentMessages;
  intptr_t messageResult = 0;
};
