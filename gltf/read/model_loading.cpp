#include "gltf/read/model_loading.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The file a URI names inside the folder; empty when it would leave the
// folder (an absolute path, a drive or a scheme, or a ".." step).
fs::path InsideFolder(const std::string& folder, const std::string& name) {
  const fs::path relative(name);
  if (name.empty() || relative.is_absolute() || relative.has_root_name() ||
      name.find(':') != std::string::npos || name.find('\\') != std::string::npos) {
    return {};
  }
  for (const fs::path& step : relative) {
    if (step == "..") return {};
  }
  return fs::path(folder) / relative;
}

bool RegularFileInside(const std::string& name, void* folder) {
  const fs::path path = InsideFolder(*static_cast<const std::string*>(folder), name);
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

std::string Unexpanded(const std::string& name, void*) { return name; }

bool ReadInside(std::vector<unsigned char>* out, std::string* error, const std::string& name,
                void* folder) {
  const fs::path path = InsideFolder(*static_cast<const std::string*>(folder), name);
  std::error_code failure;
  if (path.empty() || !fs::is_regular_file(path, failure)) {
    *error += name + " is not a file beside the glTF file\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const uintmax_t size = fs::file_size(path, failure);
  if (!in || failure) {
    *error += name + " cannot be read\n";
    return false;
  }
  out->resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
  if (!in) {
    *error += name + " cannot be read\n";
    return false;
  }
  return true;
}

bool WriteNothing(std::string* error, const std::string&, const std::vector<unsigned char>&,
                  void*) {
  *error += "the reader writes no files\n";
  return false;
}

// Keeps the image's bytes as they are. An image in a buffer view is left
// empty here: the view is checked against its buffer before it is read.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  if (image->bufferView >= 0) return true;
  image->image.assign(bytes, bytes + size);
  return true;
}

bool IsBinary(std::string_view bytes) { return bytes.substr(0, 4) == "glTF"; }

}  // namespace

bool LoadModel(std::string_view bytes, const std::string& folder, tinygltf::Model* model,
               std::string* error) {
  tinygltf::TinyGLTF loader;
  std::string folderCopy = folder;
  loader.SetFsCallbacks({&RegularFileInside, &Unexpanded, &ReadInside, &WriteNothing, &folderCopy});
  loader.SetImageLoader(&KeepImageBytes, nullptr);
  std::string failure, warning;
  bool loaded = false;
  try {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned int>(bytes.size());
    if (bytes.size() > 0xFFFFFFFFu) {
      failure = "the file is larger than 4 GiB";
    } else if (IsBinary(bytes)) {
      loaded = loader.LoadBinaryFromMemory(model, &failure, &warning, data, size, "");
    } else {
      loaded = loader.LoadASCIIFromString(model, &failure, &warning, bytes.data(), size, "");
    }
  } catch (const std::exception& thrown) {
    failure = thrown.what();
    loaded = false;
  }
  if (loaded) return true;
  while (!failure.empty() && (failure.back() == '\n' || failure.back() == ' ')) failure.pop_back();
  for (char& c : failure) {
    if (c == '\n') c = ';';
  }
  *error = failure.empty() ? "not a glTF file" : failure;
  return false;
}
