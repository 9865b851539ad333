/*
 * Copies page records into full PROPSHEETPAGEW structures and shows them through PropertySheetW.
 * The modal and modeless calls share the set-up in Run and differ in one flag and in how the
 * answer is typed.
 */
#if defined(_WIN32)
#include "refhost/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Keeps the memcpy in the constructor from writing past the end of page.
static_assert(sizeof(OptionsPageDescriptor) <= sizeof(PROPSHEETPAGEW),
              "a page record fits the newest PROPSHEETPAGEW");

RefPropertySheet::RefPropertySheet(const std::vector<OptionsPageDescriptor>& pages,
                                   std::wstring caption)
    : caption_(std::move(caption)) {
  for (const OptionsPageDescriptor& descriptor : pages) {
    PROPSHEETPAGEW page;
    // Fields beyond the copied record stay zero. The copy takes the smaller of dwSize and the
    // descriptor's size, so a larger dwSize cannot read past the descriptor.
    std::memset(&page, 0, sizeof page);
    // The record is PROPSHEETPAGEW's first fields; its dwSize tells Windows
    // how many there are.
    std::memcpy(&page, &descriptor, std::min<size_t>(descriptor.dwSize, sizeof descriptor));
    pages_.push_back(page);
  }
}

intptr_t RefPropertySheet::RunModal(HWND owner) { return Run(0, owner); }

HWND RefPropertySheet::OpenModeless(HWND owner) {
  return reinterpret_cast<HWND>(Run(PSH_MODELESS, owner));
}

intptr_t RefPropertySheet::Run(DWORD flags, HWND owner) {
  // The pages' dialogs hold up-down controls.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&classes);
  PROPSHEETHEADERW header;
  std::memset(&header, 0, sizeof header);
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE makes Windows read ppsp as an array of page structures, not of page handles.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP | flags;
  header.hwndParent = owner;
  header.pszCaption = caption_.c_str();
  header.nPages = static_cast<UINT>(pages_.size());
  header.ppsp = pages_.data();
  return PropertySheetW(&header);
}
#endif
