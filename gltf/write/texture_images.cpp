/*
 * Turns the file names that materials give into indices of glTF textures, -1 standing for no
 * texture. TextureOf picks the way: bytes held in the options (Held), a search of the folders
 * (Found, then Place), or, with no folders, a plain reference by file name. Each way enters its
 * key in textures_ with -1 before doing the work, so a repeated name gets the first answer, even a
 * refusal, without a second note. Added puts a finished image in the model. The model, buffer and
 * notes belong to the caller and must outlive the object.
 */
#include "gltf/write/texture_images.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/utf8_path.h"
#include "gltf/write/image_decoding.h"
#include "gltf/write/text.h"
#include "gltf/write/texture_copies.h"
#include "gltf/write/texture_lookup.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error; Place passes that on to
// ImageToEmbed like any other content.
std::vector<unsigned char> ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items, const char* last) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // With three items, i = 1 puts ", " and i = 2 puts last, as 2 + 1 equals the size; with two
    // items, last comes at once.
    if (i > 0) text += i + 1 == items.size() ? last : ", ";
    text += items[i];
  }
  return text;
}

// The image's path from the folder, through the folders' real places (a
// link among them leads where the system's own lookup leads); empty when
// no relative path leads there (another drive).
fs::path RelativePath(const fs::path& file, const std::string& folder) {
  std::error_code fromError, toError;
  // The weak form resolves the part of the path that exists, so an output folder that has not been
  // made yet still works. An empty folder stands for the current one.
  const fs::path from =
      fs::weakly_canonical(fs::absolute(PathOfUtf8(folder.empty() ? "." : folder)), fromError);
  const fs::path to = fs::weakly_canonical(fs::absolute(file), toError);
  if (fromError || toError) return {};
  // From /out/models to /out/maps/a.png this gives ../maps/a.png.
  return to.lexically_relative(from);
}

// A copy's name: the image's own, a PNG's for an image that goes in as PNG.
std::string CopyName(const fs::path& file, bool asPng) {
  fs::path name = file.filename();
  if (asPng) name.replace_extension(".png");
  return Utf8(name.u8string());
}

}  // namespace

TextureImages::TextureImages(tinygltf::Model& model, ModelBuffer& buffer,
                             GltfTextureOptions options, std::vector<std::string>* notes)
    : model_(model), buffer_(buffer), options_(std::move(options)), notes_(*notes) {}

int TextureImages::TextureOf(const std::string& hostPath) {
  if (options_.placement == GltfTextureOptions::Placement::kLeaveOut) return -1;
  // Held bytes are asked for before the folders, so they win over a file on disk.
  if (const auto held = options_.held.find(hostPath); held != options_.held.end()) {
    return Held(held->first, held->second);
  }
  if (!options_.folders.empty()) return Found(hostPath);
  const std::string fileName = FileNameOfPath(hostPath);
  if (fileName.empty()) return -1;
  // The key keeps its letter case here, unlike in Held and Found: "A.png" and "a.png" stay two
  // images, since no file was looked up to show that they are one.
  auto [at, added] = textures_.emplace(fileName, -1);
  if (!added) return at->second;
  tinygltf::Image image;
  image.name = Utf8FromWindows1252(fileName);
  image.uri = UriOfFileName(fileName);
  referenced_.push_back(image.name);
  return at->second = Added(std::move(image));
}

// Repeats are caught twice: by the name's longest tail in textures_, then by the file it leads to
// in texturesOfFiles_. So "maps/a.jpg" and "a.jpg" share one image when both lead to the same
// file.
int TextureImages::Found(const std::string& hostPath) {
  const std::vector<std::string> tails = PathTails(hostPath);
  // A name such as "maps/.." has no tails; returning here also keeps front() off an empty vector.
  if (tails.empty()) return -1;
  // Names that differ in letter case only are one image to the files.
  auto [at, added] = textures_.emplace(FoldedCase(tails.front()), -1);
  if (!added) return at->second;
  const TextureSearch search = FindTexture(hostPath, options_.folders);
  if (search.found.empty()) {
    // Said once for each file name, whatever folders name it.
    if (!unfound_.insert(FoldedCase(search.tails.back())).second) return -1;
    notes_.push_back("texture " + hostPath + " is not found: looked for " +
                     Listed(search.tails, " and ") + " (in any letter case) in " +
                     Listed(options_.folders, " and ") +
                     "; its material keeps its colour without it");
    return -1;
  }
  std::error_code error;
  // Links are resolved so that two routes to one file give one key; if that fails, the path as
  // found serves as the key.
  const fs::path file = fs::weakly_canonical(fs::absolute(search.found), error);
  auto [known, first] = texturesOfFiles_.emplace(error ? search.found : file, -1);
  // The known index may be -1, for a file that Place refused; the new name then takes the refusal
  // without reading the file again.
  if (!first) return at->second = known->second;
  tinygltf::Image image;
  image.name = Utf8FromWindows1252(FileNameOfPath(hostPath));
  // Both map entries keep their -1, so neither this name nor this file is tried again.
  if (!Place(search.found, &image)) return -1;
  return at->second = known->second = Added(std::move(image));
}

