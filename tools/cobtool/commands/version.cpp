#include "tools/cobtool/commands/version.h"

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/hosting/plugin_host.h"

// The build passes COB_VERSION (the project's) and COB_LIBRARY_VERSIONS
// ("NAME VERSION, ...", empty when no library is built in).

int RunVersion(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output) {
  output->out += "cobtool " COB_VERSION "\n";
  const std::string path = ChosenPluginPath(line.pluginPath, executablePath);
  std::unique_ptr<PluginHost> host = PluginHost::Start(path, &output->err);
  int status = kExitDone;
  if (host) {
    const std::string version = host->EntryText(kCommandVersion);
    const std::string description = host->EntryText(kCommandDescription);
    output->out += "plug-in " + (version.empty() ? std::string("(no version)") : version);
    if (!description.empty()) output->out += " \"" + description + "\"";
    output->out += ", " + path + "\n";
  } else {
    // The rest is still worth showing; the status says the plug-in is amiss.
    output->out += "plug-in not loaded, " + path + "\n";
    status = kExitFileError;
  }
  const std::string libraries = COB_LIBRARY_VERSIONS;
  if (!libraries.empty()) output->out += "built in: " + libraries + "\n";
  return status;
}
