// The page builders of operations 5 and 9: one page each, described to
// the host afresh on every call.
#include <cstring>

#include "base/module.h"
#include "host/entry.h"
#include "host/options_page.h"
#include "plugin/operations.h"
#include "plugin/options_pages.h"

namespace {

constexpr uint32_t kPageFlags = 0x28;  // PSP_USETITLE | PSP_HASHELP
constexpr char16_t kPageTitle[] = u"General";
// What the host is told of the export page, as it expects it.
constexpr int kExportOptionA = 16;

OptionsPageDescriptor DescribePage(int dialog, DialogProcedure procedure) {
  OptionsPageDescriptor descriptor;
  std::memset(&descriptor, 0, sizeof descriptor);
  descriptor.dwSize = sizeof descriptor;
  descriptor.dwFlags = kPageFlags;
  descriptor.hInstance = Module().moduleInstance;
  descriptor.pszTemplate = dialog;
  descriptor.pszTitle = kPageTitle;
  descriptor.pfnDlgProc = procedure;
  return descriptor;
}

}  // namespace

int BuildExportPage(HostOptionsPage& page) {
  const OptionsPageDescriptor descriptor = DescribePage(kExportDialog, &ExportPageProc);
  page.AddPage(&descriptor);
  page.SetOptionA(kExportOptionA);
  page.SetOptionB(0);
  page.SetOptionC(0);
  page.SetOptionD(0);
  return page.Finish();
}

int BuildImportPage(HostOptionsPage& page) {
  const OptionsPageDescriptor descriptor = DescribePage(kImportDialog, &ImportPageProc);
  page.AddPage(&descriptor);
  return page.Finish();
}
