// The options pages natively: the descriptors the builders hand the host,
// and each page's logic on an in-memory dialog made from its template.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/settings.h"
#include "plugin/entry.h"
#include "plugin/file_types.h"
#include "plugin/operations.h"
#include "plugin/options_pages.h"
#include "plugin/page_support.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_options_page.h"
#include "refhost/ref_services.h"
#include "tests/support/linked_strings.h"
#include "tests/support/page_templates.h"

namespace {

// The same value goes to AttachModule and to Q7DLLFunc, and ExpectDescriptor looks for it in
// hInstance, so all three must agree.
constexpr intptr_t kModuleInstance = 0x5000;
// Notification codes are negative numbers carried in an unsigned field: -201 wraps to 4294967095,
// or 0xFFFFFF37.
constexpr unsigned kNotifyOther = static_cast<unsigned>(-201);  // PSN_RESET

// Each test starts with a freshly initialised module whose host services are services_. The
// helpers all go through Send, which hands a message to the page logic together with the RefDialog
// itself, so no window procedure is involved. Tests then look at the answer, the dialog's controls
// and what reached the settings store.
class OptionsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    Module() = ModuleState{};
    services_.AttachModule(kModuleInstance, LinkedStringTable());
    // The module state is global, so it is reset before this call. A fatal failure here makes
    // GoogleTest skip the test body, which would otherwise run on an uninitialised module.
    ASSERT_EQ(
        Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services_), kModuleInstance), 5);
  }
  // The module was initialised with the address of services_, which dies with the fixture, so the
  // global state is cleared first.
  void TearDown() override { Module() = ModuleState{}; }

  static intptr_t Open(RefDialog& dialog, bool exportPage) {
    return Send(dialog, exportPage, kMessageInitDialog, 0, 0);
  }
  static intptr_t Send(RefDialog& dialog, bool exportPage, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
    return exportPage ? ExportPageMessage(dialog, message, wParam, lParam)
                      : ImportPageMessage(dialog, message, wParam, lParam);
  }
  // The header lives on this stack frame and travels as a pointer in lParam, so it is valid only
  // until Send returns.
  static intptr_t Notify(RefDialog& dialog, bool exportPage, unsigned code) {
    DialogNotifyHeader header{nullptr, 0, code};
    return Send(dialog, exportPage, kMessageNotify, 0, reinterpret_cast<intptr_t>(&header));
  }
  static intptr_t Apply(RefDialog& dialog, bool exportPage) {
    return Notify(dialog, exportPage, static_cast<unsigned>(kNotifyApply));
  }
  // Packs wParam as WM_COMMAND does, with the control id in the low 16 bits and the code above it:
  // id 0x3E9 with code 6 gives 0x000603E9. An id wider than 16 bits would spill into the code.
  static intptr_t Command(RefDialog& dialog, bool exportPage, int control, unsigned code) {
    return Send(dialog, exportPage, kMessageCommand,
                static_cast<uintptr_t>(control) | (static_cast<uintptr_t>(code) << 16), 0);
  }

  // An empty result means the key was never stored, which the tests must tell apart from a stored
  // 0.
  std::optional<int> StoredInt(const char* key) const {
    return services_.FindIntSetting(kPluginId, key);
  }
  std::optional<float> StoredFloat(const char* key) const {
    return services_.FindFloatSetting(kPluginId, key);
  }
  // Asks for every key both as an integer and as a float, so the check needs no knowledge of a
  // setting's type. Only keys listed in kSettingsTable are covered.
  bool StoreIsEmpty() const {
    for (const SettingEntry& entry : kSettingsTable) {
      if (StoredInt(entry.key) || StoredFloat(entry.key)) return false;
    }
    return true;
  }

  RefServices services_;
};

