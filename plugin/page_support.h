// What the two options pages do alike.
#pragma once

#include <cstdint>

class HostDialog;
class HostServices;

// The host's services; the module is initialised before a page opens.
HostServices& PageServices();

// A check box shows the integer setting key (fallback when not stored);
// StoreFlag stores its state under the key.
void ShowFlag(HostDialog& dialog, int control, const char* key, int fallback);
void StoreFlag(HostDialog& dialog, int control, const char* key);

// The control and notification code a WM_COMMAND comes with.
struct CommandSource {
  int control;
  unsigned code;
};
CommandSource CommandFrom(uintptr_t wParam);
constexpr unsigned kButtonClicked = 0;  // BN_CLICKED

// True for a WM_NOTIFY whose record is PSN_APPLY's.
bool IsApply(intptr_t lParam);

// Enables the sheet's apply button (PSM_CHANGED to the parent).
void MarkSheetChanged(HostDialog& dialog);

// What one page does with the messages it answers.
struct PageActions {
  intptr_t (*open)(HostDialog& dialog);   // WM_INITDIALOG
  intptr_t (*apply)(HostDialog& dialog);  // PSN_APPLY
  bool (*marksChanged)(CommandSource source);
  const char* helpFile;
};

// WM_INITDIALOG, a PSN_APPLY notification, WM_HELP and a WM_COMMAND that
// marks the sheet changed go to the page's actions; every other message
// answers FALSE.
intptr_t HandlePageMessage(const PageActions& page, HostDialog& dialog, uint32_t message,
                           uintptr_t wParam, intptr_t lParam);
