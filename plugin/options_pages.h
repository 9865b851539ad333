// The export and import options pages: their dialogs' controls, what each
// page does with a message of its dialog, and the dialog procedures the
// page descriptors name, which hand every message on to those.
#pragma once

#include <cstdint>

#include "host/dialog.h"

// Dialog resources and the controls the pages address.
enum PageControl : int {
  kExportDialog = 20,
  kImportDialog = 21,
  kControlAscii = 301,
  kControlRescale = 302,
  kControlScaleValue = 303,
  kControlScaleSpin = 304,
  kControlMoveAxis = 305,
  kControlDoublePolygons = 306,
  kControlJoinMaterials = 308,
  kControlReadAnim = 309,
};

// The answer is the dialog procedure's (TRUE or FALSE as Windows expects).
// The module must be initialised.
intptr_t ExportPageMessage(HostDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t ImportPageMessage(HostDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Answer FALSE before initialisation and never throw.
intptr_t COB_DIALOG_CALL ExportPageProc(void* window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam);
intptr_t COB_DIALOG_CALL ImportPageProc(void* window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam);
