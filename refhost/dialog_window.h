// The dialog services' work on a real dialog window (Windows only).
#pragma once

#if defined(_WIN32)
#include <string>

#include "refhost/string_table.h"

namespace dialogwindow {

// Replaces the window's caption and its controls' texts of the form '#n'
// by entry n; false when window is no window.
bool Localise(void* window, const StringTable& strings);
// The control's text; false when the window has no such control.
bool ControlText(void* window, int control, std::string* text);

}  // namespace dialogwindow
#endif
