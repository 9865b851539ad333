/*
 * Swaps '#n' texts in a live dialog for string table entries, and reads control texts back as
 * bytes. Localise treats the dialog's caption first and then its child windows, both through
 * LocaliseOne; a text that finds no entry stays as it is.
 */
#if defined(_WIN32)
#include <windows.h>

#include <string>

#include "refhost/dialog_window.h"

namespace dialogwindow {

namespace {

// A '#n' text is plain ASCII: anything wider is no reference.
std::string NarrowAscii(const std::wstring& text) {
  std::string narrow;
  for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  return narrow;
}

std::wstring WindowText(HWND window) {
  // One more than the length, because GetWindowTextW also writes a terminator; the resize then
  // cuts to the characters really copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void LocaliseOne(HWND window, const StringTable& strings) {
  const std::u16string* entry = strings.FindReference(NarrowAscii(WindowText(window)));
  if (entry != nullptr) SetWindowTextW(window, reinterpret_cast<const wchar_t*>(entry->c_str()));
}

BOOL CALLBACK LocaliseChild(HWND child, LPARAM strings) {
  LocaliseOne(child, *reinterpret_cast<const StringTable*>(strings));
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

}  // namespace

bool Localise(void* window, const StringTable& strings) {
  HWND dialog = static_cast<HWND>(window);
  if (!IsWindow(dialog)) return false;
  LocaliseOne(dialog, strings);
  EnumChildWindows(dialog, LocaliseChild, reinterpret_cast<LPARAM>(&strings));
  return true;
}

bool ControlText(void* window, int control, std::string* text) {
  HWND item = GetDlgItem(static_cast<HWND>(window), control);
  if (item == nullptr) return false;
  const std::wstring wide = WindowText(item);
  text->clear();
  // Codes below 256 become one byte each; wider ones become '?'.
  for (wchar_t c : wide) text->push_back(c < 256 ? static_cast<char>(c) : '?');
  return true;
}

}  // namespace dialogwindow
#endif