void ExpectDescriptor(const OptionsPageDescriptor& page, intptr_t dialog,
                      DialogProcedure procedure) {
  EXPECT_EQ(page.dwSize, sizeof(OptionsPageDescriptor));
  EXPECT_EQ(page.dwFlags, 0x28u);
  EXPECT_EQ(page.hInstance, kModuleInstance);
  // The template field holds a resource number here, 20 for the export page and 21 for the import
  // page, not a pointer to text.
  EXPECT_EQ(page.pszTemplate, dialog);
  EXPECT_EQ(page.pszIcon, 0);
  // Wrapping the title in a string compares its characters; comparing the bare pointers would test
  // addresses.
  EXPECT_EQ(std::u16string(page.pszTitle), u"General");
  EXPECT_EQ(page.pfnDlgProc, procedure);
  EXPECT_EQ(page.lParam, 0);
  EXPECT_EQ(page.pfnCallback, 0);
  EXPECT_EQ(page.pcRefParent, 0);
  EXPECT_EQ(page.pszHeaderTitle, 0);
  EXPECT_EQ(page.pszHeaderSubTitle, 0);
}

}  // namespace

TEST_F(OptionsPages, OperationsFiveAndNineDescribeOnePageEach) {
  RefOptionsPage exportSheet;
  // Both page operations have to work with the first two arguments null; the sheet arrives as the
  // third.
  EXPECT_EQ(FileTypeCallback(nullptr, nullptr, &exportSheet, kOperationExportPage), 1);
  // Fatal on purpose, because the next line indexes the first page.
  ASSERT_EQ(exportSheet.pages().size(), 1u);
  ExpectDescriptor(exportSheet.pages()[0], 20, &ExportPageProc);
  EXPECT_EQ(std::vector<int>(exportSheet.options(), exportSheet.options() + 4),
            (std::vector<int>{16, 0, 0, 0}));
  EXPECT_TRUE(exportSheet.finished());

  RefOptionsPage importSheet;
  EXPECT_EQ(FileTypeCallback(nullptr, nullptr, &importSheet, kOperationImportPage), 1);
  ASSERT_EQ(importSheet.pages().size(), 1u);
  ExpectDescriptor(importSheet.pages()[0], 21, &ImportPageProc);
  EXPECT_TRUE(importSheet.finished());
  EXPECT_TRUE(services_.messages().empty());
}

TEST_F(OptionsPages, ExportPageOpensLocalisedWithTheDefaultsOnAnEmptyStore) {
  RefDialog dialog = MakeDialog(ExportTemplate());
  EXPECT_EQ(Open(dialog, true), 1);
  EXPECT_EQ(dialog.caption, "Caligari Export");
  // Controls are matched with the template by position, so MakeDialog has to keep the template's
  // order.
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    EXPECT_EQ(dialog.controls[i].text, ExportTemplate().controls[i].localised) << i;
  }
  EXPECT_EQ(dialog.Find(kControlAscii)->checked, 0u);
  EXPECT_EQ(dialog.Find(kControlRescale)->checked, 1u);
  EXPECT_EQ(dialog.Find(kControlMoveAxis)->checked, 0u);
  EXPECT_EQ(dialog.Find(kControlScaleSpin)->range, 0x100C8);
  const RefDialog::Control& choices = *dialog.Find(kControlDoublePolygons);
  EXPECT_EQ(choices.choices,
            (std::vector<std::u16string>{u"Never", u"For double sided surfaces", u"Always"}));
  EXPECT_EQ(choices.selection, 0);
  EXPECT_TRUE(dialog.parentMessages.empty());
  // Opening only shows the defaults. They must not be written to the store until the user applies.
  EXPECT_TRUE(StoreIsEmpty());
}

TEST_F(OptionsPages, ImportPageOpensLocalisedWithBothBoxesSetOnAnEmptyStore) {
  RefDialog dialog = MakeDialog(ImportTemplate());
  EXPECT_EQ(Open(dialog, false), 1);
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    EXPECT_EQ(dialog.controls[i].text, ImportTemplate().controls[i].localised) << i;
  }
  EXPECT_EQ(dialog.Find(kControlJoinMaterials)->checked, 1u);
  EXPECT_EQ(dialog.Find(kControlReadAnim)->checked, 1u);
  EXPECT_TRUE(StoreIsEmpty());
}

struct StoredScaleCase {
  float stored;
  const char* shown;
};

