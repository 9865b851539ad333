#include "tools/cobtool/cobtool.h"

#include <exception>
#include <new>

#include "tools/cobtool/command_line.h"
#include "tools/cobtool/convert.h"
#include "tools/cobtool/dump.h"
#include "tools/cobtool/info.h"
#include "tools/cobtool/options_command.h"
#include "tools/cobtool/settings_command.h"
#include "tools/cobtool/version_command.h"

namespace {

int RunCommand(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(arguments, &line, &error)) {
    output->err += "cobtool: " + error + "\n" + UsageText();
    return kExitUsage;
  }
  switch (line.command) {
    case CobtoolCommand::kHelp:
      output->out += UsageText();
      return kExitDone;
    case CobtoolCommand::kVersion:
      return RunVersion(line, executablePath, output);
    case CobtoolCommand::kDump:
      return RunDump(line, output);
    case CobtoolCommand::kInfo:
      return RunInfo(line, executablePath, output);
    case CobtoolCommand::kConvert:
      return RunConvert(line, executablePath, output);
    case CobtoolCommand::kSettings:
      return RunSettings(line, output);
    case CobtoolCommand::kOptions:
      return RunOptions(line, executablePath, output);
  }
  return kExitUsage;
}

}  // namespace

int RunCobtool(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output) {
  // Whatever a file asks for, the run ends with one of the three statuses.
  try {
    return RunCommand(arguments, executablePath, output);
  } catch (const std::bad_alloc&) {
    output->err += "cobtool: out of memory\n";
  } catch (const std::exception& failure) {
    output->err += std::string("cobtool: ") + failure.what() + "\n";
  }
  return kExitFileError;
}
