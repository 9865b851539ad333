/*
 * Reads many files on several threads and prints one row for each, then a total. RunInfoBatch
 * collects the inputs, gives each a Reading of its own, and lets RunEach call ReadGuarded on them
 * by index. The threads share only the host, which pluginLock guards. Error text and totals are
 * gathered afterwards on the calling thread, so output follows the input order whichever file
 * finishes first.
 */
#include "tools/cobtool/commands/info_batch.h"

#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/batch_threads.h"
#include "tools/cobtool/commands/info.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/inputs.h"
#include "tools/cobtool/gltf/gltf_input.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/output/file_summary.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// One file's row and its error text. The text is held here rather than written at once, so that
// lines from different threads cannot mix.
struct Reading {
  FileSummary summary;
  std::string errors;  // for standard error
};

void Read(const CommandLine& line, PluginHost& host, std::mutex& pluginLock, InputKind kind,
          Reading* reading) {
  FileSummary& summary = reading->summary;
  SceneImport import;
  InputStream stream;
  if (IsGltfInput(summary.file)) {
    if (!ReadGltfToLookAt(summary.file, &import, &reading->errors, kind)) {
      // OpenInputFile and ReadGltfToLookAt tell the reason only as error text, so the row's status
      // is taken back out of that text.
      summary.status = LastLineAbout(summary.file, reading->errors);
      return;
    }
  } else {
    stream = OpenInputFile(summary.file, &reading->errors, kind);
    if (!stream) {
      summary.status = LastLineAbout(summary.file, reading->errors);
      return;
    }
    // The lock is held to the end of this block, so it covers the import alone. Opening files,
    // reading glTF and summarising run side by side.
    const std::lock_guard<std::mutex> turn(pluginLock);
    ImportStream(host, *stream, &import);
  }
  summary.messages = static_cast<int64_t>(import.messages.size());
  if (import.RanOutOfMemory()) {
    summary.status = kImportOutOfMemory;
    reading->errors += MessageAbout(summary.file, summary.status);
    return;
  }
  if (import.HeaderFailed()) {
    ReportHeaderFailure(summary.file, import.messages, line.verbose, &reading->errors);
    summary.status = LastLineAbout(summary.file, reading->errors);
    return;
  }
  SummariseScene(*import.scene, &summary);
  if (IsGltfInput(summary.file)) {
    summary.ascii = !HasExtension(summary.file, ".glb");
    summary.kind = "glTF";
  }
  if (import.ReadError()) {
    // The row is already filled with what was read before the stop. Returning here leaves read
    // unset, which marks the file as not wholly read.
    const ImportStop stop = WhereImportStopped(*stream);
    summary.status = "import " + ListingEndSentence(stop.end, stop.offset);
    reading->errors += MessageAbout(summary.file, summary.status);
    return;
  }
  summary.read = true;
}

// One file read, whatever fails in it: its own failure, not the listing's.
void ReadGuarded(const CommandLine& line, PluginHost& host, std::mutex& pluginLock, InputKind kind,
                 Reading* reading) {
  // An exception ends here as this file's status, so the worker can go on to the next index.
  try {
    Read(line, host, pluginLock, kind, reading);
    return;
  } catch (const std::bad_alloc&) {
    reading->summary.status = "out of memory";
  } catch (const std::exception& error) {
    reading->summary.status = std::string("not read: ") + error.what();
  }
  reading->summary.read = false;
  reading->errors += MessageAbout(reading->summary.file, reading->summary.status);
}

std::string Rendered(const CommandLine& line, const std::vector<Reading>& readings,
                     const SummaryTotals& totals) {
  std::string text;
  // With --json, rows A and B and totals T give {"files": [A, B], "summary": T}; no files give an
  // empty array.
  if (line.json) {
    text = "{\"files\": [";
    for (size_t i = 0; i < readings.size(); ++i) {
      text += (i > 0 ? ", " : "") + FileSummaryJson(readings[i].summary);
    }
    return text + "], \"summary\": " + TotalsJson(totals) + "}\n";
  }
  if (line.jsonLines) {
    for (const Reading& reading : readings) text += FileSummaryJson(reading.summary) + "\n";
    return text + "{\"summary\": " + TotalsJson(totals) + "}\n";
  }
  for (const Reading& reading : readings) text += FileSummaryText(reading.summary);
  return text + TotalsText(totals);
}

}  // namespace

// One file is listed this way too when jobs is not 0: "--jobs 4 a.cob" gives a row, not the
// detailed view.
bool WantsInfoBatch(const CommandLine& line) {
  return line.inputs.size() > 1 || line.recursive || line.jsonLines || line.jobs != 0;
}

int RunInfoBatch(const CommandLine& line, PluginHost& host, CobtoolOutput* output) {
  Inputs inputs;
  const FolderTaking taking =
      line.recursive ? FolderTaking::kWithSubfolders : FolderTaking::kRefused;
  const bool allTaken =
      CollectInputs(line.inputs, taking, kInfoInputExtensions, &inputs, &output->err) == 0;
  // Sized before the threads start and not resized after, so the addresses handed to them stay
  // valid.
  std::vector<Reading> readings(inputs.files.size());
  for (size_t i = 0; i < readings.size(); ++i) readings[i].summary.file = inputs.files[i].path;

  std::mutex pluginLock;
  RunEach(line.jobs, readings.size(), [&](size_t i) {
    ReadGuarded(line, host, pluginLock, inputs.files[i].kind, &readings[i]);
  });

  SummaryTotals totals;
  for (const Reading& reading : readings) {
    totals.Add(reading.summary);
    output->err += reading.errors;
  }
  output->out += Rendered(line, readings, totals);
  // A refused name, such as a folder without -r, fails the run even when every collected file was
  // read.
  return allTaken && totals.failed == 0 ? kExitDone : kExitFileError;
}
