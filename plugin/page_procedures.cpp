// The dialog procedures: each message goes to the page's logic with the
// page's dialog, which is the window itself natively and a thin layer over
// the window on Windows.
#include "base/module.h"
#include "plugin/options_pages.h"
#if defined(_WIN32)
#include "plugin/window_dialog.h"
#endif

namespace {

using PageLogic = intptr_t (*)(HostDialog& dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);

intptr_t RunPage(PageLogic logic, void* window, uint32_t message, uintptr_t wParam,
                 intptr_t lParam) {
  if (Module().services == nullptr || window == nullptr) return 0;
  try {
#if defined(_WIN32)
    WindowDialog dialog(window);
    return logic(dialog, message, wParam, lParam);
#else
    return logic(*static_cast<HostDialog*>(window), message, wParam, lParam);
#endif
  } catch (...) {
    return 0;
  }
}

}  // namespace

intptr_t COB_DIALOG_CALL ExportPageProc(void* window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam) {
  return RunPage(&ExportPageMessage, window, message, wParam, lParam);
}

intptr_t COB_DIALOG_CALL ImportPageProc(void* window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam) {
  return RunPage(&ImportPageMessage, window, message, wParam, lParam);
}
