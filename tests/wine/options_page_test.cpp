// The options pages of the real DLL: the dialog templates in its resource
// section, and the pages Windows makes of them in a real property sheet,
// driven as a user drives them.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/settings.h"
#include "refhost/property_sheet.h"
#include "refhost/ref_options_page.h"
#include "tests/support/page_templates.h"
#include "tests/wine/loaded_dll.h"

namespace {

// The build stops if one of these constants differs from its value in the Windows headers, so code
// that uses them without those headers still speaks the real message numbers and styles.
static_assert(kMessageNotify == WM_NOTIFY && kMessageHelp == WM_HELP &&
              kMessageInitDialog == WM_INITDIALOG && kMessageCommand == WM_COMMAND);
static_assert(kMessageComboAddString == CB_ADDSTRING && kMessageComboGetSelection == CB_GETCURSEL &&
              kMessageComboSetSelection == CB_SETCURSEL);
static_assert(kMessageUpDownSetRange == UDM_SETRANGE && kMessageSheetChanged == PSM_CHANGED);
// PSN_APPLY is an unsigned expression, 0U-202 once worked out, so it needs the cast to become -202
// before it is compared as a signed code.
static_assert(kNotifyApply == static_cast<int32_t>(PSN_APPLY) && kApplyInvalid == PSNRET_INVALID &&
              kComboNoSelection == CB_ERR);
static_assert(style::kChild == WS_CHILD && style::kVisible == WS_VISIBLE &&
              style::kCaption == WS_CAPTION && style::kBorder == WS_BORDER &&
              style::kVScroll == WS_VSCROLL && style::kTabStop == WS_TABSTOP);
static_assert(style::kContextHelp == DS_CONTEXTHELP && style::kSetFont == DS_SETFONT &&
              style::k3dLook == DS_3DLOOK);
static_assert(style::kAutoCheckBox == BS_AUTOCHECKBOX && style::kReadOnly == ES_READONLY &&
              style::kLeftText == SS_LEFT && style::kIcon == SS_ICON &&
              style::kDropDownList == CBS_DROPDOWNLIST);
static_assert(style::kSetBuddyInt == UDS_SETBUDDYINT && style::kAlignRight == UDS_ALIGNRIGHT &&
              style::kAutoBuddy == UDS_AUTOBUDDY && style::kArrowKeys == UDS_ARROWKEYS);
// This compares the total size only; a change to the order of the fields would still pass.
static_assert(sizeof(DialogNotifyHeader) == sizeof(NMHDR));

// ORed into each control's tabled style, so a table entry may leave these two bits out.
constexpr uint32_t kControlStyle = WS_CHILD | WS_VISIBLE;
constexpr int kApplyButton = 0x3021;

// Gives one char for each wchar_t, with '?' for anything from 128 up, so accented text matches
// only an expected text that holds '?' in the same place.
std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  return narrow;
}

// The cast to unsigned char is needed because tolower is undefined for a negative char.
std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A DLGTEMPLATE read field by field.
class TemplateReader {
 public:
  // The reader holds no end of the data and checks none. Callers must make their reads in exactly
  // the layout's order and stop at its last field, since each read moves the cursor.
  explicit TemplateReader(const uint8_t* at) : at_(at) {}
  uint32_t Long() { return Take<uint32_t>(); }
  // Signed, for coordinates; Word reads the same two bytes as unsigned, for counts, ids and
  // characters.
  int Short() { return Take<int16_t>(); }
  unsigned Word() { return Take<uint16_t>(); }
  // A text, or an ordinal (0xFFFF then its number) given as "#number".
  std::string TextOrOrdinal() {
    // Peeks without moving the cursor. The words 0xFFFF 0x0080 are then both consumed and give
    // "#128".
    if (*reinterpret_cast<const uint16_t*>(at_) == 0xFFFF) {
      Word();
      return "#" + std::to_string(Word());
    }
    // The loop also consumes the closing zero, leaving the cursor on the next field. A lone zero
    // word, as for an absent menu, gives an empty text.
    std::wstring text;
    while (unsigned c = Word()) text.push_back(static_cast<wchar_t>(c));
    return Narrow(text);
  }
  void AlignToLong() {
    while (reinterpret_cast<uintptr_t>(at_) % 4 != 0) ++at_;
  }

