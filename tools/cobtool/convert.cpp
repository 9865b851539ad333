/*
 * Answers the convert command with an error line and a failing status.
 */
#include "tools/cobtool/convert.h"

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"

int RunConvert(const CommandLine&, const std::string&, CobtoolOutput* output) {
  output->err += "cobtool: convert is not built yet\n";
  return kExitFileError;
}
