#include "tools/cobtool/commands/convert.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/settings.h"
#include "common/number_text.h"
#include "common/utf8_path.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_keyframes.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/batch_convert.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/output_folder.h"
#include "tools/cobtool/files/replace_file.h"
#include "tools/cobtool/files/settings_file.h"
#include "tools/cobtool/gltf/gltf_input.h"
#include "tools/cobtool/gltf/gltf_output.h"
#include "tools/cobtool/gltf/images_beside.h"
#include "tools/cobtool/hosting/carried_chunks.h"
#include "tools/cobtool/hosting/key_rounding.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_file.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/hosting/unread_chunks.h"
#include "tools/cobtool/hosting/written_contents.h"
#include "tools/cobtool/hosting/written_ids.h"
#include "tools/cobtool/output/convert_json.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// What a trueSpace input gives its output beyond the imported scene.
struct TrueSpaceInput {
  InputChunks chunks;
  MaterialNumbers numbers;  // taken before the export renumbers them
  bool carried = false;     // the output kept the chunks the import skips
};

// The export's shader boxes, where the input's own cannot take their place.
constexpr char kExportShaderBoxes[] =
    "the shader boxes are the export's own (ambient 0.1, diffuse 0.75, specular 0.5)";

// What the export leaves out of the scene, said in one sentence; empty when
// it leaves nothing out.
std::string LightsAndCamerasLeftOut(HostScene& scene) {
  int lights = 0;
  int cameras = 0;
  const HostList* objects = scene.Objects();
  for (int i = 0; i < objects->Count(); ++i) {
    const uint16_t kind = ListItem<HostObject>(objects, i)->Kind();
    if (kind == kKindLight) ++lights;
    if (kind == kKindCamera) ++cameras;
  }
  if (lights == 0 && cameras == 0) return {};
  std::string left;
  if (lights > 0) left = Counted(lights, "light", "lights");
  if (cameras > 0) left += (left.empty() ? "" : " and ") + Counted(cameras, "camera", "cameras");
  left += lights + cameras == 1 ? " is" : " are";
  return left + " not written: the object file export has no lights or cameras";
}

// ": 3 objects, 1 material, 0 keys" as the file at path holds them; empty
// when it cannot be read back.
std::string WrittenCounts(const std::string& path) {
  WrittenContents contents;
  if (!CountWrittenFile(path, &contents)) return {};
  return ": " + Counted(contents.objects, "object", "objects") + ", " +
         Counted(contents.materials, "material", "materials") + ", " +
         Counted(contents.keys, "key", "keys");
}

float ToThousandths(double value) { return static_cast<float>(std::round(value * 1000) / 1000); }

// What the export with animation does differently, for standard error.
void ReportAnimation(const CommandLine& line, const std::string& output,
                     const KeyRounding& rounding, float framesPerSecond, std::string* errors) {
  const std::string prefix = MessagePrefix(output) + "warning: ";
  if (rounding.moved > 0) {
    *errors += prefix + "rounding to whole frames at " + FloatText(framesPerSecond) +
               " per second moved " + std::to_string(rounding.moved) + " of " +
               std::to_string(rounding.keys) + " key times, by at most " +
               FloatText(ToThousandths(rounding.largestMove)) + " frame\n";
  }
  if (line.rescalePercent || line.moveAxis) {
    *errors += prefix +
               "the animation is saved, so --rescale and --move-axis have no effect "
               "(--no-animation drops the keys)\n";
  }
}

std::unique_lock<std::mutex> TakeTurn(std::mutex* pluginLock) {
  return pluginLock ? std::unique_lock<std::mutex>(*pluginLock) : std::unique_lock<std::mutex>();
}

