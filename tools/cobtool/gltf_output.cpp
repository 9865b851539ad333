/*
 * Writes an imported scene as glTF from bytes made whole in memory. WriteGltf gives the bytes, its
 * notes and the images the file refers to; WriteGltfOutput reports the warnings first and then has
 * ReplaceFile put the bytes in place, with WriteAll as the writing step. The warnings therefore
 * appear even when the file cannot be written.
 */
#include "tools/cobtool/gltf_output.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "gltf/gltf_writer.h"
#include "host/stream.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/replace_file.h"

namespace {

namespace fs = std::filesystem;

// A bare a.glb has an empty parent path; "." stands for the current folder instead.
fs::path FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

bool WriteAll(HostStream& stream, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto piece = static_cast<int32_t>(
        std::min<size_t>(bytes.size() - at, std::numeric_limits<int32_t>::max()));
    // Unlike a stream buffer's loop, this takes a short write as a failure and does not go on from
    // it.
    if (stream.Write(bytes.data() + at, piece) != piece) return false;
    at += static_cast<size_t>(piece);
  }
  return true;
}

}  // namespace

int WriteGltfOutput(const CommandLine& line, const std::string& input, const std::string& output,
                    RefScene& scene, CobtoolOutput* report) {
  GltfOptions options;
  options.binary = line.format == OutputFormat::kGlb;
  options.name = fs::path(input).stem().string();
  // Without embedding, embedImagesFrom keeps its default and the images are only looked for beside
  // OUT below.
  if (line.embedTextures) options.embedImagesFrom = FolderOf(input).string();
  const GltfFile file = WriteGltf(scene, options);
  const std::string warning = "cobtool: " + output + ": warning: ";
  for (const std::string& note : file.notes) report->err += warning + note + "\n";
  // Embedding said already which images it did not find.
  if (!line.embedTextures) {
    for (const std::string& image : file.referencedImages) {
      std::error_code error;
      // The error_code form does not throw: a lookup that fails gives false and is reported as an
      // image that is not there.
      if (!fs::exists(FolderOf(output) / image, error)) {
        report->err += warning + "texture " + image + " is not beside it\n";
      }
    }
  }
  std::string error;
  const auto write = [&](HostStream& stream, std::string* failure) {
    if (WriteAll(stream, file.bytes)) return true;
    *failure = output + ": the new file could not be written whole";
    return false;
  };
  // Empty bytes mean the writer made nothing. The && below then skips ReplaceFile, which would
  // otherwise have set the error, so it is set here and OUT is not touched.
  if (file.bytes.empty()) error = output + ": the glTF file could not be made";
  const bool written = !file.bytes.empty() && ReplaceFile(output, write, &error);
  if (!written) {
    report->err += "cobtool: " + error + "; " + output + " is left as it was\n";
    return kExitFileError;
  }
  report->out += "wrote " + output + (options.binary ? " (glb)\n" : " (gltf)\n");
  return kExitDone;
}
