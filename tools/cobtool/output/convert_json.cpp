/*
 * Reports a batch of conversions as one JSON document. ConvertedEntry turns a conversion's exit
 * status into an entry; ConvertJson writes the entries in order, tallies their results and ends
 * with a summary. For written files WriteContents opens the output again and counts what it holds,
 * so the files must be complete on disk by then.
 */
#include "tools/cobtool/output/convert_json.h"

#include "tools/cobtool/command_line.h"
#include "tools/cobtool/gltf/written_gltf.h"
#include "tools/cobtool/hosting/written_contents.h"
#include "common/json_writer.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

const char* StatusWord(ConvertResult result) {
  switch (result) {
    case ConvertResult::kWritten:
      return "written";
    case ConvertResult::kFailed:
      return "failed";
    case ConvertResult::kSkipped:
      break;
  }
  return "skipped";
}

void WriteContents(const ConvertedFile& file, JsonWriter& json) {
  json.Key("contents");
  GltfContents gltf;
  WrittenContents cob;
  // The format flag is tested first, so just the matching reader runs. A file that cannot be
  // counted gets null for its contents, while its status stays "written".
  if (file.gltf && CountGltfFile(file.output, &gltf)) {
    json.BeginObject().Key("nodes").Int(gltf.nodes).Key("meshes").Int(gltf.meshes);
    json.Key("materials").Int(gltf.materials).Key("animations").Int(gltf.animations).EndObject();
  } else if (!file.gltf && CountWrittenFile(file.output, &cob)) {
    json.BeginObject().Key("objects").Int(cob.objects).Key("materials").Int(cob.materials);
    json.Key("keys").Int(cob.keys).EndObject();
  } else {
    json.Null();
  }
}

}  // namespace

std::string ConvertJson(const std::vector<ConvertedFile>& files, size_t otherFiles,
                        size_t refusedNames) {
  size_t counts[3] = {0, 0, 0};
  JsonWriter json;
  json.BeginObject().Key("files").BeginArray();
  for (const ConvertedFile& file : files) {
    // The result serves as an array index, so the enumerators' values must stay within 0 to 2.
    ++counts[static_cast<int>(file.result)];
    // The output key is left waiting for its value, which either branch below supplies.
    json.BeginObject().Key("input").String(file.input).Key("output");
    if (file.output.empty()) {
      json.Null();
    } else {
      json.String(file.output);
    }
    json.Key("status").String(StatusWord(file.result)).Key("reason");
    if (file.result == ConvertResult::kWritten) {
      json.Null();
      WriteContents(file, json);
    } else {
      json.String(file.reason).Key("contents").Null();
    }
    json.EndObject();
  }
  const auto count = [&](ConvertResult result) {
    return static_cast<int64_t>(counts[static_cast<int>(result)]);
  };
  json.EndArray().Key("summary").BeginObject();
  const auto refused = static_cast<int64_t>(refusedNames);
  // Refused names have no entry in the list but count as files and as failures; otherFiles add to
  // skipped alone. Two written, one failed, one refused and five others give files 4, written 2,
  // failed 2, skipped 5.
  json.Key("files").Int(static_cast<int64_t>(files.size()) + refused);
  json.Key("written").Int(count(ConvertResult::kWritten));
  json.Key("failed").Int(count(ConvertResult::kFailed) + refused);
  json.Key("skipped").Int(count(ConvertResult::kSkipped) + static_cast<int64_t>(otherFiles));
  json.EndObject().EndObject();
  return json.text() + "\n";
}

// Any status but kExitDone makes a failed entry, which still carries the output name and draws its
// reason from the error text.
ConvertedFile ConvertedEntry(const std::string& input, const std::string& output, bool gltf,
                             int status, const std::string& errors) {
  if (status == kExitDone) return {input, output, ConvertResult::kWritten, gltf, {}};
  return {input, output, ConvertResult::kFailed, gltf, LastLineAbout(input, errors)};
}
