// The reference host's general services: registration, string tables,
// settings store, messages and matrix operations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/entry.h"
#include "host/services.h"
#include "refhost/ref_keyframes.h"
#include "refhost/string_table.h"

struct ReportedMessage {
  int severity;
  std::string text;
};

struct RegisteredIcon {
  intptr_t moduleInstance;
  int resource;
  HostGuid iconId;
};

// A registered file type: the plug-in's record, copied. Its text pointers
// point into the plug-in module and stay valid while it is loaded.
struct RegisteredFileType {
  FileTypeDescriptor descriptor;
  std::u16string extension;
  std::u16string description;
  std::string signature;
};

class RefServices : public HostServices {
 public:
  RefServices() = default;
  RefServices(const RefServices&) = delete;
  RefServices& operator=(const RefServices&) = delete;
  virtual ~RefServices() = default;

  // Makes a module's string table known, before the module's
  // initialisation asks for its plug-in handle.
  void AttachModule(intptr_t moduleInstance, std::string_view stringTable);

  intptr_t GetPluginHandle(intptr_t moduleInstance) override;
  int RegisterIcon(intptr_t moduleInstance, int resource, const HostGuid& iconId) override;
  int RegisterFileType(const FileTypeDescriptor* descriptor) override;

  const char16_t* GetString(intptr_t pluginHandle, int entry) override;
  // The dialog services work on an in-memory RefDialog or, on Windows, on a
  // real dialog window. LocaliseDialog replaces the caption and control
  // texts of the form '#n' by entry n of the plug-in's string table.
  int LocaliseDialog(intptr_t pluginHandle, void* window) override;
  // Kept in helpRequests().
  int ShowHelp(const char* file, int flag) override;
  // Takes a decimal number, blanks around it allowed, from minimum to
  // maximum. With flag non-zero a refused value is reported (severity 1)
  // saying why and what to enter; *value is then left as it was.
  int GetDialogFloat(void* window, int control, float* value, float minimum, float maximum,
                     int flag) override;

  int GetIntSetting(const HostGuid& id, const char* key, int fallback) override;
  void SetIntSetting(const HostGuid& id, const char* key, int value) override;
  float GetFloatSetting(const HostGuid& id, const char* key, float fallback) override;
  void SetFloatSetting(const HostGuid& id, const char* key, float value) override;
  // What the store holds under id and key; unset when it holds nothing.
  std::optional<int> FindIntSetting(const HostGuid& id, const char* key) const;
  std::optional<float> FindFloatSetting(const HostGuid& id, const char* key) const;

  // Kept in messages(), then handed to the listener, if one is set.
  void ReportMessage(int severity, const char* text) override;
  void SetStatusText(int kind, const char* text) override;

  HostList* CreateList() override;
  // "KFSAVE": a new keyframe module (RefKeyframes) that the caller
  // releases, saving frames at keyFramesPerSecond(); null for any other name.
  HostKeyframes* FindModule(const char* name) override;
  HostReleasable* CreateBuffer(int32_t size) override;

  void SetIdentity(Matrix4d* matrix) override;
  void TransformPoint(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) override;
  void TransformVector(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) override;
  void Translate(Matrix4d* matrix, const Vec3f& offset) override;
  void MultiplyMatrix(Matrix4d* matrix, const Matrix4d& other) override;
  void MatrixProduct(const Matrix4d& first, const Matrix4d& second, Matrix4d* result) override;
  int MatricesEqual(const Matrix4d& a, const Matrix4d& b, double tolerance) override;
  void GetMatrixScale(const Matrix4d& matrix, float scale[3]) override;
  void RelativeTransform(const Matrix4d& object, Matrix4d* result, const Matrix4d& parent) override;
  void DecomposeMatrix(const Matrix4d& matrix, MatrixParts* parts) override;
  void ComposeRotations(Rotation4f* result, const Rotation4f& first,
                        const Rotation4f& second) override;
  void Scale(Matrix4d* matrix, const Vec3f& scale) override;
  void RotationToMatrix(const Rotation4f& rotation, Matrix4d* matrix) override;
  void ClampVector(float value[3], float low, float high) override;

  // The rate at which the keyframe modules found from now on save key
  // times as frames (RefKeyframes::kFramesPerSecond unless set).
  void SetKeyFramesPerSecond(float framesPerSecond) { keyFramesPerSecond_ = framesPerSecond; }
  float keyFramesPerSecond() const { return keyFramesPerSecond_; }
  // What the plug-in left with the host.
  const std::vector<ReportedMessage>& messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }
  // Told of each message as it comes; null for none.
  void SetMessageListener(std::function<void(const ReportedMessage&)> listener) {
    messageListener_ = std::move(listener);
  }
  const std::vector<RegisteredFileType>& fileTypes() const { return fileTypes_; }
  const std::vector<RegisteredIcon>& icons() const { return icons_; }
  const std::vector<std::string>& helpRequests() const { return helpRequests_; }
  // The last status text of each kind, and how many were set in all.
  const std::map<int, std::string>& statusTexts() const { return statusTexts_; }
  int64_t statusTextCount() const { return statusTextCount_; }
  // The string table behind a plug-in handle; null for an unknown handle.
  const StringTable* FindStringTable(intptr_t pluginHandle) const;

 private:
  struct Module {
    intptr_t instance;
    StringTable strings;
  };
  static std::string SettingKey(const HostGuid& id, const char* key);

  std::vector<Module> modules_;  // plug-in handle n is modules_[n - 1]
  std::u16string stringBuffer_;
  std::map<std::string, int> intSettings_;
  std::map<std::string, float> floatSettings_;
  std::vector<ReportedMessage> messages_;
  std::function<void(const ReportedMessage&)> messageListener_;
  std::map<int, std::string> statusTexts_;
  int64_t statusTextCount_ = 0;
  float keyFramesPerSecond_ = RefKeyframes::kFramesPerSecond;
  std::vector<RegisteredFileType> fileTypes_;
  std::vector<RegisteredIcon> icons_;
  std::vector<std::string> helpRequests_;
};