TEST_F(OptionsPages, ExportPageShowsTheStoredValues) {
  // Numbers appear with at most six significant digits and no trailing zeros, so 123456789 becomes
  // 1.23457e+08. The range is not enforced on display: 150 is shown as stored, although applying
  // it is refused.
  const StoredScaleCase cases[] = {{12.5f, "12.5"},  {0.5f, "0.5"},
                                   {100.0f, "100"},  {150.0f, "150"},
                                   {1e-5f, "1e-05"}, {123456789.0f, "1.23457e+08"}};
  for (const StoredScaleCase& c : cases) {
    SCOPED_TRACE(c.shown);
    services_.SetFloatSetting(kPluginId, kSettingScaleValue, c.stored);
    // These four values are the opposite of, or differ from, the defaults on an empty store, so a
    // page that ignored the store would fail.
    services_.SetIntSetting(kPluginId, kSettingAscii, 1);
    services_.SetIntSetting(kPluginId, kSettingRescale, 0);
    services_.SetIntSetting(kPluginId, kSettingMoveAxis, 1);
    services_.SetIntSetting(kPluginId, kSettingDoublePolygons, 2);
    RefDialog dialog = MakeDialog(ExportTemplate());
    Open(dialog, true);
    EXPECT_EQ(dialog.Find(kControlScaleValue)->text, c.shown);
    EXPECT_EQ(dialog.Find(kControlAscii)->checked, 1u);
    EXPECT_EQ(dialog.Find(kControlRescale)->checked, 0u);
    EXPECT_EQ(dialog.Find(kControlMoveAxis)->checked, 1u);
    EXPECT_EQ(dialog.Find(kControlDoublePolygons)->selection, 2);
  }
}

struct ExportApplyCase {
  const char* name;
  const char* scaleText;
  bool ascii, rescale, moveAxis;
  intptr_t choice;
  std::optional<float> stored;  // unset: the apply is refused
};

TEST_F(OptionsPages, ExportApplyStoresAllFiveSettingsOrNothing) {
  // The refused cases also set boxes and a choice that differ from the defaults, and the loop
  // checks that none of them is stored when only the scale text is bad.
  const ExportApplyCase cases[] = {
      {"the upper bound", "100", true, false, true, 1, 100.0f},
      {"below what the export takes", "0.5", false, true, false, 0, 0.5f},
      {"Always", "20", false, true, false, 2, 20.0f},
      {"the lower bound", "0.01", true, true, true, 0, 0.01f},
      {"above the upper bound", "150", true, false, true, 2, std::nullopt},
      {"not a number", "twenty", true, false, true, 2, std::nullopt},
      {"empty", "", true, false, true, 2, std::nullopt},
  };
  for (const ExportApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs an empty store, or values from an earlier case would hide a partial write.
    // The module is therefore initialised again on these local services in place of services_.
    RefServices services;
    services.AttachModule(kModuleInstance, LinkedStringTable());
    Module() = ModuleState{};
    ASSERT_EQ(Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services), kModuleInstance),
              5);
    RefDialog dialog = MakeDialog(ExportTemplate());
    Open(dialog, true);
    // Edits have to follow Open, since opening fills the controls from the store or the defaults.
    dialog.Find(kControlScaleValue)->text = c.scaleText;
    dialog.Find(kControlAscii)->checked = c.ascii;
    dialog.Find(kControlRescale)->checked = c.rescale;
    dialog.Find(kControlMoveAxis)->checked = c.moveAxis;
    dialog.Find(kControlDoublePolygons)->selection = c.choice;
    const intptr_t answer = Apply(dialog, true);
    if (!c.stored) {
      // For a dialog procedure, 1 says the notification was handled and the real result is in
      // messageResult, here the refusal.
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(dialog.messageResult, kApplyInvalid);
      // StoreIsEmpty cannot be used here because it reads the fixture's services_, not this case's
      // local store.
      for (const SettingEntry& entry : kSettingsTable) {
        EXPECT_FALSE(services.FindIntSetting(kPluginId, entry.key)) << entry.key;
        EXPECT_FALSE(services.FindFloatSetting(kPluginId, entry.key)) << entry.key;
      }
      // A refusal is reported to the user exactly once.
      EXPECT_EQ(services.messages().size(), 1u);
      continue;
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(dialog.messageResult, 0);
    // An empty optional never equals a number, so these comparisons also prove that the key was
    // written.
    EXPECT_EQ(services.FindIntSetting(kPluginId, kSettingAscii), c.ascii ? 1 : 0);
    EXPECT_EQ(services.FindIntSetting(kPluginId, kSettingRescale), c.rescale ? 1 : 0);
    EXPECT_EQ(services.FindIntSetting(kPluginId, kSettingMoveAxis), c.moveAxis ? 1 : 0);
    EXPECT_EQ(services.FindFloatSetting(kPluginId, kSettingScaleValue), *c.stored);
    EXPECT_EQ(services.FindIntSetting(kPluginId, kSettingDoublePolygons), c.choice);
    EXPECT_TRUE(services.messages().empty());
  }
  // The services last given to the module were local to the loop and are gone by now, so the state
  // that was set up with them is dropped.
  Module() = ModuleState{};
}

