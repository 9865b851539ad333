/*
 * Shows the plug-in's own export or import page and stores what was changed on it. On Windows,
 * RunOptions loads the settings file into the plug-in's store, runs the page as a modal sheet,
 * then compares the store before and after to decide whether to write. The path and the display
 * are checked before the plug-in is started, so those failures cost nothing. Other builds only
 * answer with a message.
 */
#include "tools/cobtool/commands/options.h"

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/output/message_line.h"

#if defined(_WIN32)
#include <windows.h>

#include "refhost/property_sheet.h"
#include "refhost/ref_options_page.h"
#include "tools/cobtool/files/settings_file.h"
#include "tools/cobtool/hosting/plugin_host.h"

namespace {

// A value the page refuses is told at once, while the page stays open.
void ShowMessagesInABox(RefServices& services) {
  // The box is owned by the thread's active window, so the page cannot be used until the message
  // is closed. The listener captures nothing and so holds no reference that could go stale.
  services.SetMessageListener([](const ReportedMessage& message) {
    std::wstring text(message.text.begin(), message.text.end());
    MessageBoxW(GetActiveWindow(), text.c_str(), L"cobtool", MB_OK | MB_ICONWARNING);
  });
}

// A session with no display to draw on (a service's, or Wine without an X
// display) makes no window: the sheet would come back as if cancelled.
bool HasDisplay() {
  USEROBJECTFLAGS flags = {};
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr ||
      !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
      (flags.dwFlags & WSF_VISIBLE) == 0) {
    return false;
  }
  // A visible station is not proof enough, so a window is really made. The 1 by 1 popup lacks
  // WS_VISIBLE, so nothing appears before it is destroyed.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

void ReportHelpRequests(const RefServices& services, std::string* errors) {
  for (const std::string& file : services.helpRequests()) {
    *errors +=
        MessageLine("the page asked for its help, " + file + ", which cobtool does not have");
  }
}

}  // namespace

int RunOptions(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output) {
  const std::string path = SettingsFilePath();
  if (path.empty()) {
    output->err += MessageLine("no place for the settings file: set COBTOOL_SETTINGS or APPDATA");
    return kExitFileError;
  }
  if (!HasDisplay()) {
    output->err +=
        MessageLine("options " + line.page + ": there is no display to show the page on");
    return kExitFileError;
  }
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(ChosenPluginPath(line.pluginPath, executablePath), &output->err);
  if (!host) return kExitFileError;
  RefServices& services = host->services();
  const StoredSettings stored = ReadSettingsFile(path, &output->err);
  PutIntoStore(stored, services, host->pluginId());
  // Read back from the store rather than taken from the file, so both sides of the later
  // comparison have come through TakeFromStore. A difference in form between file and store then
  // does not count as a change.
  const StoredSettings before = TakeFromStore(services, host->pluginId());

  const bool exportPage = line.page == "export";
  RefOptionsPage pages;
  if (host->BuildPage(pages, exportPage ? kOperationExportPage : kOperationImportPage) == 0 ||
      pages.pages().empty()) {
    output->err += MessageLine("the plug-in built no " + line.page + " page");
    return kExitFileError;
  }
  ShowMessagesInABox(services);
  RefPropertySheet sheet(pages.pages(), exportPage ? L"Export options" : L"Import options");
  const intptr_t shown = sheet.RunModal(nullptr);
  // Removed as soon as the sheet is closed, so messages after this point open no box.
  services.SetMessageListener(nullptr);
  ReportHelpRequests(services, &output->err);
  // Only a negative result is a failure. A cancelled sheet is not told apart from an accepted one:
  // both go on to the comparison.
  if (shown < 0) {
    output->err += MessageLine("the " + line.page + " page could not be shown");
    return kExitFileError;
  }

  StoredSettings after = TakeFromStore(services, host->pluginId());
  if (after.values == before.values) {
    output->out += "nothing changed; " + path + " is left as it was\n";
    return kExitDone;
  }
  // The page holds the plug-in's settings only; cobtool's own stay.
  if (auto folders = stored.values.find(kSettingTexturePath); folders != stored.values.end()) {
    // The file is written from this set, so the texture folders have to be carried over from what
    // was read. Insert adds them only when the key is absent.
    after.values.insert(*folders);
  }
  std::string error;
  if (!WriteSettingsFile(path, after, &error)) {
    output->err += MessageLine(error);
    return kExitFileError;
  }
  output->out += "stored the " + line.page + " settings in " + path + "\n";
  return kExitDone;
}

#else

// Refuses before looking at any settings, so the file is not touched.
int RunOptions(const CommandLine& line, const std::string&, CobtoolOutput* output) {
  output->err +=
      MessageLine("options " + line.page +
                  " shows the plug-in's own page, which needs the Windows build (cobtool.exe "
                  "with cobfilter.dll on a display); this build has no display to show it on");
  return kExitFileError;
}

#endif
