#include "tools/cobtool/cobtool.h"

#include "tools/cobtool/command_line.h"
#include "tools/cobtool/convert.h"
#include "tools/cobtool/dump.h"
#include "tools/cobtool/info.h"
#include "tools/cobtool/options_command.h"
#include "tools/cobtool/settings_command.h"

int RunCobtool(const std::vector<std::string>& arguments, const std::string& executablePath,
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
