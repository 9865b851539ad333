// Drives the options pages' logic on an in-memory dialog with what the
// input gives: the stored settings a page opens with, the text typed for the
// scale, the boxes' states, the choice, and a run of messages. An apply the
// host refuses must store nothing; one it takes must store a scale within
// the bounds and only a choice the combo box offers.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/settings.h"
#include "plugin/entry.h"
#include "plugin/options_pages.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_services.h"

namespace {

// Hands out the fuzz input from front to back. Reading past the end gives zeros instead of
// failing, so a short input still drives a complete run.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    // A braced list is evaluated from left to right, so the four bytes keep their input order.
    // Every bit pattern can come out, NaN and the infinities included.
    uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  std::string Text() {
    std::string text;
    // The length is 0 to 23 and is read once, before the characters: a first byte of 50 gives 50 %
    // 24 = 2 characters. Past the end of the input the characters are NULs.
    for (size_t length = Byte() % 24; length > 0; --length)
      text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Floats are compared bit for bit, so that a NaN kept is a NaN kept.
bool SameBits(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(float)) == 0);
}

// The stored settings at one moment. Both lists follow the row order of kSettingsTable, and
// CheckApply picks rows by number, so reordering the table means changing those numbers too.
struct Snapshot {
  std::vector<std::optional<int>> ints;
  std::vector<std::optional<float>> floats;
  bool operator==(const Snapshot& other) const {
    if (ints != other.ints) return false;
    for (size_t i = 0; i < floats.size(); ++i) {
      if (!SameBits(floats[i], other.floats[i])) return false;
    }
    return true;
  }
};

Snapshot Take(const RefServices& services) {
  Snapshot snapshot;
  for (const SettingEntry& entry : kSettingsTable) {
    // Each key is looked up under both types, so a value stored under the wrong type also counts
    // as a change.
    snapshot.ints.push_back(services.FindIntSetting(kPluginId, entry.key));
    snapshot.floats.push_back(services.FindFloatSetting(kPluginId, entry.key));
  }
  return snapshot;
}

void StoreFromInput(Input& input, RefServices& services) {
  for (const SettingEntry& entry : kSettingsTable) {
    const uint8_t choice = input.Byte();
    // An even byte leaves the setting unstored, so pages also open with settings missing.
    if ((choice & 1) == 0) continue;
    if (entry.kind == SettingKind::kFloat) {
      services.SetFloatSetting(kPluginId, entry.key, input.Float());
    } else {
      // The signed cast brings in negative values: a byte of 255 is stored as -1.
      services.SetIntSetting(kPluginId, entry.key, static_cast<int8_t>(input.Byte()));
    }
  }
}

RefDialog MakePageDialog(bool exportPage) {
  if (!exportPage) return RefDialog("", {{308, "#4"}, {65535, ""}, {309, "#18"}});
  return RefDialog("#5", {{301, "#6"},
                          {300, ""},
                          {65535, ""},
                          {65535, "#7"},
                          {303, "1"},
                          {304, ""},
                          {302, "#8"},
                          {65535, "#9"},
                          {305, "#10"},
                          {306, ""},
                          {65535, "#11"}});
}

// A nonzero answer means the page refused the apply: the settings must then equal the snapshot and
// the dialog must carry kApplyInvalid.
void CheckApply(RefServices& services, const Snapshot& before, intptr_t answer, RefDialog& dialog) {
  if (answer != 0) {
    if (!(Take(services) == before) || dialog.messageResult != kApplyInvalid) std::abort();
    return;
  }
  const std::optional<float> scale = services.FindFloatSetting(kPluginId, kSettingScaleValue);
  // A value outside the bounds passes only if it was there before the apply, since StoreFromInput
  // may have put it there. A newly stored NaN fails both comparisons and aborts.
  if (!SameBits(scale, before.floats[2]) && !(*scale >= 0.01f && *scale <= 100.0f)) std::abort();
  const std::optional<int> choice = services.FindIntSetting(kPluginId, kSettingDoublePolygons);
  if (choice != before.ints[4] && !(*choice >= 0 && *choice < kDoublePolygonChoices)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  RefServices services;
  services.AttachModule(1, "4=\"Join\"\r\n5=\"Export\"\r\n13=\"Never\"\r\n15=\"Always\"\r\n");
  // The module state is global, so it is reset before the run and again at its end: it was set up
  // with the address of services, which lives only as long as this call.
  Module() = ModuleState{};
  if (Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services), 1) != 5) std::abort();
  const bool exportPage = (input.Byte() & 1) != 0;
  StoreFromInput(input, services);
  RefDialog dialog = MakePageDialog(exportPage);
  const DialogProcedure procedure = exportPage ? &ExportPageProc : &ImportPageProc;
  procedure(dialog.Window(), kMessageInitDialog, 0, 0);
  // The text is read from the input only when the page has the scale box, so the same bytes drive
  // the two pages differently.
  if (RefDialog::Control* scale = dialog.Find(kControlScaleValue)) scale->text = input.Text();
  // A few dozen messages reach every state of a page; more only slow the
  // search down.
  constexpr int kMostMessages = 64;
  for (int message = 0; message < kMostMessages && !input.empty(); ++message) {
    const uint8_t kind = input.Byte();
    // Gives 300 to 311, which includes numbers that the page has no control for; Find then returns
    // null and no control changes, but the message is still sent.
    const int control = 300 + input.Byte() % 12;
    const unsigned code = input.Byte() % 8;
    if (RefDialog::Control* item = dialog.Find(control)) {
      item->checked = code & 1;
      // Gives -1 to 2, where -1 is a combo box with nothing selected.
      if (control == kControlDoublePolygons) item->selection = static_cast<intptr_t>(code % 4) - 1;
    }
    switch (kind % 5) {
      case 0: {
        const Snapshot before = Take(services);
        DialogNotifyHeader header{nullptr, 0, static_cast<uint32_t>(kNotifyApply)};
        // Cleared so that the result of an earlier refused apply cannot satisfy CheckApply.
        dialog.messageResult = 0;
        const intptr_t answer =
            procedure(dialog.Window(), kMessageNotify, 0, reinterpret_cast<intptr_t>(&header));
        CheckApply(services, before, answer, dialog);
        break;
      }
      case 1:
        // The control's number goes in the low word and the notification code in the high word:
        // control 304 with code 3 is 0x30130.
        procedure(dialog.Window(), kMessageCommand,
                  static_cast<uintptr_t>(control) | (static_cast<uintptr_t>(code) << 16), 0);
        break;
      case 2:
        procedure(dialog.Window(), kMessageHelp, 0, 0);
        break;
      case 3:
        procedure(dialog.Window(), kMessageInitDialog, 0, 0);
        break;
      default:
        procedure(dialog.Window(), input.Byte(), input.Byte(), 0);
        break;
    }
  }
  Module() = ModuleState{};
  return 0;
}