TEST_F(OptionsPages, ADuplicateChoiceThatNamesNoEntryIsKeptOnApply) {
  // The list has entries 0 to 2, so 3 is the first value past its end; -1 and 1000 lie further out
  // on either side.
  for (int stored : {3, -1, 1000}) {
    services_.SetIntSetting(kPluginId, kSettingDoublePolygons, stored);
    RefDialog dialog = MakeDialog(ExportTemplate());
    Open(dialog, true);
    EXPECT_EQ(dialog.Find(kControlDoublePolygons)->selection, kComboNoSelection) << stored;
    EXPECT_EQ(Apply(dialog, true), 0);
    // With nothing selected, applying must leave the stored number alone, not replace it with the
    // no-selection value or a default.
    EXPECT_EQ(StoredInt(kSettingDoublePolygons), stored);
    // The default scale being stored shows that the apply really went through and did not simply
    // skip everything.
    EXPECT_EQ(StoredFloat(kSettingScaleValue), 20.0f);
  }
}

TEST_F(OptionsPages, ImportApplyStoresBothBoxes) {
  RefDialog dialog = MakeDialog(ImportTemplate());
  Open(dialog, false);
  dialog.Find(kControlJoinMaterials)->checked = 0;
  EXPECT_EQ(Apply(dialog, false), 0);
  EXPECT_EQ(StoredInt(kSettingJoinMaterials), 0);
  // This box was never touched, so the 1 comes from the default shown on opening: applying stores
  // what the page shows, not just what changed.
  EXPECT_EQ(StoredInt(kSettingReadAnim), 1);

  // A second dialog proves the round trip, as its boxes can only get the cleared state from the
  // store.
  RefDialog again = MakeDialog(ImportTemplate());
  Open(again, false);
  EXPECT_EQ(again.Find(kControlJoinMaterials)->checked, 0u);
  EXPECT_EQ(again.Find(kControlReadAnim)->checked, 1u);
}

TEST_F(OptionsPages, OtherNotificationsAndMessagesStoreNothing) {
  for (bool exportPage : {true, false}) {
    RefDialog exportDialog = MakeDialog(ExportTemplate());
    RefDialog importDialog = MakeDialog(ImportTemplate());
    RefDialog& dialog = exportPage ? exportDialog : importDialog;
    Open(dialog, exportPage);
    EXPECT_EQ(Notify(dialog, exportPage, kNotifyOther), 0);
    // A notification with a null header pointer must be answered with 0 and not read through.
    EXPECT_EQ(Send(dialog, exportPage, kMessageNotify, 0, 0), 0);
    EXPECT_EQ(Send(dialog, exportPage, 0x0010 /* WM_CLOSE */, 0, 0), 0);
    EXPECT_TRUE(dialog.parentMessages.empty());
  }
  EXPECT_TRUE(StoreIsEmpty());
}

struct ChangeCase {
  bool exportPage;
  int control;
  unsigned code;
  bool marks;
};

