/*
 * Routes a page's dialog messages to its PageActions and moves check box states to and from the
 * host's integer settings. HandlePageMessage picks the action, and ShowFlag and StoreFlag use the
 * same plugin id and key, so a stored flag is found again. Host access goes through PageServices.
 */
#include "plugin/page_support.h"

#include "base/module.h"
#include "host/dialog.h"
#include "host/services.h"

// Dereferences the pointer unchecked; RunPage returns before any page logic while services is
// null.
HostServices& PageServices() { return *Module().services; }

void ShowFlag(HostDialog& dialog, int control, const char* key, int fallback) {
  dialog.CheckButton(control,
                     static_cast<unsigned>(PageServices().GetIntSetting(kPluginId, key, fallback)));
}

void StoreFlag(HostDialog& dialog, int control, const char* key) {
  PageServices().SetIntSetting(kPluginId, key, static_cast<int>(dialog.IsButtonChecked(control)));
}

// The low 16 bits are the control, the next 16 the code: 0x00010005 gives control 5, code 1.
CommandSource CommandFrom(uintptr_t wParam) {
  return {static_cast<int>(wParam & 0xFFFF), static_cast<unsigned>((wParam >> 16) & 0xFFFF)};
}

bool IsApply(intptr_t lParam) {
  const auto* header = reinterpret_cast<const DialogNotifyHeader*>(lParam);
  return header != nullptr && header->code == static_cast<uint32_t>(kNotifyApply);
}

void MarkSheetChanged(HostDialog& dialog) {
  dialog.SendParentMessage(kMessageSheetChanged, reinterpret_cast<uintptr_t>(dialog.Window()), 0);
}

intptr_t HandlePageMessage(const PageActions& page, HostDialog& dialog, uint32_t message,
                           uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kMessageInitDialog:
      return page.open(dialog);
    case kMessageNotify:
      return IsApply(lParam) ? page.apply(dialog) : 0;
    case kMessageHelp:
      PageServices().ShowHelp(page.helpFile, 0);
      return 0;
    case kMessageCommand:
      if (page.marksChanged(CommandFrom(wParam))) MarkSheetChanged(dialog);
      return 0;
    default:
      return 0;
  }
}
