#include "tools/cobtool/info.h"

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"

int RunInfo(const CommandLine&, const std::string&, CobtoolOutput* output) {
  output->err += "cobtool: info is not built yet\n";
  return kExitFileError;
}