TEST_F(OptionsPages, OnlyTheCheckBoxesMarkTheSheetChanged) {
  constexpr unsigned kEditChanged = 0x300, kDoubleClicked = 5, kFocus = 6, kSelectionChanged = 1;
  // The check boxes react to a click alone, except kControlRescale, which also marks the sheet on
  // the focus code. The last row of each page sends a control that belongs to the other page,
  // which must be ignored.
  const ChangeCase cases[] = {
      {true, kControlAscii, kButtonClicked, true},
      {true, kControlAscii, kDoubleClicked, false},
      {true, kControlMoveAxis, kButtonClicked, true},
      {true, kControlMoveAxis, kFocus, false},
      {true, kControlRescale, kButtonClicked, true},
      {true, kControlRescale, kFocus, true},
      {true, kControlScaleValue, kEditChanged, false},
      {true, kControlScaleSpin, kButtonClicked, false},
      {true, kControlDoublePolygons, kSelectionChanged, false},
      {true, kControlJoinMaterials, kButtonClicked, false},
      {false, kControlJoinMaterials, kButtonClicked, true},
      {false, kControlReadAnim, kButtonClicked, true},
      {false, kControlReadAnim, kDoubleClicked, false},
      {false, kControlAscii, kButtonClicked, false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.exportPage ? "export " : "import ") << c.control << " code " << c.code);
    RefDialog exportDialog = MakeDialog(ExportTemplate());
    RefDialog importDialog = MakeDialog(ImportTemplate());
    RefDialog& dialog = c.exportPage ? exportDialog : importDialog;
    // The page is not opened first, so any message to the parent can only come from this command.
    EXPECT_EQ(Command(dialog, c.exportPage, c.control, c.code), 0);
    if (!c.marks) {
      EXPECT_TRUE(dialog.parentMessages.empty());
      continue;
    }
    ASSERT_EQ(dialog.parentMessages.size(), 1u);
    EXPECT_EQ(dialog.parentMessages[0].message, kMessageSheetChanged);
    // The sheet message carries the page's own window in wParam, which tells the sheet which page
    // changed.
    EXPECT_EQ(dialog.parentMessages[0].wParam, reinterpret_cast<uintptr_t>(dialog.Window()));
    EXPECT_EQ(dialog.parentMessages[0].lParam, 0);
  }
}

TEST_F(OptionsPages, HelpAsksForEachPagesOwnFile) {
  RefDialog exportDialog = MakeDialog(ExportTemplate());
  RefDialog importDialog = MakeDialog(ImportTemplate());
  EXPECT_EQ(Send(exportDialog, true, kMessageHelp, 0, 0), 0);
  EXPECT_EQ(Send(importDialog, false, kMessageHelp, 0, 0), 0);
  EXPECT_EQ(services_.helpRequests(), (std::vector<std::string>{"exp_cob.htm", "imp_cob.htm"}));
}

TEST_F(OptionsPages, ProceduresAnswerNothingBeforeInitialisation) {
  // Undoes the initialisation done by SetUp, so the procedures find a blank module.
  Module() = ModuleState{};
  RefDialog dialog = MakeDialog(ExportTemplate());
  EXPECT_EQ(ExportPageProc(dialog.Window(), kMessageInitDialog, 0, 0), 0);
  EXPECT_EQ(ImportPageProc(dialog.Window(), kMessageHelp, 0, 0), 0);
  // "1" is the template's own text. An opened page would show the default "20", so this proves the
  // procedure left the dialog untouched.
  EXPECT_EQ(dialog.Find(kControlScaleValue)->text, "1");
  EXPECT_TRUE(services_.helpRequests().empty());
}

#if !defined(_WIN32)
// On Windows the procedures are given real windows (tests/wine/).
TEST_F(OptionsPages, TheDescribedProcedureRunsThePageOnItsDialog) {
  RefOptionsPage sheet;
  BuildExportPage(sheet);
  RefDialog dialog = MakeDialog(ExportTemplate());
  // Calls the page through the pointer in the descriptor, as a host would, so the procedure has to
  // find the RefDialog from its window value alone.
  const DialogProcedure procedure = sheet.pages()[0].pfnDlgProc;
  EXPECT_EQ(procedure(dialog.Window(), kMessageInitDialog, 0, 0), 1);
  EXPECT_EQ(dialog.Find(kControlScaleValue)->text, "20");
  dialog.Find(kControlScaleValue)->text = "12.5";
  DialogNotifyHeader header{nullptr, 0, static_cast<uint32_t>(kNotifyApply)};
  EXPECT_EQ(procedure(dialog.Window(), kMessageNotify, 0, reinterpret_cast<intptr_t>(&header)), 0);
  // The edited text went from the control through the apply notification into services_, the store
  // the module was initialised with.
  EXPECT_EQ(StoredFloat(kSettingScaleValue), 12.5f);
}
#endif
