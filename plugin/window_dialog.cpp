/*
 * Forwards each dialog operation to the Win32 call on the window handle it was given. The object
 * holds only that handle, neither creating nor destroying the window.
 */
#if defined(_WIN32)
#include "plugin/window_dialog.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {
HWND AsWindow(void* window) { return static_cast<HWND>(window); }
}  // namespace

void WindowDialog::CheckButton(int control, unsigned state) {
  CheckDlgButton(AsWindow(window_), control, state);
}

unsigned WindowDialog::IsButtonChecked(int control) {
  return IsDlgButtonChecked(AsWindow(window_), control);
}

void WindowDialog::SetItemText(int control, const char* text) {
  SetDlgItemTextA(AsWindow(window_), control, text);
}

intptr_t WindowDialog::SendItemMessage(int control, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
  return SendDlgItemMessageW(AsWindow(window_), control, message, wParam, lParam);
}

intptr_t WindowDialog::SendParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A page's parent is the property sheet, which is how MarkSheetChanged reaches it.
  return SendMessageW(GetParent(AsWindow(window_)), message, wParam, lParam);
}

void WindowDialog::SetMessageResult(intptr_t result) {
  // A dialog procedure's return value mostly says whether it handled the message, so the result
  // itself goes into this slot.
  SetWindowLongA(AsWindow(window_), DWL_MSGRESULT, static_cast<LONG>(result));
}
#endif
