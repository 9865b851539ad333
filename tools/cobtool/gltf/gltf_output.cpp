/*
 * Writes an imported scene as .gltf or .glb, streaming it through ReplaceFile instead of building
 * it in memory. WriteGltfOutput turns the command line into GltfOptions and gives ReplaceFile two
 * steps: write, which runs the glTF writer and then tells ImagesBeside which images are wanted,
 * and beside, which makes the image files. The second depends on the list the first leaves in
 * images, so write has to run before it.
 */
#include "tools/cobtool/gltf/gltf_output.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <ostream>
#include <streambuf>

#include "common/utf8_path.h"
#include "gltf/write/gltf_writer.h"
#include "host/stream.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/output_folder.h"
#include "tools/cobtool/files/replace_file.h"
#include "tools/cobtool/gltf/images_beside.h"
#include "tools/cobtool/gltf/written_gltf.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// An output stream's bytes handed straight to a host stream.
class HostStreamBuffer : public std::streambuf {
 public:
  explicit HostStreamBuffer(HostStream& stream) : stream_(stream) {}

 protected:
  // An int32_t count limits each Write to 2147483647 bytes: 3000000000 bytes go as that many and
  // then 852516353, if each Write takes all it is given. A short write is continued from where it
  // stopped. A result of zero or less ends the loop, and the smaller count returned makes
  // ostream::write set badbit.
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      const auto piece = static_cast<int32_t>(
          std::min<std::streamsize>(count - done, std::numeric_limits<int32_t>::max()));
      const int32_t written = stream_.Write(data + done, piece);
      if (written <= 0) break;
      done += written;
    }
    return done;
  }
  // No put area is set up, so each single character put into the stream arrives here and goes out
  // as a write of one byte. An eof argument carries nothing to write and is answered with a value
  // that means success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  HostStream& stream_;
};

// Images are looked for beside the input first, then where the line says.
GltfTextureOptions TexturesOf(const CommandLine& line, const std::string& input,
                              const std::string& output, bool binary) {
  using Placement = GltfTextureOptions::Placement;
  GltfTextureOptions textures;
  textures.folders = {FolderOfFile(input)};
  textures.folders.insert(textures.folders.end(), line.textureFolders.begin(),
                          line.textureFolders.end());
  textures.outputFolder = FolderOfFile(output);
  // The first flag that is set wins: leaving out over embedding, embedding over copying.
  // externalTextures matters only when none of them is set, where it makes a .glb refer to its
  // images as a .gltf does.
  if (line.noTextures) {
    textures.placement = Placement::kLeaveOut;
  } else if (line.embedTextures) {
    textures.placement = Placement::kEmbed;
  } else if (line.copyTextures) {
    textures.placement = Placement::kCopy;
  } else {
    textures.placement = binary && !line.externalTextures ? Placement::kEmbed : Placement::kRefer;
  }
  return textures;
}

}  // namespace

int WriteGltfOutput(const CommandLine& line, const std::string& input, const std::string& output,
                    RefScene& scene, ImagesBeside& images, CobtoolOutput* report) {
  GltfOptions options;
  options.binary = line.format == OutputFormat::kGlb;
  options.name = PathOfUtf8(input).stem().string();
  options.textures = TexturesOf(line, input, output, options.binary);
  // Held copies the bytes, so the writer's images stay whole while KeepOnly and Adopt change the
  // list in images.
  options.textures.held = images.Held();
  options.keepHidden = line.hidden;
  options.keepViews = line.views;
  options.cubicSpline = line.cubicSpline;
  options.zUpRoot = line.zUpRoot;
  options.rootNode = line.rootNode;
  GltfReport written;
  const auto write = [&](HostStream& stream, std::string* failure) {
    HostStreamBuffer buffer(stream);
    std::ostream out(&buffer);
    // Kept outside the lambda because the notes are reported after ReplaceFile returns.
    written = WriteGltf(scene, options, out);
    // KeepOnly has to come before Adopt: it sifts the images of a glTF input, and the copies the
    // writer named are then added without being sifted.
    images.KeepOnly(written.referencedImages);
    images.Adopt(written.copies);
    if (!written.written) *failure = output + ": the glTF file could not be made";
    return written.written;
  };
  const PlacingStep beside = [&](std::string* error) { return images.Write(&report->out, error); };
  std::string error;
  const bool replaced = ReplaceFile(output, write, &error, beside);
  // The warnings are given whether or not the file was replaced, so they also stand before the
  // error line of a failed write.
  const std::string warning = MessagePrefix(output) + "warning: ";
  // The notes quote the scene's own names.
  for (const std::string& note : written.notes) report->err += warning + EscapedName(note) + "\n";
  if (!replaced) {
    report->err += MessageLine(error + "; " + output + " is left as it was");
    return kExitFileError;
  }
  // The counts are read back from output under its final name. When that fails they are an empty
  // text, and the line and the exit status stay those of a success.
  report->out += "wrote " + EscapedName(output) + (options.binary ? " (glb)" : " (gltf)") +
                 WrittenGltfCounts(output) + "\n";
  return kExitDone;
}