 private:
  template <typename T>
  T Take() {
    // Copying the bytes avoids a misaligned load, since a four-byte field may follow an odd number
    // of words.
    T value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  const uint8_t* at_;
};

// Window classes that a template may give by number, written in decimal: 0x0080 arrives as "#128".
// A number not listed gives an empty name, which then fails the comparison with the table's class.
const char* ClassOfAtom(const std::string& ordinal) {
  if (ordinal == "#128") return "Button";
  if (ordinal == "#129") return "Edit";
  if (ordinal == "#130") return "Static";
  if (ordinal == "#133") return "ComboBox";
  return "";
}

// Walks the whole template with one cursor, so a field read too many or too few spoils the checks
// after it. A failed ASSERT leaves just this function; the calling test goes on to its next
// template.
void ExpectTemplate(HMODULE module, const DialogTemplate& want) {
  SCOPED_TRACE(testing::Message() << "dialog " << want.id);
  // 5 is RT_DIALOG. FindResourceW takes the name before the type, the other way round from
  // FindResourceExA.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(want.id), MAKEINTRESOURCEW(5));
  ASSERT_NE(found, nullptr);
  // The bytes belong to the loaded module and need no release, but must not be read after the DLL
  // is unloaded.
  TemplateReader read(static_cast<const uint8_t*>(LockResource(LoadResource(module, found))));
  EXPECT_EQ(read.Long(), want.style);
  EXPECT_EQ(read.Long(), 0u);  // extended style
  const unsigned count = read.Word();
  // A braced list is evaluated from left to right, which keeps these reads in the order x, y,
  // width, height. Arguments of a function call would carry no such promise.
  const int box[] = {read.Short(), read.Short(), read.Short(), read.Short()};
  EXPECT_EQ(std::vector<int>(box, box + 4),
            (std::vector<int>{want.x, want.y, want.width, want.height}));
  EXPECT_EQ(read.TextOrOrdinal(), "");  // no menu
  EXPECT_EQ(read.TextOrOrdinal(), "");  // the dialog class
  EXPECT_EQ(read.TextOrOrdinal(), want.caption);
  // The point size and the typeface after it are present in a template only when its style has
  // DS_SETFONT.
  EXPECT_EQ(read.Word(), 8u);
  EXPECT_EQ(read.TextOrOrdinal(), "MS Shell Dlg");
  // Must hold before the loop, which runs over the expected controls: with fewer in the resource,
  // the reader would run on past the template.
  ASSERT_EQ(count, want.controls.size());
  for (const TemplateControl& control : want.controls) {
    SCOPED_TRACE(testing::Message() << "control " << control.id << " " << control.text);
    // Each control's entry starts on a four-byte boundary, while the texts before it may end on
    // any even address.
    read.AlignToLong();
    EXPECT_EQ(read.Long(), kControlStyle | control.style);
    EXPECT_EQ(read.Long(), 0u);
    const int at[] = {read.Short(), read.Short(), read.Short(), read.Short()};
    EXPECT_EQ(std::vector<int>(at, at + 4),
              (std::vector<int>{control.x, control.y, control.width, control.height}));
    // Read as unsigned, so an id of 0xFFFF compares as 65535 and not as -1.
    EXPECT_EQ(static_cast<int>(read.Word()), control.id);
    // The class may be stored as a number or as text. Both are brought to a name, and case is
    // dropped because Windows ignores it in class names.
    std::string className = read.TextOrOrdinal();
    if (className[0] == '#') className = ClassOfAtom(className);
    EXPECT_EQ(LowerCase(className), LowerCase(control.className));
    // An icon control stores its icon's resource number in place of a text, so icon 101 reads as
    // "#101".
    EXPECT_EQ(read.TextOrOrdinal(),
              control.icon != 0 ? "#" + std::to_string(control.icon) : control.text);
    EXPECT_EQ(read.Word(), 0u);  // no creation data
  }
}

TEST_F(LoadedDll, CarriesTheTwoPageDialogsAsTheirTablesGiveThem) {
  ExpectTemplate(module(), ExportTemplate());
  ExpectTemplate(module(), ImportTemplate());
}

TEST_F(LoadedDll, CarriesIcon101In32By32With16Colours) {
  // 14 is RT_GROUP_ICON, the directory of an icon's images. Its header is made of words too, so
  // the template reader serves here as well.
  HRSRC found = FindResourceW(module(), MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
  ASSERT_NE(found, nullptr);
  TemplateReader group(static_cast<const uint8_t*>(LockResource(LoadResource(module(), found))));
  EXPECT_EQ(group.Word(), 0u);
  EXPECT_EQ(group.Word(), 1u);  // an icon
  EXPECT_EQ(group.Word(), 1u);  // one image
  // Width and height take one byte each, so 32 by 32 reads as the little-endian word 0x2020.
  const unsigned size = group.Word();
  EXPECT_EQ(size & 0xFF, 32u);
  EXPECT_EQ(size >> 8, 32u);
  // The high byte is a reserved field of the entry and is left out of the comparison.
  EXPECT_EQ(group.Word() & 0xFF, 16u);  // colours
  EXPECT_EQ(group.Word(), 1u);          // planes
  EXPECT_EQ(group.Word(), 4u);          // bits a pixel
  // The directory only describes the image; loading it shows that the image itself is there.
  // Without LR_SHARED the handle is the caller's, hence DestroyIcon.
  HICON icon = static_cast<HICON>(
      LoadImageW(module(), MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  DestroyIcon(icon);
}

// The DLL's pages in a modeless sheet, with the dialog services working on
// the real page windows.
class DllPages : public LoadedDll {
 protected:
  void TearDown() override {
    // The sheet goes before the DLL is unloaded, because destroying it still sends messages to
    // page procedures whose code lies in the DLL.
    if (sheetWindow_ != nullptr) DestroyWindow(sheetWindow_);
    LoadedDll::TearDown();
  }

  // The page of operation 5 or 9, open in its sheet.
  HWND OpenPage(intptr_t operation) {
    // ASSERT macros return void and can't be used in a function that returns a handle. Failures
    // are recorded with EXPECT and a null is returned, which each test must assert against before
    // it uses the page.
    const RegisteredFileType* type = library->FindFileType(u"cob");
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return nullptr;
    RefOptionsPage pages;
    EXPECT_EQ(type->descriptor.callback(nullptr, nullptr, &pages, operation), 1);
    sheet_ = std::make_unique<RefPropertySheet>(pages.pages(), L"Options");
    // Modeless, so that the call returns and the test can send its messages from the same thread.
    sheetWindow_ = sheet_->OpenModeless(nullptr);
    EXPECT_NE(sheetWindow_, nullptr) << "no sheet: Wine needs an X display (scripts/test.sh "
                                        "starts one)";
    if (sheetWindow_ == nullptr) return nullptr;
    // The controls are children of the page's dialog, not of the sheet, so GetDlgItem needs this
    // handle to find them.
    return reinterpret_cast<HWND>(SendMessageW(sheetWindow_, PSM_GETCURRENTPAGEHWND, 0, 0));
  }

  // The Apply button, unlike the page's controls, is a child of the sheet.
  bool ApplyEnabled() const { return IsWindowEnabled(GetDlgItem(sheetWindow_, kApplyButton)); }
  // PSM_APPLY acts like a press of Apply and gives TRUE only when the pages accept it.
  BOOL ApplySheet() const { return static_cast<BOOL>(SendMessageW(sheetWindow_, PSM_APPLY, 0, 0)); }
  // BM_CLICK makes the button toggle and notify its parent as a mouse click would; CheckDlgButton
  // would change the mark without telling the page.
  static void Click(HWND page, int control) {
    SendMessageW(GetDlgItem(page, control), BM_CLICK, 0, 0);
  }

  // Empty when nothing was stored, which differs from a stored 0. EXPECT_FALSE on the result
  // therefore tests for absence, not for the value.
  std::optional<int> StoredInt(const char* key) const {
    return services.FindIntSetting(kPluginId, key);
  }
  std::optional<float> StoredFloat(const char* key) const {
    return services.FindFloatSetting(kPluginId, key);
  }

  std::unique_ptr<RefPropertySheet> sheet_;
  // The sheet opened last. OpenPage overwrites it and TearDown destroys just this one, so a test
  // that opens a second page must destroy the first sheet itself.
  HWND sheetWindow_ = nullptr;
};

// Takes at most 511 characters. The zeroed buffer turns a failed call into an empty text.
std::wstring Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The styles Windows gives the window made from a template's control: in a
// DS_3DLOOK dialog an edit's border becomes a sunken edge
// (WS_EX_CLIENTEDGE), and a combo box hands its scroll bar to its list.
void ExpectWindowStyle(HWND window, const TemplateControl& control) {
  // Starts from the full tabled style, then drops the bits that Windows moves elsewhere for this
  // class.
  uint32_t want = kControlStyle | control.style;
  const uint32_t style = static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE));
  const uint32_t extended = static_cast<uint32_t>(GetWindowLongW(window, GWL_EXSTYLE));
  if (control.className == std::string("Edit") && (want & WS_BORDER) != 0) {
    want &= ~static_cast<uint32_t>(WS_BORDER);
    EXPECT_NE(extended & WS_EX_CLIENTEDGE, 0u);
  }
  if (control.className == std::string("ComboBox")) want &= ~static_cast<uint32_t>(WS_VSCROLL);
  // Asks only that the wanted bits are present; bits that Windows or the control adds are allowed.
  EXPECT_EQ(style & want, want);
}

void ExpectPageWindows(HWND page, const DialogTemplate& want) {
  std::vector<HWND> children;
  // The dialog manager makes the controls in template order and this walk goes from the top of the
  // Z order down, so child i can be paired with entry i of the table.
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  // Guards the indexing of want.controls below.
  ASSERT_EQ(children.size(), want.controls.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const TemplateControl& control = want.controls[i];
    SCOPED_TRACE(testing::Message() << "control " << i << " (" << control.id << ")");
    EXPECT_EQ(GetDlgCtrlID(children[i]), control.id);
    EXPECT_EQ(LowerCase(ClassName(children[i])), LowerCase(control.className));
    ExpectWindowStyle(children[i], control);
    // A combo box shows its choice, checked below.
    if (control.icon != 0) {
      // A non-zero handle shows that the static control found its icon in the DLL.
      EXPECT_NE(SendMessageW(children[i], STM_GETICON, 0, 0), 0);
    } else if (control.className != std::string("ComboBox")) {
      // This is the text after the page has put in its language's strings; the template's own text
      // is checked in ExpectTemplate.
      EXPECT_EQ(Narrow(Text(children[i])), control.localised);
    }
  }
}

// Reads by byte offset and not by field name, so the test checks the layout in memory whatever the
// struct calls its parts. The offset must leave four bytes within the descriptor.
uint32_t WordAt(const OptionsPageDescriptor& page, size_t offset) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(&page) + offset, sizeof word);
  return word;
}

