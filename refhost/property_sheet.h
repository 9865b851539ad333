// A real property sheet (PropertySheetW) made of the pages a plug-in
// described to a RefOptionsPage, run as a host runs it (Windows only).
#pragma once

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <vector>

#include "host/entry.h"

class RefPropertySheet {
 public:
  // The pages as described; each record goes to Windows as it stands.
  RefPropertySheet(const std::vector<OptionsPageDescriptor>& pages, std::wstring caption);

  // Shows the sheet until the user closes it. PropertySheetW's answer: -1
  // when the sheet could not be made.
  intptr_t RunModal(HWND owner);
  // Makes the sheet and returns at once (PSH_MODELESS); the caller destroys
  // the window. Null when it could not be made.
  HWND OpenModeless(HWND owner);

 private:
  intptr_t Run(DWORD flags, HWND owner);

  std::vector<PROPSHEETPAGEW> pages_;
  std::wstring caption_;
};
#endif
