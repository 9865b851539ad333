// An options page's dialog as the page's procedure works on it: the few
// dialog operations and messages the pages use. On Windows it stands for
// the page's window; a host without windows implements it in memory.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define COB_DIALOG_CALL __stdcall
#else
#define COB_DIALOG_CALL
#endif

// A page's dialog procedure (window, message, wParam, lParam), as the
// property sheet calls it. On Windows the window is the page's window;
// natively it is the page's HostDialog.
using DialogProcedure = intptr_t(COB_DIALOG_CALL*)(void* window, uint32_t message, uintptr_t wParam,
                                                   intptr_t lParam);

// The message numbers, as Windows gives them.
enum DialogMessage : uint32_t {
  kMessageNotify = 0x004E,             // WM_NOTIFY: lParam is a DialogNotifyHeader
  kMessageHelp = 0x0053,               // WM_HELP
  kMessageInitDialog = 0x0110,         // WM_INITDIALOG
  kMessageCommand = 0x0111,            // WM_COMMAND: control id, notification << 16
  kMessageComboAddString = 0x0143,     // CB_ADDSTRING: lParam a 16-bit text
  kMessageComboGetSelection = 0x0147,  // CB_GETCURSEL
  kMessageComboSetSelection = 0x014E,  // CB_SETCURSEL: wParam the index
  kMessageUpDownSetRange = 0x0465,     // UDM_SETRANGE: lParam upper | lower << 16
  kMessageSheetChanged = 0x0468,       // PSM_CHANGED: wParam the page's window
};

// The notification code of PSN_APPLY, and the result that refuses it
// (PSNRET_INVALID): the page stays open.
constexpr int32_t kNotifyApply = -202;
constexpr intptr_t kApplyInvalid = 1;
// What CB_GETCURSEL answers when nothing is chosen (CB_ERR).
constexpr intptr_t kComboNoSelection = -1;

// The head of every WM_NOTIFY record (NMHDR).
struct DialogNotifyHeader {
  void* from;
  uintptr_t id;
  uint32_t code;
};

class HostDialog {
 public:
  // The window handed to HostServices::LocaliseDialog and GetDialogFloat.
  virtual void* Window() = 0;
  // CheckDlgButton and IsDlgButtonChecked.
  virtual void CheckButton(int control, unsigned state) = 0;
  virtual unsigned IsButtonChecked(int control) = 0;
  // SetDlgItemTextA.
  virtual void SetItemText(int control, const char* text) = 0;
  // SendDlgItemMessageW.
  virtual intptr_t SendItemMessage(int control, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) = 0;
  // SendMessageW to the parent window (the property sheet).
  virtual intptr_t SendParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // The result a notification answers with (SetWindowLongA, DWL_MSGRESULT).
  virtual void SetMessageResult(intptr_t result) = 0;

 protected:
  ~HostDialog() = default;
};