TEST_F(LoadedDll, DescribesEachPageIn48Bytes) {
  const RegisteredFileType* type = library->FindFileType(u"scn");
  ASSERT_NE(type, nullptr);
  for (intptr_t operation : {kOperationExportPage, kOperationImportPage}) {
    SCOPED_TRACE(operation);
    RefOptionsPage pages;
    EXPECT_EQ(type->descriptor.callback(nullptr, nullptr, &pages, operation), 1);
    ASSERT_EQ(pages.pages().size(), 1u);
    const OptionsPageDescriptor& page = pages.pages()[0];
    EXPECT_EQ(WordAt(page, 0), 48u);
    EXPECT_EQ(WordAt(page, 4), 0x28u);
    EXPECT_EQ(WordAt(page, 8), static_cast<uint32_t>(library->moduleInstance()));
    EXPECT_EQ(WordAt(page, 12), operation == kOperationExportPage ? 20u : 21u);
    EXPECT_EQ(WordAt(page, 16), 0u);
    // The word at 20 is used directly as an address, which works because pointers are 32 bits wide
    // here.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(WordAt(page, 20))), L"General");
    MEMORY_BASIC_INFORMATION region = {};
    // For memory mapped from a module, AllocationBase is the module's handle. Equality shows that
    // the address at offset 24 points into the DLL and not into the test program.
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(WordAt(page, 24)), &region, sizeof region), 0u);
    EXPECT_EQ(region.AllocationBase, static_cast<void*>(module()));
    for (size_t offset = 28; offset < 48; offset += 4)
      EXPECT_EQ(WordAt(page, offset), 0u) << offset;
    EXPECT_EQ(std::vector<int>(pages.options(), pages.options() + 4),
              operation == kOperationExportPage ? (std::vector<int>{16, 0, 0, 0})
                                                : (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(DllPages, ExportPageWindowsHoldTheTemplatesControlsLocalised) {
  HWND page = OpenPage(kOperationExportPage);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page), L"Caligari Export");
  ExpectPageWindows(page, ExportTemplate());
  EXPECT_EQ(IsDlgButtonChecked(page, 301), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 302), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 305), BST_UNCHECKED);
  HWND spin = GetDlgItem(page, 304);
  // UDM_GETRANGE returns the upper limit in the low word and the lower in the high word, so this
  // means 1 to 200.
  EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(200, 1));
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(page, 303));
  HWND choices = GetDlgItem(page, 306);
  ASSERT_EQ(SendMessageW(choices, CB_GETCOUNT, 0, 0), 3);
  const wchar_t* names[] = {L"Never", L"For double sided surfaces", L"Always"};
  for (int i = 0; i < 3; ++i) {
    wchar_t text[64] = {};
    SendMessageW(choices, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), names[i]);
  }
  EXPECT_EQ(SendMessageW(choices, CB_GETCURSEL, 0, 0), 0);
  // Filling the controls when the page opens must not count as a change by the user.
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(DllPages, ImportPageWindowsHoldTheTemplatesControlsLocalised) {
  HWND page = OpenPage(kOperationImportPage);
  ASSERT_NE(page, nullptr);
  ExpectPageWindows(page, ImportTemplate());
  EXPECT_EQ(IsDlgButtonChecked(page, 308), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 309), BST_CHECKED);
}

