#include "gltf/texture_images.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "gltf/text.h"

namespace {

namespace fs = std::filesystem;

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
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (Lowered(it->path().filename().string()) == wanted && it->is_regular_file(error)) {
      return it->path();
    }
  }
  return std::nullopt;
}

std::vector<unsigned char> ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

bool StartsWith(const std::vector<unsigned char>& bytes,
                std::initializer_list<unsigned char> head) {
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

// PNG bytes of an image in any format the image library reads; empty when
// it reads none.
std::vector<unsigned char> AsPng(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> png;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return png;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 0);
  if (pixels == nullptr) return png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* first = static_cast<const unsigned char*>(data);
        out->insert(out->end(), first, first + size);
      },
      &png, width, height, channels, pixels, 0);
  stbi_image_free(pixels);
  return png;
}

}  // namespace

TextureImages::TextureImages(tinygltf::Model& model, ModelBuffer& buffer, std::string embedFrom,
                             std::vector<std::string>* notes)
    : model_(model), buffer_(buffer), embedFrom_(std::move(embedFrom)), notes_(*notes) {}

int TextureImages::TextureOf(const std::string& hostPath) {
  const std::string fileName = FileNameOfPath(hostPath);
  if (fileName.empty()) return -1;
  auto [at, added] = textures_.emplace(fileName, static_cast<int>(model_.textures.size()));
  if (!added) return at->second;
  tinygltf::Image image;
  image.name = Utf8FromWindows1252(fileName);
  if (embedFrom_.empty() || !Embed(fileName, &image)) {
    image.uri = UriOfFileName(fileName);
    referenced_.push_back(image.name);
  }
  model_.images.push_back(std::move(image));
  tinygltf::Texture texture;
  texture.source = static_cast<int>(model_.images.size() - 1);
  model_.textures.push_back(texture);
  return at->second;
}

bool TextureImages::Embed(const std::string& fileName, tinygltf::Image* image) {
  // The files' name, or the same in this system's UTF-8.
  std::optional<fs::path> found = FindInFolder(embedFrom_, fileName);
  if (!found) found = FindInFolder(embedFrom_, Utf8FromWindows1252(fileName));
  if (!found) {
    notes_.push_back("texture " + fileName + " is not in " + embedFrom_ +
                     "; referenced by its name");
    return false;
  }
  std::vector<unsigned char> bytes = ReadWhole(*found);
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G'})) {
    image->mimeType = "image/png";
  } else if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
    image->mimeType = "image/jpeg";
  } else {
    bytes = AsPng(bytes);
    image->mimeType = "image/png";
  }
  if (bytes.empty()) {
    notes_.push_back("texture " + found->string() +
                     " is no image this tool reads; referenced by its name");
    return false;
  }
  image->bufferView = buffer_.AddView(bytes.data(), bytes.size(), 0);
  return true;
}
