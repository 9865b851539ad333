// The files a command runs on: named files, and the model files of named
// folders, in the order given (a folder's files sorted by path).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The extensions, lower case, a walked folder's files are taken by. A file
// whose extension matches in any letter case is taken.
inline constexpr std::string_view kTrueSpaceExtensions[] = {".cob", ".scn"};
// What convert reads: trueSpace files and glTF.
inline constexpr std::string_view kConvertibleExtensions[] = {".cob", ".scn", ".gltf", ".glb"};
inline constexpr std::span<const std::string_view> kConvertInputExtensions =
    kConvertibleExtensions;
// What info reads: the same.
inline constexpr std::span<const std::string_view> kInfoInputExtensions = kConvertibleExtensions;

// Where an input came from: a file named on the command line may be a
// pipe; one a folder's walk found must still be a regular file (a FIFO put
// in its place would leave the run waiting).
enum class InputKind { kNamed, kWalked };

struct InputFile {
  std::string path;
  // The folder the file lies in below the walked folder it came from, as a
  // relative path ("" directly in it); empty for a named file too.
  std::string relativeFolder;
  InputKind kind = InputKind::kNamed;
};

struct Inputs {
  std::vector<InputFile> files;
  // Files in walked folders without one of the extensions.
  size_t skipped = 0;
};

// What a named folder gives: nothing (an error), the files directly in it,
// or those of its subfolders too.
enum class FolderTaking { kRefused, kOwnFiles, kWithSubfolders };

// Every input of names: a file as it is, a folder walked as taking says for
// files with one of the extensions. The folder skipFolder names (when not
// empty), where the outputs go, is never walked. A refused folder, or one
// that cannot be walked, is an error line in *errors; the other inputs are
// still taken. The count of names that gave an error.
size_t CollectInputs(const std::vector<std::string>& names, FolderTaking taking,
                     std::span<const std::string_view> extensions, Inputs* inputs,
                     std::string* errors, const std::string& skipFolder = {});

// Whether path ends in extension (lower case), in any letter case.
bool HasExtension(const std::string& path, std::string_view extension);

// "a .cob or .scn file" for the extensions.
std::string ExtensionsText(std::span<const std::string_view> extensions);
