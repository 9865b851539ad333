/*
 * Takes a command line from raw arguments to an exit status, with all text gathered in a
 * CobtoolOutput. RunCobtool calls RunGuarded, which turns exceptions into messages around
 * RunCommand, where the line is parsed and handed to its command. If the run failed without
 * standard output and JSON was asked for, the gathered error text is reshaped into a JSON object.
 */
#include "tools/cobtool/cobtool.h"

#include <exception>
#include <new>

#include "common/json_writer.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/convert.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/commands/info.h"
#include "tools/cobtool/commands/options.h"
#include "tools/cobtool/commands/settings.h"
#include "tools/cobtool/commands/version.h"
#include "tools/cobtool/help_text.h"
#include "tools/cobtool/output/message_line.h"

namespace {

int RunCommand(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(arguments, &line, &error)) {
    // The hint depends on line.command, which the parser sets before it reads the options, so it
    // is usable although parsing failed.
    output->err += MessageLine(error) + UsageErrorHint(line.command);
    return kExitUsage;
  }
  switch (line.command) {
    case CobtoolCommand::kHelp:
      output->out += CommandHelp(line.helpTopic);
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

// Searches the raw arguments because the parser may have failed before it reached the option.
// After "--" the arguments are files, so the search ends there.
bool AsksForJson(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--json" || argument == "--jsonl") return true;
  }
  return false;
}

// A program reading --json output learns of a failure that printed nothing
// there: {"error": FIRST LINE, "status": N, "messages": [EVERY LINE]}, each
// line of standard error without the "cobtool: " it starts with.
std::string JsonFailure(const std::string& errors, int status) {
  std::vector<std::string> lines;
  // "cobtool: bad\nhint\n" gives "bad" and "hint". The last line feed adds no empty line, since
  // start then equals the size.
  for (size_t start = 0; start < errors.size();) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(start, end - start);
    if (line.starts_with(kMessageStart)) line.erase(0, kMessageStart.size());
    lines.push_back(line);
    start = end + 1;
  }
  JsonWriter json;
  json.BeginObject().Key("error").String(lines.empty() ? "failed" : lines[0]);
  json.Key("status").Int(status).Key("messages").BeginArray();
  for (const std::string& line : lines) json.String(line);
  json.EndArray().EndObject();
  return json.text() + "\n";
}

int RunGuarded(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output) {
  // Whatever a file asks for, the run ends with one of the three statuses.
  try {
    // bad_alloc is itself a std::exception, so its handler must come first to be reached.
    return RunCommand(arguments, executablePath, output);
  } catch (const std::bad_alloc&) {
    output->err += MessageLine("out of memory");
  } catch (const std::exception& failure) {
    output->err += MessageLine(failure.what());
  }
  return kExitFileError;
}

}  // namespace

int RunCobtool(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output) {
  const int status = RunGuarded(arguments, executablePath, output);
  // Standard output must still be empty: an object added after partial output would spoil what the
  // reader parses.
  if (status != kExitDone && output->out.empty() && AsksForJson(arguments)) {
    output->out = JsonFailure(output->err, status);
  }
  return status;
}
