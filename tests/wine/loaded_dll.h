// The real cobfilter.dll as the Wine tests host it: loaded from beside the
// test program through the reference host, with every registration record
// kept byte for byte as the plug-in handed it over.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/entry.h"
#include "refhost/plugin_library.h"
#include "refhost/ref_services.h"

using RecordBytes = std::array<uint8_t, sizeof(FileTypeDescriptor)>;

class RecordingServices final : public RefServices {
 public:
  int RegisterFileType(const FileTypeDescriptor* descriptor) override;
  const std::vector<RecordBytes>& records() const { return records_; }

 private:
  std::vector<RecordBytes> records_;
};

// cobfilter.dll in the test program's own folder.
std::string PluginDllPath();

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Each test loads the DLL afresh (initialised with command 1) and unloads
// it, so no test sees another's module state.
class LoadedDll : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { library.reset(); }
  HMODULE module() const { return reinterpret_cast<HMODULE>(library->moduleInstance()); }

  RecordingServices services;
  std::unique_ptr<PluginLibrary> library;
};
