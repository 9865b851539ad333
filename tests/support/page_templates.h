// Dialog templates 20 (export page) and 21 (import page) control by
// control, in template order: what the DLL's resources must hold, and what
// the in-memory dialogs of the native tests are made from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "refhost/ref_dialog.h"

// Window styles by their Windows values; every control also has WS_CHILD
// and WS_VISIBLE.
namespace style {
constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kCaption = 0x00C00000;
constexpr uint32_t kBorder = 0x00800000, kVScroll = 0x00200000, kTabStop = 0x00010000;
constexpr uint32_t kContextHelp = 0x2000, kSetFont = 0x40, k3dLook = 0x4;
constexpr uint32_t kAutoCheckBox = 0x3, kReadOnly = 0x0800, kLeftText = 0x0, kIcon = 0x3;
constexpr uint32_t kDropDownList = 0x3;
constexpr uint32_t kSetBuddyInt = 0x2, kAlignRight = 0x4, kAutoBuddy = 0x10, kArrowKeys = 0x20;
}  // namespace style

struct TemplateControl {
  int id;
  const char* className;
  uint32_t style;    // beyond WS_CHILD | WS_VISIBLE
  const char* text;  // the template's, before localisation
  int icon;          // the icon resource a static icon shows; 0 for the rest
  int x, y, width, height;
  const char* localised;  // the text once the page is open with an empty store
};

struct DialogTemplate {
  int id;
  uint32_t style;
  int x, y, width, height;
  const char* caption;
  std::vector<TemplateControl> controls;
};

inline constexpr uint32_t kPageStyle = style::kChild | style::kVisible | style::kCaption |
                                       style::kContextHelp | style::kSetFont | style::k3dLook;
inline constexpr int kUnaddressed = 65535;

inline const DialogTemplate& ExportTemplate() {
  using namespace style;
  static const DialogTemplate dialog{
      20,
      kPageStyle,
      105,
      40,
      256,
      180,
      "#5",
      {{301, "Button", kAutoCheckBox | kTabStop, "#6", 0, 12, 83, 96, 12, "ASCII file mode"},
       {300, "Edit", kReadOnly | kTabStop, "", 0, 12, 64, 164, 12, ""},
       {kUnaddressed, "Static", kIcon, "", 101, 12, 9, 21, 20, ""},
       {kUnaddressed, "Static", kLeftText, "#7", 0, 48, 6, 180, 50,
        "Separate objects will be exported as sub-objects of a single parent, lights and "
        "cameras are not currently supported. Hierarchy information will be written "
        "properly.\nInternal textures (from MDL, MTS files) may be saved as bmp file in same "
        "directory."},
       {303, "Edit", kBorder | kTabStop, "1", 0, 86, 97, 46, 12, "20"},
       {304, "msctls_updown32", kSetBuddyInt | kAlignRight | kAutoBuddy | kArrowKeys, "", 0, 120,
        97, 11, 12, ""},
       {302, "Button", kAutoCheckBox | kTabStop, "#8", 0, 12, 97, 72, 12, "Rescale to occupy "},
       {kUnaddressed, "Static", kLeftText, "#9", 0, 136, 99, 116, 8,
        "percent of TrueSpace workplace"},
       {305, "Button", kAutoCheckBox | kTabStop, "#10", 0, 12, 111, 152, 12,
        "Move objects axis to centre of each object"},
       {306, "ComboBox", kDropDownList | kVScroll | kTabStop, "", 0, 88, 124, 110, 60, ""},
       {kUnaddressed, "Static", kLeftText, "#11", 0, 14, 127, 64, 8, "Duplicate polygons:"}}};
  return dialog;
}

inline const DialogTemplate& ImportTemplate() {
  using namespace style;
  static const DialogTemplate dialog{
      21,
      kPageStyle,
      0,
      0,
      240,
      79,
      "",
      {{308, "Button", kAutoCheckBox | kTabStop, "#4", 0, 44, 20, 124, 12, "Join Equal Materials"},
       {kUnaddressed, "Static", kIcon, "", 101, 12, 9, 21, 20, ""},
       {309, "Button", kAutoCheckBox | kTabStop, "#18", 0, 44, 33, 124, 12, "Read Animation"}}};
  return dialog;
}

// An in-memory dialog with the template's caption, controls and texts.
inline RefDialog MakeDialog(const DialogTemplate& dialog) {
  std::vector<RefDialog::Control> controls;
  for (const TemplateControl& control : dialog.controls) {
    controls.push_back({control.id, control.text});
  }
  return RefDialog(dialog.caption, std::move(controls));
}