TEST_F(DllPages, OnlyAClickOnACheckBoxEnablesTheSheetsApply) {
  HWND page = OpenPage(kOperationExportPage);
  ASSERT_NE(page, nullptr);
  SetDlgItemTextW(page, 303, L"30");
  // CB_SETCURSEL sends the page no CBN_SELCHANGE, so this sets the choice without the notice a
  // user's pick would send.
  SendDlgItemMessageW(page, 306, CB_SETCURSEL, 1, 0);
  EXPECT_FALSE(ApplyEnabled());
  Click(page, 301);
  EXPECT_EQ(IsDlgButtonChecked(page, 301), BST_CHECKED);
  EXPECT_TRUE(ApplyEnabled());
  // A click only marks the page as changed; storing waits for Apply.
  EXPECT_FALSE(StoredInt(kSettingAscii));
}

TEST_F(DllPages, ApplyThroughTheSheetStoresTheExportSettings) {
  HWND page = OpenPage(kOperationExportPage);
  ASSERT_NE(page, nullptr);
  // 301 and 305 start unchecked, so one click turns each on. 302 starts checked and isn't touched,
  // yet its 1 is stored too.
  Click(page, 301);
  Click(page, 305);
  SetDlgItemTextW(page, 303, L"12.5");
  SendDlgItemMessageW(page, 306, CB_SETCURSEL, 2, 0);
  EXPECT_TRUE(ApplySheet());
  EXPECT_EQ(StoredInt(kSettingAscii), 1);
  EXPECT_EQ(StoredInt(kSettingRescale), 1);
  EXPECT_EQ(StoredInt(kSettingMoveAxis), 1);
  // 12.5 has an exact float value, so plain equality holds.
  EXPECT_EQ(StoredFloat(kSettingScaleValue), 12.5f);
  EXPECT_EQ(StoredInt(kSettingDoublePolygons), 2);
  EXPECT_TRUE(services.messages().empty());
}

