#include "tools/cobtool/hosting/plugin_host.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "tools/cobtool/hosting/plugin_module.h"
#include "tools/cobtool/output/message_line.h"

namespace {

#if defined(_WIN32)
constexpr const char* kPluginFileName = "cobfilter.dll";
#else
constexpr const char* kPluginFileName = "libcobfilter.so";
#endif
// Where an installed cobtool's plug-in lies, from the directory of cobtool.
constexpr const char* kInstalledPluginDirectory = "../lib/cobfilter";
// Room for the version or description text; the plug-in's are short.
constexpr size_t kEntryTextCapacity = 256;

}  // namespace

std::unique_ptr<PluginHost> PluginHost::Start(const std::string& path, std::string* errors) {
  std::unique_ptr<PluginHost> host(new PluginHost());
  std::string error;
  host->library_ = OpenPluginModule(path, host->services_, &error);
  if (!host->library_) {
    *errors += MessageLine("cannot load the plug-in: " + error);
    return nullptr;
  }
  const RegisteredFileType* type = host->library_->FindFileType(u"cob");
  if (type == nullptr || type->descriptor.callback == nullptr) {
    *errors += MessageAbout(path, "the plug-in registered no \"cob\" file type");
    return nullptr;
  }
  host->callback_ = type->descriptor.callback;
  // The "cob" type's primary id is the plug-in's own id, its settings key.
  host->pluginId_ = type->descriptor.primaryId;
  return host;
}

void PluginHost::SetIntSetting(const char* key, int value) {
  storedBeforeSet_.try_emplace(key, services_.FindIntSetting(pluginId_, key));
  services_.SetIntSetting(pluginId_, key, value);
}

void PluginHost::SetFloatSetting(const char* key, float value) {
  services_.SetFloatSetting(pluginId_, key, value);
}

std::optional<int> PluginHost::StoredIntSetting(const char* key) const {
  const auto before = storedBeforeSet_.find(key);
  if (before != storedBeforeSet_.end()) return before->second;
  return services_.FindIntSetting(pluginId_, key);
}

std::string PluginHost::EntryText(intptr_t command) const {
  std::u16string buffer(kEntryTextCapacity, u'\0');
  if (library_->Call(command, reinterpret_cast<intptr_t>(buffer.data())) == 0) return "";
  buffer.resize(std::min(buffer.find(u'\0'), buffer.size()));
  std::string text;
  for (const char16_t c : buffer) text += c < 0x80 ? static_cast<char>(c) : '?';
  return text;
}

intptr_t PluginHost::Import(HostStream& stream, HostScene& scene) {
  return callback_(&stream, &scene, nullptr, kOperationImport);
}

intptr_t PluginHost::Export(HostStream& stream, HostScene& scene) {
  return callback_(&stream, &scene, nullptr, kOperationExport);
}

intptr_t PluginHost::BuildPage(HostOptionsPage& page, intptr_t operation) {
  return callback_(nullptr, nullptr, &page, operation);
}

std::string PluginPathBeside(const std::string& executablePath) {
  const std::filesystem::path beside = PathOfUtf8(executablePath).parent_path() / kPluginFileName;
  return beside.string();
}

std::string PluginPathInstalled(const std::string& executablePath) {
  const std::filesystem::path installed =
      PathOfUtf8(executablePath).parent_path() / kInstalledPluginDirectory / kPluginFileName;
  return installed.lexically_normal().string();
}

std::string ChosenPluginPath(const std::string& pluginOption, const std::string& executablePath) {
  std::string path = pluginOption;
  if (path.empty()) {
    // Beside cobtool first, as a build leaves them; then as installed. When
    // neither is there, the error names the place beside cobtool.
    std::error_code error;
    const std::string installed = PluginPathInstalled(executablePath);
    path = PluginPathBeside(executablePath);
    if (!std::filesystem::exists(PathOfUtf8(path), error) &&
        std::filesystem::exists(PathOfUtf8(installed), error)) {
      path = installed;
    }
  }
  // A bare file name would make the loader search the system's library
  // path instead of the current directory.
  if (PathOfUtf8(path).has_parent_path()) return path;
  return (std::filesystem::path(".") / PathOfUtf8(path)).string();
}
