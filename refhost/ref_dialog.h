// The reference host's in-memory dialog: what HostServices::LocaliseDialog
// and HostServices::GetDialogFloat work on in place of a window. A host
// that passes a window to those services passes a RefDialog.
#pragma once

#include <map>
#include <string>

struct RefDialog {
  std::string caption;
  std::map<int, std::string> controlTexts;  // by control id
};