TEST_F(DllPages, ARefusedScaleKeepsThePageOpenWithNothingStored) {
  HWND page = OpenPage(kOperationExportPage);
  ASSERT_NE(page, nullptr);
  Click(page, 301);
  // 150 lies within the spin control's 1 to 200 but above the page's own limit of 100, so the
  // refusal comes from the check made on Apply.
  SetDlgItemTextW(page, 303, L"150");
  EXPECT_FALSE(ApplySheet());
  EXPECT_TRUE(IsWindow(page));
  // The changed check box is waiting as well. A refused scale must hold back all the settings, not
  // just its own.
  for (const SettingEntry& entry : kSettingsTable) {
    EXPECT_FALSE(StoredInt(entry.key) || StoredFloat(entry.key)) << entry.key;
  }
  ASSERT_EQ(services.messages().size(), 1u);
  EXPECT_EQ(services.messages()[0].text, "'150' is out of range: enter a number from 0.01 to 100.");
}

TEST_F(DllPages, ApplyThroughTheSheetStoresTheImportSettings) {
  HWND page = OpenPage(kOperationImportPage);
  ASSERT_NE(page, nullptr);
  // 308 starts checked, so the click clears it and 0 is stored; 309 keeps its initial 1.
  Click(page, 308);
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_TRUE(ApplySheet());
  EXPECT_EQ(StoredInt(kSettingJoinMaterials), 0);
  EXPECT_EQ(StoredInt(kSettingReadAnim), 1);
}

TEST_F(DllPages, HelpOnEachPageAsksForItsFile) {
  HELPINFO help{sizeof help, HELPINFO_WINDOW, 0, nullptr, 0, {0, 0}};
  HWND exportPage = OpenPage(kOperationExportPage);
  ASSERT_NE(exportPage, nullptr);
  SendMessageW(exportPage, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  // Closed here because the next OpenPage replaces sheetWindow_, and TearDown would then no longer
  // know of this sheet.
  DestroyWindow(sheetWindow_);
  HWND importPage = OpenPage(kOperationImportPage);
  ASSERT_NE(importPage, nullptr);
  SendMessageW(importPage, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  EXPECT_EQ(services.helpRequests(), (std::vector<std::string>{"exp_cob.htm", "imp_cob.htm"}));
}

}  // namespace