int ExportCob(const CommandLine& line, const std::string& input, const std::string& output,
              SceneImport& import, TrueSpaceInput* trueSpace, PluginHost& host,
              std::mutex* pluginLock, const PlacingStep& beside, CobtoolOutput* report) {
  RefScene& scene = *import.scene;
  const bool sceneFile = WritesSceneFile(line, output);
  // A scene file says its frame rate; an object file's keys are read at
  // the default one, so their times stay in seconds.
  const float framesPerSecond =
      sceneFile ? SceneFileFrameRate(scene) : RefKeyframes::kFramesPerSecond;
  const KeyRounding rounding = RoundKeyTimes(scene, framesPerSecond);
  const std::unique_lock<std::mutex> turn = TakeTurn(pluginLock);
  const ExportChoice choice =
      ApplyExportSettings(line, DocumentAscii(scene).value_or(false), rounding.keys > 0, host);
  host.services().ClearMessages();
  host.services().SetKeyFramesPerSecond(framesPerSecond);
  std::string error;
  // In its own form a file keeps what the import does not read.
  const bool carry = trueSpace && !line.dropUnread && choice.ascii == trueSpace->chunks.ascii &&
                     trueSpace->chunks.HasAny();
  const StreamWriter exportScene = [&](HostStream& stream, std::string* failure) {
    // A scene file is the object export with the scene's own chunks added,
    // a carrying one either of them with the input's chunks added.
    MemoryStream objects;
    MemoryStream sceneBytes;
    const bool direct = !sceneFile && !carry;
    if (host.Export(direct ? stream : objects, scene) == 1) {
      if (direct) return true;
      RefServices unheard;
      WrittenIds ids = ExportedIds(scene);
      HostStream& sceneOut = carry ? sceneBytes : stream;
      bool done = !sceneFile || WriteSceneFile(objects, scene, unheard, choice.ascii, sceneOut, &ids);
      if (done && carry) {
        done = WriteCarriedChunks(sceneFile ? sceneBytes : objects, trueSpace->chunks, scene, ids,
                                  trueSpace->numbers, unheard, stream);
      }
      if (done) return true;
    }
    *failure = output + ": the plug-in's export failed";
    // The reference host's keyframe module is always there: the export
    // fails only on a node with more keys than the file holds.
    if (choice.animation) *failure += " (--no-animation writes the scene without its keys)";
    return false;
  };
  // "-" is standard output: the file's bytes go there, and nothing else.
  const bool toStandardOutput = output == "-";
  const bool written = toStandardOutput ? WriteToText(exportScene, &report->out, &error)
                                        : ReplaceFile(output, exportScene, &error, beside);
  ReportMessages(output, host.services().messages(), &report->err);
  if (!written) {
    report->err += MessageLine(error + "; " + output + " is left as it was");
    return kExitFileError;
  }
  const std::string leftOut = sceneFile ? std::string() : LightsAndCamerasLeftOut(scene);
  if (!leftOut.empty()) report->err += MessageAbout(input, leftOut);
  if (trueSpace) trueSpace->carried = carry;
  if (trueSpace ? !carry && !line.dropUnread && trueSpace->chunks.shaderBoxes > 0
                : scene.Materials()->Count() > 0) {
    report->err += MessageAbout(
        input,
        std::string(kExportShaderBoxes) +
            (trueSpace ? ": the file's own are kept in its own form only" : ": glTF has none"));
  }
  if (choice.animation && rounding.keys > 0)
    ReportAnimation(line, output, rounding, framesPerSecond, &report->err);
  if (toStandardOutput) return kExitDone;
  report->out += "wrote " + EscapedName(output) + " (" + (choice.ascii ? "ascii" : "binary") +
                 " form)" + WrittenCounts(output) + "\n";
  return kExitDone;
}

// The same file under another name, through a link, or the same name: the
// system's file identity decides (device and inode; volume and file index
// on Windows).
bool IsSameFile(const std::string& input, const std::string& output) {
  std::error_code absent;
  return input != kStandardInput && output != "-" &&
         std::filesystem::equivalent(PathOfUtf8(input), PathOfUtf8(output), absent);
}

// What the input holds beside what the import reads, from a walk of its
// chunks.
InputChunks ChunksOf(HostStream& input) {
  input.Seek(0, kSeekFromStart);
  RefServices unheard;
  ChunkListing listing;
  if (!ListChunks(input, unheard, &listing)) return {};
  return ReadInputChunks(input, listing);
}

// The imported scene written as the line's format says, with the files
// images puts beside output; trueSpace is null for a glTF input.
int ExportScene(const CommandLine& line, const std::string& input, const std::string& output,
                SceneImport& import, TrueSpaceInput* trueSpace, PluginHost& host,
                std::mutex* pluginLock, ImagesBeside* images, CobtoolOutput* report) {
  if (line.format == OutputFormat::kCob) {
    const PlacingStep beside = [&](std::string* error) {
      return images->Write(&report->out, error);
    };
    return ExportCob(line, input, output, import, trueSpace, host, pluginLock, beside, report);
  }
  return WriteGltfOutput(line, input, output, *import.scene, *images, report);
}

// Imports input and exports it to output, the files beside output named
// and written by images.
int ImportAndExport(const CommandLine& line, const std::string& input, const std::string& output,
                    PluginHost& host, std::mutex* pluginLock, const NamingTurn& namingTurn,
                    ImagesBeside* images, CobtoolOutput* report, InputKind kind) {
  SceneImport import;
  if (IsGltfInput(input)) {
    if (!ImportGltfInput(line, input, output, namingTurn, &import, images, report, kind)) {
      return kExitFileError;
    }
    return ExportScene(line, input, output, import, nullptr, host, pluginLock, images, report);
  }
  // Nothing is written beside a trueSpace file's output.
  namingTurn.Pass();
  InputStream stream = OpenInputFile(input, &report->err, kind);
  if (!stream) return kExitFileError;
  {
    const std::unique_lock<std::mutex> turn = TakeTurn(pluginLock);
    ImportStream(host, *stream, &import);
  }
  TrueSpaceInput trueSpace{ChunksOf(*stream), {}};
  stream.reset();
  if (import.RanOutOfMemory()) {
    report->err += MessageAbout(input, std::string(kImportOutOfMemory) + "; nothing written");
    return kExitFileError;
  }
  if (import.HeaderFailed() && !line.force) {
    ReportHeaderFailure(input, import.messages, line.verbose, &report->err);
    return kExitFileError;
  }
  ReportMessages(input, import.messages, &report->err);
  if (import.ReadError() && !line.force) {
    report->err += MessageAbout(
        input, "the import stopped early; nothing written (--force converts what was read)");
    return kExitFileError;
  }
  // Said where the export's own words begin, and only once there is an output
  // to leave them out of: a failure's reason is then the last line.
  const size_t exportSaid = report->err.size();
  trueSpace.numbers = ImportedMaterialNumbers(*import.scene);
  const int status =
      ExportScene(line, input, output, import, &trueSpace, host, pluginLock, images, report);
  const std::string unread =
      trueSpace.carried ? std::string() : UnreadChunksSentence(trueSpace.chunks.unreadTypes);
  if (status == kExitDone && !unread.empty()) {
    report->err.insert(exportSaid, MessageAbout(input, unread));
  }
  return status;
}

}  // namespace

