#include "gltf/read/model_loading.h"

#include <map>
#include <new>
#include <set>
#include <tuple>

#include "gltf/read/accessor_data.h"
#include "gltf/read/folder_file.h"
#include "gltf/read/json_outline.h"

namespace {

// What the library's callbacks share while it loads one file. The
// library reads every buffer's file, in order, before any image's, and
// hands each image's bytes over right after reading them.
struct Loading {
  std::string folder;
  bool images = true;  // false: no image's file is opened
  JsonOutline outline;
  int buffersRead = 0;
  std::set<std::string> bufferPlaces;
  std::set<std::string> imagePlaces;
  std::map<std::string, int> firstImageAt;  // by place
  std::string lastImagePlace;               // of the image being read
  std::map<int, int> sharedImages;          // an image, the first of its file
  std::vector<std::string> unread;
  std::string bufferRefusal;  // why a buffer's file was not read
  uint64_t bytesRead = 0;
};

// Every name is looked up, and refused with a reason, when it is read.
bool AnyName(const std::string&, void*) { return true; }

std::string Unexpanded(const std::string& name, void*) { return name; }

bool ReadInside(std::vector<unsigned char>* out, std::string* error, const std::string& name,
                void* context) {
  Loading& loading = *static_cast<Loading*>(context);
  if (loading.buffersRead < loading.outline.bufferFiles) {
    ++loading.buffersRead;
    const auto declared = loading.outline.bufferLengths.find(name);
    if (declared == loading.outline.bufferLengths.end()) {
      *error += name + " is named by no buffer";
      return false;
    }
    FolderFileRead file = ReadFileInFolder(loading.folder, name, declared->second, true, nullptr);
    if (file.read && !loading.bufferPlaces.insert(file.place).second) {
      file = {};
      file.error = name + " is one file with another buffer's";
    }
    if (!file.read) {
      loading.bufferRefusal = file.error;
      *error += file.error;
      return false;
    }
    loading.bytesRead += file.bytes.size();
    out->swap(file.bytes);
    return true;
  }
  if (!loading.images) {
    // The library wants some bytes; the image is shown by no material.
    out->assign(1, 0);
    return true;
  }
  FolderFileRead file =
      ReadFileInFolder(loading.folder, name, kLargestImageFile, false, &loading.imagePlaces);
  if (!file.read) {
    // An absent image is said where a material names it.
    if (!file.absent) loading.unread.push_back("an image's file is not read: " + file.error);
    return false;
  }
  loading.lastImagePlace = file.place;
  loading.imagePlaces.insert(file.place);
  loading.bytesRead += file.bytes.size();
  // Read before: the library wants some bytes, and keeps none of these.
  if (file.bytes.empty()) file.bytes.push_back(0);
  out->swap(file.bytes);
  return true;
}

bool WriteNothing(std::string* error, const std::string&, const std::vector<unsigned char>&,
                  void*) {
  *error += "the reader writes no files\n";
  return false;
}

// Keeps the image's bytes as they are, in the first image of their file
// only. An image in a buffer view is left empty here: the view is checked
// against its buffer before it is read.
bool KeepImageBytes(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void* context) {
  if (image->bufferView >= 0) return true;
  Loading& loading = *static_cast<Loading*>(context);
  const std::string place = std::move(loading.lastImagePlace);
  loading.lastImagePlace.clear();
  if (!place.empty()) {
    const auto [first, added] = loading.firstImageAt.emplace(place, index);
    if (!added) {
      loading.sharedImages[index] = first->second;
      return true;
    }
  }
  image->image.assign(bytes, bytes + size);
  return true;
}

bool IsBinary(std::string_view bytes) { return bytes.substr(0, 4) == "glTF"; }

// Images of one span of one buffer show the same bytes.
std::vector<int> ImageOwners(const tinygltf::Model& model, const std::map<int, int>& shared) {
  std::vector<int> owners(model.images.size());
  std::map<std::tuple<int, size_t, size_t>, int> firstOfSpan;
  for (size_t i = 0; i < owners.size(); ++i) {
    const int index = static_cast<int>(i);
    owners[i] = index;
    if (const auto file = shared.find(index); file != shared.end()) owners[i] = file->second;
    const int view = model.images[i].bufferView;
    if (!InRange(view, model.bufferViews.size())) continue;
    const tinygltf::BufferView& span = model.bufferViews[view];
    owners[i] = firstOfSpan.emplace(std::make_tuple(span.buffer, span.byteOffset, span.byteLength),
                                    index)
                    .first->second;
  }
  return owners;
}

// The JSON library's exception text ("[json.exception.parse_error.101]
// parse error at line 1, column 1: ...") said in words of the reader's own;
// any other failure as it is.
std::string OwnWords(std::string_view json, const std::string& failure) {
  if (!failure.starts_with("[json.exception.")) return failure;
  const size_t first = json.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || json[first] != '{') {
    return "not a glTF file: it begins neither with the binary form's \"glTF\" nor with a JSON "
           "object";
  }
  if (!failure.starts_with("[json.exception.parse_error.")) {
    return "a value of the JSON text has a type glTF does not allow there";
  }
  std::string where;
  const size_t at = failure.find(" at line ");
  if (at != std::string::npos) where = failure.substr(at, failure.find(':', at) - at);
  return "the JSON text is malformed" + where;
}

}  // namespace

bool LoadModel(std::string_view bytes, const std::string& folder, bool images,
               tinygltf::Model* model, ModelFiles* files, std::string* error) {
  Loading loading;
  loading.folder = folder;
  loading.images = images;
  if (!OutlineJson(JsonTextOf(bytes), &loading.outline, error)) return false;
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&AnyName, &Unexpanded, &ReadInside, &WriteNothing, &loading});
  loader.SetImageLoader(&KeepImageBytes, &loading);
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
  } catch (const std::bad_alloc&) {
    failure = "there is not memory enough to read it";
    loaded = false;
  } catch (const std::exception& thrown) {
    failure = thrown.what();
    loaded = false;
  }
  failure = bytes.find_first_not_of(" \t\r\n") == std::string_view::npos
                ? "the file is empty"
                : OwnWords(JsonTextOf(bytes), failure);
  if (loaded) {
    files->imageOwners = ImageOwners(*model, loading.sharedImages);
    files->unread = std::move(loading.unread);
    files->bytesRead = loading.bytesRead;
    return true;
  }
  if (!loading.bufferRefusal.empty()) failure = "a buffer's file is not read: " + loading.bufferRefusal;
  while (!failure.empty() && (failure.back() == '\n' || failure.back() == ' ')) failure.pop_back();
  for (char& c : failure) {
    if (c == '\n') c = ';';
  }
  *error = failure.empty() ? "not a glTF file" : failure;
  return false;
}
