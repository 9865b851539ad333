/*
 * Makes one texture for each distinct file name and remembers its index, so that materials naming
 * the same file share it. TextureOf strips the path, then either embeds the file's bytes through
 * the model's buffer or names the file by URI. A file absent from the folder falls back to the
 * URI, while one that cannot be embedded gives -1, meaning no texture.
 */
#include "gltf/texture_images.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "gltf/image_decoding.h"
#include "gltf/text.h"

namespace {

namespace fs = std::filesystem;

// tolower is undefined for negative values other than EOF, so bytes above 0x7F have to go in as
// unsigned char.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The file in folder with that name; on a file system that tells letter
// cases apart, also one whose name differs only in case, as the files'
// own system did not tell them apart.
std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& fileName) {
  std::error_code error;
  const fs::path exact = folder / fileName;
  if (fs::is_regular_file(exact, error)) return exact;
  const std::string wanted = Lowered(fileName);
  // When several names differ in case alone, the first one the directory yields is taken, and that
  // order is unspecified. A folder that cannot be opened ends the search without an exception.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (Lowered(it->path().filename().string()) == wanted && it->is_regular_file(error)) {
      return it->path();
    }
  }
  return std::nullopt;
}

std::vector<unsigned char> ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields no bytes, which are then left to ImageToEmbed to judge.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TextureImages::TextureImages(tinygltf::Model& model, ModelBuffer& buffer, std::string embedFrom,
                             std::vector<std::string>* notes)
    : model_(model), buffer_(buffer), embedFrom_(std::move(embedFrom)), notes_(*notes) {}

int TextureImages::TextureOf(const std::string& hostPath) {
  const std::string fileName = FileNameOfPath(hostPath);
  if (fileName.empty()) return -1;
  // The -1 goes in before any work is done, so an unusable file is remembered as such: a later
  // request gets -1 without a second read or a second note.
  auto [at, added] = textures_.emplace(fileName, -1);
  if (!added) return at->second;
  tinygltf::Image image;
  // The name has to be set before Reference runs, which records it in referenced_.
  image.name = Utf8FromWindows1252(fileName);
  if (embedFrom_.empty()) {
    Reference(fileName, &image);
  } else {
    switch (Embed(fileName, &image)) {
      case Embedding::kEmbedded:
        break;
      case Embedding::kMissing:
        Reference(fileName, &image);
        break;
      case Embedding::kUnusable:
        return -1;
    }
  }
  model_.images.push_back(std::move(image));
  tinygltf::Texture texture;
  texture.source = static_cast<int>(model_.images.size() - 1);
  model_.textures.push_back(texture);
  return at->second = static_cast<int>(model_.textures.size() - 1);
}

void TextureImages::Reference(const std::string& fileName, tinygltf::Image* image) {
  image->uri = UriOfFileName(fileName);
  referenced_.push_back(image->name);
}

// *image is changed only when kEmbedded is returned, so after kMissing the caller can still turn
// the same image into a reference.
TextureImages::Embedding TextureImages::Embed(const std::string& fileName, tinygltf::Image* image) {
  // The files' name, or the same in this system's UTF-8.
  std::optional<fs::path> found = FindInFolder(embedFrom_, fileName);
  if (!found) found = FindInFolder(embedFrom_, Utf8FromWindows1252(fileName));
  if (!found) {
    notes_.push_back("texture " + fileName + " is not in " + embedFrom_ +
                     "; referenced by its name");
    return Embedding::kMissing;
  }
  std::string why;
  const std::optional<EmbeddableImage> embeddable = ImageToEmbed(ReadWhole(*found), &why);
  if (!embeddable) {
    notes_.push_back("texture " + found->string() + " " + why +
                     "; its material keeps its colour without it");
    return Embedding::kUnusable;
  }
  image->mimeType = embeddable->mimeType;
  image->bufferView = buffer_.AddView(embeddable->bytes.data(), embeddable->bytes.size(), 0);
  return Embedding::kEmbedded;
}