void ApplyImportSettings(const CommandLine& line, PluginHost& host) {
  if (!line.joinMaterials) host.SetIntSetting(kSettingJoinMaterials, 0);
  if (!line.animation) host.SetIntSetting(kSettingReadAnim, 0);
}

ExportChoice ApplyExportSettings(const CommandLine& line, bool inputAscii, bool hasKeys,
                                 PluginHost& host) {
  const std::optional<int> storedAscii = host.StoredIntSetting(kSettingAscii);
  const bool ascii = line.ascii.value_or(storedAscii ? *storedAscii != 0 : inputAscii);
  host.SetIntSetting(kSettingAscii, ascii ? 1 : 0);
  if (line.rescalePercent) {
    host.SetIntSetting(kSettingRescale, 1);
    host.SetFloatSetting(kSettingScaleValue, *line.rescalePercent);
  } else if (!host.StoredIntSetting(kSettingRescale)) {
    host.SetIntSetting(kSettingRescale, 0);
  }
  if (line.moveAxis) host.SetIntSetting(kSettingMoveAxis, 1);
  const std::optional<int> storedAnimation = host.StoredIntSetting(kSettingAnimEnable);
  const bool animation = line.animation && (storedAnimation ? *storedAnimation != 0 : hasKeys);
  host.SetIntSetting(kSettingAnimEnable, animation ? 1 : 0);
  return {ascii, animation};
}

namespace {

int ConvertUnguarded(const CommandLine& line, const std::string& input, const std::string& output,
                     PluginHost& host, std::mutex* pluginLock, const NamingTurn& namingTurn,
                     CobtoolOutput* report, InputKind kind) {
  // What the plug-in does not read would be gone from the only copy.
  if (!line.force && IsSameFile(input, output)) {
    report->err +=
        MessageAbout(output, "is the input file itself; nothing written (--force writes over it)");
    return kExitFileError;
  }
  ImagesBeside images(output);
  const size_t said = report->out.size();
  const int status =
      ImportAndExport(line, input, output, host, pluginLock, namingTurn, &images, report, kind);
  if (status != kExitDone) {
    // Output did not take its name: nothing written beside it stays, nor is said.
    images.TakeAway();
    report->out.resize(said);
  }
  return status;
}

}  // namespace

int ConvertFile(const CommandLine& line, const std::string& input, const std::string& output,
                PluginHost& host, std::mutex* pluginLock, const NamingTurn& namingTurn,
                CobtoolOutput* report, InputKind kind) {
  // What fails here is this file's failure, said with its name: a batch
  // goes on with the next.
  try {
    return ConvertUnguarded(line, input, output, host, pluginLock, namingTurn, report, kind);
  } catch (const std::bad_alloc&) {
    report->err += MessageAbout(input, "out of memory; not converted");
  } catch (const std::exception& error) {
    report->err += MessageAbout(input, std::string("not converted: ") + error.what());
  }
  return kExitFileError;
}

int RunConvert(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output) {
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(ChosenPluginPath(line.pluginPath, executablePath), &output->err);
  if (!host) return kExitFileError;
  const StoredSettings stored = LoadStoredSettings(*host, &output->err);
  CommandLine settled = line;
  for (std::string& folder : StoredTextureFolders(stored)) {
    settled.textureFolders.push_back(std::move(folder));
  }
  ApplyImportSettings(settled, *host);
  if (!settled.outDir.empty()) return RunBatchConvert(settled, *host, output);
  if (!PrepareOutputFolder(settled.output, settled.parents, &output->err)) return kExitFileError;
  if (!settled.json) {
    return ConvertFile(settled, settled.input, settled.output, *host, nullptr, {}, output);
  }
  CobtoolOutput report;
  const int status =
      ConvertFile(settled, settled.input, settled.output, *host, nullptr, {}, &report);
  output->err += report.err;
  const bool gltf = settled.format != OutputFormat::kCob;
  output->out += ConvertJson(
      {ConvertedEntry(settled.input, settled.output, gltf, status, report.err)}, 0, 0);
  return status;
}
