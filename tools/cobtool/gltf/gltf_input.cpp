#include "tools/cobtool/gltf/gltf_input.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "gltf/read/gltf_reader.h"
#include "host/stream.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/replace_file.h"
#include "tools/cobtool/hosting/scene_import.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kReadPiece = 1 << 20;
constexpr intptr_t kImportDone = 1;

fs::path FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

bool ReadWhole(const std::string& path, std::string* bytes, std::string* errors) {
  std::unique_ptr<FileStream> stream = OpenInputFile(path, errors);
  if (!stream) return false;
  for (;;) {
    const size_t at = bytes->size();
    bytes->resize(at + kReadPiece);
    const int32_t read = stream->Read(bytes->data() + at, kReadPiece);
    bytes->resize(at + static_cast<size_t>(read > 0 ? read : 0));
    if (read <= 0) return true;
  }
}

bool WriteImages(const std::string& input, const std::string& output,
                 const std::vector<ImageFile>& images, CobtoolOutput* report) {
  if (images.empty()) return true;
  if (output == "-") {
    report->err += "cobtool: " + input + ": warning: " + std::to_string(images.size()) +
                   " image(s) the file holds are not written: OUT - has no folder\n";
    return true;
  }
  for (const ImageFile& image : images) {
    // The reader's names are plain file names: each lands in OUT's folder
    // (said as OUT is, so a bare OUT gives a bare image name).
    const std::string path = (fs::path(output).parent_path() / image.fileName).string();
    const StreamWriter write = [&](HostStream& stream, std::string* failure) {
      size_t done = 0;
      while (done < image.bytes.size()) {
        const auto piece =
            static_cast<int32_t>(std::min<size_t>(image.bytes.size() - done, kReadPiece));
        if (stream.Write(image.bytes.data() + done, piece) != piece) {
          *failure = path + " could not be written";
          return false;
        }
        done += static_cast<size_t>(piece);
      }
      return true;
    };
    std::string error;
    if (!ReplaceFile(path, write, &error)) {
      report->err += "cobtool: " + error + "; nothing more written\n";
      return false;
    }
    report->out += "wrote " + path + " (image)\n";
  }
  return true;
}

}  // namespace

bool IsGltfInput(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".gltf" || extension == ".glb";
}

bool ImportGltfInput(const CommandLine& line, const std::string& input, const std::string& output,
                     SceneImport* import, CobtoolOutput* report) {
  std::string bytes;
  if (!ReadWhole(input, &bytes, &report->err)) return false;
  GltfReadOptions options;
  options.folder = FolderOf(input).string();
  options.imageStem = fs::path(output == "-" ? input : output).stem().string();
  options.animation = line.animation;
  options.animationName = line.animationName;
  import->scene = std::make_unique<RefScene>();
  const GltfReading reading = ReadGltf(bytes, options, *import->scene);
  if (!reading.read) {
    report->err += "cobtool: " + input + ": error: " + reading.error + "; nothing written\n";
    return false;
  }
  for (const std::string& note : reading.notes) {
    report->err += "cobtool: " + input + ": warning: " + note + "\n";
  }
  if (line.joinMaterials) import->scene->JoinEqualMaterials();
  import->result = kImportDone;
  return WriteImages(input, output, reading.images, report);
}
