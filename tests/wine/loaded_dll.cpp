/*
 * Loads the plug-in DLL from the test program's own folder for each test, with services that keep
 * a raw copy of each file type record before passing it on.
 */
#include "tests/wine/loaded_dll.h"

#include <cstring>
#include <fstream>
#include <iterator>

int RecordingServices::RegisterFileType(const FileTypeDescriptor* descriptor) {
  if (descriptor != nullptr) {
    RecordBytes bytes;
    std::memcpy(bytes.data(), descriptor, bytes.size());
    records_.push_back(bytes);
  }
  return RefServices::RegisterFileType(descriptor);
}

std::string PluginDllPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  // Keeps the last separator, so the DLL's name can be appended directly.
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder + "cobfilter.dll";
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened gives an empty string.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void LoadedDll::SetUp() {
  std::string error;
  library = PluginLibrary::Load(PluginDllPath(), services, &error);
  ASSERT_NE(library, nullptr) << error;
}
