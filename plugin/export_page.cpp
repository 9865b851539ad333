// The export page (dialog 20): the form, the rescaling, the axis moves and
// the duplicate-polygon choice.
#include <cstdio>

#include "base/module.h"
#include "base/settings.h"
#include "host/dialog.h"
#include "host/services.h"
#include "plugin/options_pages.h"
#include "plugin/page_support.h"

namespace {

constexpr int kFirstChoiceEntry = 13;  // "Never", "For double sided surfaces", "Always"
// The up-down control steps from 1 to 200 (upper limit in the low half).
constexpr intptr_t kSpinRange = 200 | (1 << 16);
// An apply takes these sizes only; the export narrows them again itself.
constexpr float kMinAppliedScale = 0.01f;
constexpr float kMaxAppliedScale = 100.0f;
constexpr int kTellUserOfBadValue = 1;

void ShowScale(HostDialog& dialog) {
  const float scale =
      PageServices().GetFloatSetting(kPluginId, kSettingScaleValue, kDefaultScaleValue);
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
  dialog.SetItemText(kControlScaleValue, text);
  dialog.SendItemMessage(kControlScaleSpin, kMessageUpDownSetRange, 0, kSpinRange);
}

void ShowChoices(HostDialog& dialog) {
  HostServices& services = PageServices();
  for (int i = 0; i < kDoublePolygonChoices; ++i) {
    const char16_t* text = services.GetString(Module().pluginHandle, kFirstChoiceEntry + i);
    dialog.SendItemMessage(kControlDoublePolygons, kMessageComboAddString, 0,
                           reinterpret_cast<intptr_t>(text != nullptr ? text : u""));
  }
  const int chosen =
      services.GetIntSetting(kPluginId, kSettingDoublePolygons, kDefaultDoublePolygons);
  dialog.SendItemMessage(kControlDoublePolygons, kMessageComboSetSelection,
                         static_cast<uintptr_t>(static_cast<intptr_t>(chosen)), 0);
}

intptr_t Open(HostDialog& dialog) {
  PageServices().LocaliseDialog(Module().pluginHandle, dialog.Window());
  ShowFlag(dialog, kControlAscii, kSettingAscii, kDefaultAscii);
  ShowFlag(dialog, kControlRescale, kSettingRescale, kDefaultRescale);
  ShowFlag(dialog, kControlMoveAxis, kSettingMoveAxis, kDefaultMoveAxis);
  ShowScale(dialog);
  ShowChoices(dialog);
  return 1;
}

// A scale the host refuses keeps the page open with nothing stored.
intptr_t Apply(HostDialog& dialog) {
  HostServices& services = PageServices();
  float scale = 0;
  if (services.GetDialogFloat(dialog.Window(), kControlScaleValue, &scale, kMinAppliedScale,
                              kMaxAppliedScale, kTellUserOfBadValue) == 0) {
    dialog.SetMessageResult(kApplyInvalid);
    return 1;
  }
  StoreFlag(dialog, kControlAscii, kSettingAscii);
  StoreFlag(dialog, kControlRescale, kSettingRescale);
  StoreFlag(dialog, kControlMoveAxis, kSettingMoveAxis);
  services.SetFloatSetting(kPluginId, kSettingScaleValue, scale);
  const intptr_t chosen =
      dialog.SendItemMessage(kControlDoublePolygons, kMessageComboGetSelection, 0, 0);
  // A stored value that names no choice leaves none chosen; it stays as it
  // was rather than becoming the combo box's "no selection".
  if (chosen != kComboNoSelection) {
    services.SetIntSetting(kPluginId, kSettingDoublePolygons, static_cast<int>(chosen));
  }
  return 0;
}

// Typing a scale, stepping it and choosing in the combo box leave the
// apply button as it is.
bool MarksChanged(CommandSource source) {
  switch (source.control) {
    case kControlAscii:
    case kControlMoveAxis:
      return source.code == kButtonClicked;
    case kControlRescale:
      return true;
    default:
      return false;
  }
}

constexpr PageActions kPage = {&Open, &Apply, &MarksChanged, "exp_cob.htm"};

}  // namespace

intptr_t ExportPageMessage(HostDialog& dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  return HandlePageMessage(kPage, dialog, message, wParam, lParam);
}
