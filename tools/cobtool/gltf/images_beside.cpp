/*
 * Picks the names of the image files that go next to OUT, makes the files and can remove them
 * again. Choose names the images and points the scene's materials at those names, Held lends the
 * bytes to a glTF writer, KeepOnly and Adopt fit the list to what was written, and Write makes the
 * files. They share chosen_, whose entries each hold a name until LetGoOfName is called for it.
 * made_ lists just the files Write created, so TakeAway passes over images found already present.
 */
#include "tools/cobtool/gltf/images_beside.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "common/utf8_path.h"
#include "gltf/write/text.h"
#include "gltf/write/texture_copies.h"
#include "refhost/ref_scene.h"

namespace {

namespace fs = std::filesystem;

// Longer than any name the reader gives an image, so a name read back is whole.
constexpr size_t kLongestName = 4096;

// Makes every material that names a file renaming names the file's new
// name instead: all at once, as a new name may be another file's old one.
void RenameTextures(RefScene& scene, const std::map<std::string, std::string>& renaming) {
  if (renaming.empty()) return;
  HostList* materials = scene.Materials();
  for (int i = 0; i < materials->Count(); ++i) {
    HostMaterial* material = ListItem<HostMaterial>(materials, i);
    std::vector<char> named(kLongestName);
    if (material->GetProperty(kMatTextureFile, named.data(), named.size()) == 0) continue;
    // Each material is looked up once, by the name it had before: with a to b and b to c in
    // renaming, a material naming a ends at b and not at c.
    const auto renamed = renaming.find(named.data());
    if (renamed == renaming.end()) continue;
    material->SetProperty(kMatTextureFile, reinterpret_cast<intptr_t>(renamed->second.c_str()));
  }
}

}  // namespace

ImagesBeside::ImagesBeside(const std::string& output) {
  // For a bare a.glb the shown folder is empty and folder_ is ".", so messages say tex.png while
  // file operations still have a folder to work in.
  const fs::path folder = fs::path(output).parent_path();
  shownFolder_ = folder.string();
  folder_ = folder.empty() ? fs::path(".") : folder;
}

ImagesBeside::~ImagesBeside() {
  for (const Image& image : chosen_) LetGoOfName(folder_, image.name);
}

// On failure the images named so far stay in chosen_, where the destructor lets go of their names,
// and the scene keeps its old texture names.
bool ImagesBeside::Choose(std::vector<ImageFile> images, RefScene& scene, std::string* error) {
  std::map<std::string, std::string> renaming;
  for (ImageFile& image : images) {
    Image chosen;
    std::string why;
    const std::optional<std::string> name =
        ChooseNameBeside(folder_, image.fileName, image.bytes, &chosen.present, &why);
    if (!name) {
      *error = (fs::path(shownFolder_) / PathOfUtf8(image.fileName)).string() + " " + why;
      return false;
    }
    // Both sides are in the form materials carry (TextureNameOf), since RenameTextures compares
    // them with the materials' own text.
    if (*name != image.fileName) renaming[TextureNameOf(image.fileName)] = TextureNameOf(*name);
    chosen.name = *name;
    chosen.bytes = std::move(image.bytes);
    chosen_.push_back(std::move(chosen));
  }
  RenameTextures(scene, renaming);
  return true;
}

std::map<std::string, std::vector<unsigned char>> ImagesBeside::Held() const {
  std::map<std::string, std::vector<unsigned char>> held;
  // emplace keeps the first image when two would have the same texture name.
  for (const Image& image : chosen_) held.emplace(TextureNameOf(image.name), image.bytes);
  return held;
}

void ImagesBeside::KeepOnly(const std::vector<std::string>& referenced) {
  std::vector<Image> kept;
  for (Image& image : chosen_) {
    if (std::find(referenced.begin(), referenced.end(), image.name) != referenced.end()) {
      kept.push_back(std::move(image));
    } else {
      // The name must be let go of here, because the destructor sees only what is left in chosen_.
      LetGoOfName(folder_, image.name);
    }
  }
  chosen_ = std::move(kept);
}

void ImagesBeside::Adopt(const std::vector<GltfReport::ImageCopy>& copies) {
  chosen_.insert(chosen_.end(), copies.begin(), copies.end());
}

bool ImagesBeside::Write(std::string* shown, std::string* error) {
  for (const Image& image : chosen_) {
    const std::string path = (fs::path(shownFolder_) / PathOfUtf8(image.name)).string();
    // present means a file with this name and the same bytes was there already, so nothing is
    // written and the name stays out of made_.
    if (!image.present) {
      std::string why;
      if (!WriteBeside(folder_, image.name, image.bytes, &why)) {
        TakeAway();
        *error = path + " " + why;
        return false;
      }
      made_.push_back(image.name);
    }
    *shown += (image.present ? "kept " + path + " (image: it holds the same bytes)\n"
                             : "wrote " + path + " (image)\n");
  }
  return true;
}

void ImagesBeside::TakeAway() {
  for (const std::string& name : made_) {
    std::error_code ignored;
    // An error in removing one file is ignored so that the others are still tried.
    fs::remove(folder_ / PathOfUtf8(name), ignored);
  }
  // With the list emptied, a second call removes nothing.
  made_.clear();
}
