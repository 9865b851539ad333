/*
 * Turns a glTF file or pipe into a scene held by a SceneImport, either to be looked at or to be
 * converted. Both entry points fill in reader options and go through ReadGltfFile, which loads the
 * input whole, makes a new scene and hands both to ReadGltf. Two failures are told apart: an empty
 * optional means the input could not be read and the reason is already in the errors, while a
 * reading whose read is false was refused by the reader and still needs its RefusalLine.
 * Converting then settles the names of the images inside the naming turn, which can still fail
 * after the scene has been read.
 */
#include "tools/cobtool/gltf/gltf_input.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/utf8_path.h"
#include "gltf/read/gltf_reader.h"
#include "host/stream.h"
#include "host/types.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/inputs.h"
#include "tools/cobtool/files/output_folder.h"
#include "tools/cobtool/gltf/images_beside.h"
#include "tools/cobtool/hosting/scene_file.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

namespace fs = std::filesystem;

// 1 MiB, kept as int32_t because it is also the count handed to the stream's Read.
constexpr int32_t kReadPiece = 1 << 20;
// The most a glTF input may hold: a file or a pipe is read whole.
constexpr size_t kLargestGltfInput = size_t{1} << 30;
constexpr intptr_t kImportDone = 1;

// False in every case, so that ReadWhole can return the call itself. Shifting 1 << 30 right by 20
// gives 1024, and "or more" is meant literally: an input of exactly 1024 MiB is refused too.
bool TooLarge(const std::string& path, std::string* errors) {
  *errors +=
      MessageAbout(path, "error: the input holds " + std::to_string(kLargestGltfInput >> 20) +
                             " MiB or more, beyond what cobtool reads as glTF; nothing written");
  return false;
}

// On false the reason is in *errors, and *bytes may already hold part of the input.
bool ReadWhole(const std::string& path, InputKind kind, std::string* bytes, std::string* errors) {
  InputStream stream = OpenInputFile(path, errors, kind);
  if (!stream) return false;
  // A file is measured first; a pipe, as it is read.
  std::error_code unmeasured;
  const fs::path file = PathOfUtf8(path);
  // When file_size fails it gives the largest uintmax_t, which passes the >= test, so unmeasured
  // has to be looked at after that call. A file that cannot be measured is read in pieces under
  // the same limit.
  if (fs::is_regular_file(file, unmeasured) &&
      fs::file_size(file, unmeasured) >= kLargestGltfInput && !unmeasured) {
    return TooLarge(path, errors);
  }
  for (;;) {
    const size_t at = bytes->size();
    if (at >= kLargestGltfInput) return TooLarge(path, errors);
    // Read needs room for a whole piece, so the buffer grows first and is cut back to what came.
    // With 1048576 bytes held, a read of 500 leaves 1049076, and the empty read after it leaves
    // that size unchanged.
    bytes->resize(at + kReadPiece);
    const int32_t read = stream->Read(bytes->data() + at, kReadPiece);
    bytes->resize(at + static_cast<size_t>(read > 0 ? read : 0));
    if (read <= 0) return true;
  }
}

// The reading's refusal as a line for standard error, naming input and
// ending in outcome.
std::string RefusalLine(const std::string& input, const GltfReading& reading,
                        const char* outcome) {
  return MessageAbout(input, "error: " + EscapedName(reading.error) + outcome);
}

// Reads input whole into a new scene of import's as options say, the files
// it names looked for beside it; nothing when the file cannot be read (the
// reason in *errors).
std::optional<GltfReading> ReadGltfFile(const std::string& input, InputKind kind,
                                        GltfReadOptions options, SceneImport* import,
                                        std::string* errors) {
  std::string bytes;
  if (!ReadWhole(input, kind, &bytes, errors)) return std::nullopt;
  // options is this call's own copy, so the caller's stays without a folder. The scene is made
  // only after the input was read, so an input that cannot be opened leaves import's scene as it
  // was.
  options.folder = FolderOfFile(input);
  import->scene = std::make_unique<RefScene>();
  return ReadGltf(bytes, options, *import->scene);
}

}  // namespace

bool ReadGltfToLookAt(const std::string& input, SceneImport* import, std::string* errors,
                      InputKind kind) {
  GltfReadOptions options;
  options.imageStem = PathOfUtf8(input).stem().string();
  options.images = false;
  const std::optional<GltfReading> reading = ReadGltfFile(input, kind, options, import, errors);
  if (!reading) return false;
  if (!reading->read) {
    *errors += RefusalLine(input, *reading, "");
    return false;
  }
  // The notes become messages of the import here, where ImportGltfInput writes them to standard
  // error.
  for (const std::string& note : reading->notes) {
    import->messages.push_back({kSeverityWarning, EscapedName(note)});
  }
  import->result = kImportDone;
  return true;
}

bool IsGltfInput(const std::string& path) {
  return HasExtension(path, ".gltf") || HasExtension(path, ".glb");
}

bool ImportGltfInput(const CommandLine& line, const std::string& input, const std::string& output,
                     const NamingTurn& namingTurn, SceneImport* import, ImagesBeside* images,
                     CobtoolOutput* report, InputKind kind) {
  GltfReadOptions options;
  // OUT - has no name to take a stem from, so IN's is used: a.glb to b.gltf gives b, a.glb to -
  // gives a.
  options.imageStem = PathOfUtf8(output == "-" ? input : output).stem().string();
  options.animation = line.animation;
  options.animationName = line.animationName;
  options.framesPerSecond = line.framesPerSecond;
  // glTF output takes any frame rate, and a scene file is asked through SceneFileHoldsFrameRate.
  // For other .cob output the reader's default stays.
  if (line.format != OutputFormat::kCob) {
    options.outputHoldsFrameRate = [](double) { return true; };
  } else if (WritesSceneFile(line, output)) {
    options.outputHoldsFrameRate = SceneFileHoldsFrameRate;
  }
  options.strict = line.strict;
  options.images = !line.noTextures;
  const std::optional<GltfReading> read = ReadGltfFile(input, kind, options, import, &report->err);
  if (!read) return false;
  const GltfReading& reading = *read;
  // Take below is reached only with images and a folder to put them in. In the other cases the
  // turn is passed here, ahead of the returns that follow.
  if (reading.images.empty() || output == "-") namingTurn.Pass();
  if (!reading.read) {
    report->err += RefusalLine(input, reading, "; nothing written");
    return false;
  }
  for (const std::string& note : reading.notes) {
    // The notes quote the file's own names.
    report->err += MessageAbout(input, "warning: " + EscapedName(note));
  }
  if (import->scene->Objects()->Count() == 0) {
    report->err +=
        MessageAbout(input, "warning: the file holds no object; what is written is empty");
  }
  // Joining comes before Choose, so that textures are renamed in the materials that remain.
  if (line.joinMaterials) import->scene->JoinEqualMaterials();
  import->result = kImportDone;
  if (reading.images.empty()) return true;
  if (output == "-") {
    report->err += MessageAbout(input, "warning: " + std::to_string(reading.images.size()) +
                               " image(s) the file holds are not written: OUT - has no folder");
    return true;
  }
  std::string error;
  bool chosen = false;
  // chosen starts as false, so it is true only when Choose ran in the turn and found a name for
  // every image.
  namingTurn.Take([&] { chosen = images->Choose(reading.images, *import->scene, &error); });
  if (!chosen) report->err += MessageLine(error + "; nothing written");
  return chosen;
}
