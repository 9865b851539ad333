// The import page (dialog 21): material joining and animation keys.
#include "base/module.h"
#include "base/settings.h"
#include "host/dialog.h"
#include "host/services.h"
#include "plugin/options_pages.h"
#include "plugin/page_support.h"

namespace {

intptr_t Open(HostDialog& dialog) {
  PageServices().LocaliseDialog(Module().pluginHandle, dialog.Window());
  ShowFlag(dialog, kControlJoinMaterials, kSettingJoinMaterials, kDefaultJoinMaterials);
  ShowFlag(dialog, kControlReadAnim, kSettingReadAnim, kDefaultReadAnim);
  return 1;
}

// Two check boxes hold nothing to refuse, so unlike the export page's Apply this one has no path
// that keeps the page open.
intptr_t Apply(HostDialog& dialog) {
  StoreFlag(dialog, kControlJoinMaterials, kSettingJoinMaterials);
  StoreFlag(dialog, kControlReadAnim, kSettingReadAnim);
  return 0;
}

// Control and code must both match: other notifications from the two boxes do not count as a
// change.
bool MarksChanged(CommandSource source) {
  return (source.control == kControlJoinMaterials || source.control == kControlReadAnim) &&
         source.code == kButtonClicked;
}

// Open and Apply have the same signature, so swapping them here would still compile.
constexpr PageActions kPage = {&Open, &Apply, &MarksChanged, "imp_cob.htm"};

}  // namespace

intptr_t ImportPageMessage(HostDialog& dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  return HandlePageMessage(kPage, dialog, message, wParam, lParam);
}