int TextureImages::Held(const std::string& fileName, const std::vector<unsigned char>& bytes) {
  auto [at, added] = textures_.emplace(FoldedCase(fileName), -1);
  if (!added) return at->second;
  std::string why;
  const std::optional<EmbeddableImage> usable = ImageToEmbed(bytes, &why);
  if (!usable) {
    notes_.push_back("texture " + fileName + " " + why +
                     "; its material keeps its colour without it");
    return -1;
  }
  tinygltf::Image image;
  image.name = Utf8Text(fileName);
  // Only PNG and JPEG files can be referred to; the caller writes them.
  if (options_.placement == GltfTextureOptions::Placement::kEmbed || usable->bytes != bytes) {
    // Bytes that ImageToEmbed changed are embedded whatever the placement, because a reference
    // would lead to the unconverted file.
    Embed(usable->bytes, usable->mimeType, &image);
  } else {
    Refer(Utf8Text(fileName), &image);
  }
  return at->second = Added(std::move(image));
}

// Fails only when the bytes are no usable image. Where a copy or a reference cannot be had, it
// adds a note and embeds instead, so a usable image still reaches the model.
bool TextureImages::Place(const fs::path& file, tinygltf::Image* image) {
  const std::vector<unsigned char> bytes = ReadWhole(file);
  std::string why;
  const std::optional<EmbeddableImage> usable = ImageToEmbed(bytes, &why);
  const std::string named = "texture " + file.string();
  if (!usable) {
    notes_.push_back(named + " " + why + "; its material keeps its colour without it");
    return false;
  }
  // A BMP or TGA goes in as PNG: glTF refers to PNG and JPEG files only.
  const bool asIs = usable->bytes == bytes;
  using Placement = GltfTextureOptions::Placement;
  if (options_.placement == Placement::kEmbed) {
    Embed(usable->bytes, usable->mimeType, image);
  } else if (options_.placement == Placement::kCopy) {
    bool present = false;
    const std::optional<std::string> copy =
        ChooseNameBeside(options_.outputFolder.empty() ? "." : options_.outputFolder,
                         CopyName(file, !asIs), usable->bytes, &present, &why);
    if (copy) {
      Refer(*copy, image);
      // The bytes travel with the name because they may be the converted PNG, which the source
      // file does not hold.
      copies_.push_back({*copy, usable->bytes, present});
    } else {
      notes_.push_back(named + ": its copy " + why + "; the image goes into the file");
      Embed(usable->bytes, usable->mimeType, image);
    }
  } else if (!asIs) {
    notes_.push_back(named + " is BMP or TGA, which glTF cannot refer to; it goes into the " +
                     "file as PNG");
    Embed(usable->bytes, usable->mimeType, image);
  } else if (const fs::path relative = RelativePath(file, options_.outputFolder);
             !relative.empty()) {
    // The generic form has '/' between its parts on Windows too, as a URI needs.
    Refer(Utf8(relative.generic_u8string()), image);
  } else {
    notes_.push_back(named + " has no path relative to the file's folder; it goes into the file");
    Embed(usable->bytes, usable->mimeType, image);
  }
  return true;
}

void TextureImages::Embed(const std::vector<unsigned char>& bytes, const std::string& mimeType,
                          tinygltf::Image* image) {
  // glTF requires a MIME type with a buffer view, as there is no file name to tell the format by.
  image->mimeType = mimeType;
  image->bufferView = buffer_.AddView(bytes.data(), bytes.size(), 0);
}

void TextureImages::Refer(const std::string& relativePath, tinygltf::Image* image) {
  // The image holds the path in its URI form, while referenced_ keeps the path itself for the
  // caller to find the file.
  image->uri = UriOfPath(relativePath);
  referenced_.push_back(relativePath);
}

// Makes one texture for each image and returns the texture's index, not the image's; the two
// differ if the model came with unequal numbers of them. Call it only once the image is complete,
// since it is moved away.
int TextureImages::Added(tinygltf::Image image) {
  model_.images.push_back(std::move(image));
  tinygltf::Texture texture;
  texture.source = static_cast<int>(model_.images.size() - 1);
  model_.textures.push_back(texture);
  return static_cast<int>(model_.textures.size() - 1);
}
