// The import page (dialog 21): material joining and animation keys.
#include "base/module.h"
#include "base/settings.h"
#include "host/dialog.h"
#include "host/services.h"
#include "plugin/options_pages.h"
#include "plugin/page_support.h"

namespace {

constexpr char kHelpFile[] = "imp_cob.htm";

intptr_t Open(HostDialog& dialog) {
  PageServices().LocaliseDialog(Module().pluginHandle, dialog.Window());
  ShowFlag(dialog, kControlJoinMaterials, kSettingJoinMaterials, kDefaultJoinMaterials);
  ShowFlag(dialog, kControlReadAnim, kSettingReadAnim, kDefaultReadAnim);
  return 1;
}

intptr_t Apply(HostDialog& dialog) {
  StoreFlag(dialog, kControlJoinMaterials, kSettingJoinMaterials);
  StoreFlag(dialog, kControlReadAnim, kSettingReadAnim);
  return 0;
}

bool MarksChanged(CommandSource source) {
  return (source.control == kControlJoinMaterials || source.control == kControlReadAnim) &&
         source.code == kButtonClicked;
}

}  // namespace

intptr_t ImportPageMessage(HostDialog& dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  switch (message) {
    case kMessageInitDialog:
      return Open(dialog);
    case kMessageNotify:
      return IsApply(lParam) ? Apply(dialog) : 0;
    case kMessageHelp:
      PageServices().ShowHelp(kHelpFile, 0);
      return 0;
    case kMessageCommand:
      if (MarksChanged(CommandFrom(wParam))) MarkSheetChanged(dialog);
      return 0;
    default:
      return 0;
  }
}
