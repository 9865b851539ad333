/*
 * Acts out a dialog in memory: the controls are records in a vector, looked up by id on each call,
 * and messages read or change those records. Each dialog enters its window pointer in a shared set
 * when built and removes it when destroyed. FromWindow casts a pointer back only after finding it
 * in that set.
 */
#include "refhost/ref_dialog.h"

#include <set>
#include <utility>

namespace {
// The dialogs alive, by window: what tells an in-memory dialog from a real
// window.
std::set<const void*>& LiveDialogs() {
  // Made on first use, so it is ready even for a dialog built during static initialisation.
  static std::set<const void*> dialogs;
  return dialogs;
}

intptr_t SetSelection(RefDialog::Control& combo, uintptr_t index) {
  // The index is unsigned, so a -1 passed as wParam arrives as a huge value and clears the
  // selection. With 3 choices, 2 is selected and 3 clears.
  if (index >= combo.choices.size()) {
    combo.selection = kComboNoSelection;
    return kComboNoSelection;
  }
  combo.selection = static_cast<intptr_t>(index);
  return combo.selection;
}
}  // namespace

RefDialog::RefDialog(std::string title, std::vector<Control> items)
    : caption(std::move(title)), controls(std::move(items)) {
  LiveDialogs().insert(Window());
}

RefDialog::~RefDialog() { LiveDialogs().erase(Window()); }

RefDialog* RefDialog::FromWindow(void* window) {
  if (window == nullptr || LiveDialogs().count(window) == 0) return nullptr;
  // Goes back through HostDialog because Window() made the pointer from that base.
  return static_cast<RefDialog*>(static_cast<HostDialog*>(window));
}

// The result points into the controls vector, so adding controls can invalidate it.
RefDialog::Control* RefDialog::Find(int id) {
  for (Control& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

void* RefDialog::Window() { return static_cast<HostDialog*>(this); }

void RefDialog::CheckButton(int control, unsigned state) {
  if (Control* button = Find(control)) button->checked = state == 0 ? 0 : 1;
}

unsigned RefDialog::IsButtonChecked(int control) {
  const Control* button = Find(control);
  return button != nullptr ? button->checked : 0;
}

void RefDialog::SetItemText(int control, const char* text) {
  if (Control* item = Find(control)) item->text = text != nullptr ? text : "";
}

intptr_t RefDialog::SendItemMessage(int control, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  Control* item = Find(control);
  if (item == nullptr) return 0;
  switch (message) {
    case kMessageComboAddString: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // The text is copied. A null adds an empty choice, which still takes an index.
      item->choices.emplace_back(text != nullptr ? text : u"");
      return static_cast<intptr_t>(item->choices.size() - 1);
    }
    case kMessageComboSetSelection:
      return SetSelection(*item, wParam);
    case kMessageComboGetSelection:
      return item->selection;
    case kMessageUpDownSetRange:
      item->range = lParam;
      return 0;
    default:
      return 0;
  }
}

intptr_t RefDialog::SendParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  parentMessages.push_back({message, wParam, lParam});
  return 0;
}
