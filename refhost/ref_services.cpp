#include "refhost/ref_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/scene.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_list.h"

namespace {
constexpr const char* kKeyframeModuleName = "KFSAVE";

std::u16string CopyText16(const char16_t* text) {
  return text ? std::u16string(text) : std::u16string();
}

// A block of bytes the plug-in holds and gives back.
class RefBuffer final : public HostReleasable {
 public:
  explicit RefBuffer(int32_t size) : bytes_(static_cast<size_t>(size)) {}
  void Release() override { delete this; }

 private:
  std::vector<uint8_t> bytes_;
};

// "#n" names entry n; anything else is left alone.
const std::u16string* LocalisedText(const StringTable& strings, const std::string& text) {
  if (text.size() < 2 || text[0] != '#') return nullptr;
  char* end = nullptr;
  const long entry = std::strtol(text.c_str() + 1, &end, 10);
  if (*end != '\0' || entry < 0 || entry > 65535) return nullptr;
  return strings.Find(static_cast<int>(entry));
}

// Dialog texts are 8-bit; entries outside Latin-1 do not occur in the table.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 256 ? static_cast<char>(c) : '?');
  return narrow;
}
}  // namespace

void RefServices::AttachModule(intptr_t moduleInstance, std::string_view stringTable) {
  for (Module& module : modules_) {
    if (module.instance == moduleInstance) {
      module.strings = StringTable(stringTable);
      return;
    }
  }
  modules_.push_back({moduleInstance, StringTable(stringTable)});
}

intptr_t RefServices::GetPluginHandle(intptr_t moduleInstance) {
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (modules_[i].instance == moduleInstance) return static_cast<intptr_t>(i + 1);
  }
  modules_.push_back({moduleInstance, StringTable()});
  return static_cast<intptr_t>(modules_.size());
}

int RefServices::RegisterIcon(intptr_t moduleInstance, int resource, const HostGuid& iconId) {
  icons_.push_back({moduleInstance, resource, iconId});
  return 1;
}

int RefServices::RegisterFileType(const FileTypeDescriptor* descriptor) {
  if (descriptor == nullptr) return 0;
  RegisteredFileType type{*descriptor, CopyText16(descriptor->extension),
                          CopyText16(descriptor->description),
                          descriptor->signature ? descriptor->signature : ""};
  fileTypes_.push_back(std::move(type));
  return 1;
}

const StringTable* RefServices::FindStringTable(intptr_t pluginHandle) const {
  if (pluginHandle < 1 || static_cast<size_t>(pluginHandle) > modules_.size()) return nullptr;
  return &modules_[static_cast<size_t>(pluginHandle) - 1].strings;
}

const char16_t* RefServices::GetString(intptr_t pluginHandle, int entry) {
  const StringTable* strings = FindStringTable(pluginHandle);
  const std::u16string* text = strings ? strings->Find(entry) : nullptr;
  if (text == nullptr) return nullptr;
  stringBuffer_ = *text;
  return stringBuffer_.c_str();
}

int RefServices::LocaliseDialog(intptr_t pluginHandle, void* window) {
  const StringTable* strings = FindStringTable(pluginHandle);
  auto* dialog = static_cast<RefDialog*>(window);
  if (strings == nullptr || dialog == nullptr) return 0;
  if (const std::u16string* text = LocalisedText(*strings, dialog->caption)) {
    dialog->caption = Narrow(*text);
  }
  for (auto& [control, controlText] : dialog->controlTexts) {
    if (const std::u16string* text = LocalisedText(*strings, controlText)) {
      controlText = Narrow(*text);
    }
  }
  return 1;
}

int RefServices::ShowHelp(const char* file, int /*flag*/) {
  helpRequests_.emplace_back(file ? file : "");
  return 1;
}

int RefServices::GetDialogFloat(void* window, int control, float* value, float minimum,
                                float maximum, int /*flag*/) {
  const auto* dialog = static_cast<const RefDialog*>(window);
  if (dialog == nullptr) return 0;
  auto found = dialog->controlTexts.find(control);
  if (found == dialog->controlTexts.end()) return 0;
  const char* text = found->second.c_str();
  char* end = nullptr;
  const float number = std::strtof(text, &end);
  while (*end == ' ') ++end;
  if (end == text || *end != '\0' || !(number >= minimum && number <= maximum)) return 0;
  *value = number;
  return 1;
}

std::string RefServices::SettingKey(const HostGuid& id, const char* key) {
  std::string joined(reinterpret_cast<const char*>(id.bytes), sizeof id.bytes);
  joined += key ? key : "";
  return joined;
}

int RefServices::GetIntSetting(const HostGuid& id, const char* key, int fallback) {
  auto found = intSettings_.find(SettingKey(id, key));
  return found == intSettings_.end() ? fallback : found->second;
}

void RefServices::SetIntSetting(const HostGuid& id, const char* key, int value) {
  intSettings_[SettingKey(id, key)] = value;
}

float RefServices::GetFloatSetting(const HostGuid& id, const char* key, float fallback) {
  auto found = floatSettings_.find(SettingKey(id, key));
  return found == floatSettings_.end() ? fallback : found->second;
}

void RefServices::SetFloatSetting(const HostGuid& id, const char* key, float value) {
  floatSettings_[SettingKey(id, key)] = value;
}

void RefServices::ReportMessage(int severity, const char* text) {
  messages_.push_back({severity, text ? text : ""});
}

void RefServices::SetStatusText(int kind, const char* text) {
  statusTexts_[kind] = text ? text : "";
  ++statusTextCount_;
}

HostList* RefServices::CreateList() { return new RefList(/*handedOut=*/true); }

HostKeyframes* RefServices::FindModule(const char* name) {
  if (name != nullptr && std::strcmp(name, kKeyframeModuleName) == 0) return new RefKeyframes;
  return nullptr;
}

HostReleasable* RefServices::CreateBuffer(int32_t size) {
  return size < 0 ? nullptr : new RefBuffer(size);
}

void RefServices::SetIdentity(Matrix4d* matrix) { *matrix = refmath::Identity(); }

void RefServices::TransformPoint(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) {
  *out = refmath::TransformPoint(matrix, in);
}

void RefServices::TransformVector(const Matrix4d& matrix, const Vec3f& in, Vec3f* out) {
  *out = refmath::TransformVector(matrix, in);
}

void RefServices::Translate(Matrix4d* matrix, const Vec3f& offset) {
  matrix->at(3, 0) += offset.x;
  matrix->at(3, 1) += offset.y;
  matrix->at(3, 2) += offset.z;
}

void RefServices::MultiplyMatrix(Matrix4d* matrix, const Matrix4d& other) {
  *matrix = refmath::Product(*matrix, other);
}

void RefServices::MatrixProduct(const Matrix4d& first, const Matrix4d& second, Matrix4d* result) {
  *result = refmath::Product(first, second);
}

int RefServices::MatricesEqual(const Matrix4d& a, const Matrix4d& b, double tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance)) return 0;
  }
  return 1;
}

void RefServices::GetMatrixScale(const Matrix4d& matrix, float scale[3]) {
  refmath::RowScale(matrix, scale);
}

void RefServices::RelativeTransform(const Matrix4d& object, Matrix4d* result,
                                    const Matrix4d& parent) {
  Matrix4d inverse;
  // A singular parent cannot be undone: the object keeps its world transform.
  *result = refmath::Invert(parent, &inverse) ? refmath::Product(object, inverse) : object;
}

void RefServices::DecomposeMatrix(const Matrix4d& matrix, MatrixParts* parts) {
  *parts = refmath::Decompose(matrix);
}

void RefServices::ComposeRotations(Rotation4f* result, const Rotation4f& first,
                                   const Rotation4f& second) {
  *result = refmath::Compose(first, second);
}

void RefServices::Scale(Matrix4d* matrix, const Vec3f& scale) {
  Matrix4d factor = refmath::Identity();
  factor.at(0, 0) = scale.x;
  factor.at(1, 1) = scale.y;
  factor.at(2, 2) = scale.z;
  *matrix = refmath::Product(factor, *matrix);
}

void RefServices::RotationToMatrix(const Rotation4f& rotation, Matrix4d* matrix) {
  *matrix = refmath::RotationMatrix(rotation);
}

void RefServices::ClampVector(float value[3], float low, float high) {
  for (int i = 0; i < 3; ++i) value[i] = std::clamp(value[i], low, high);
}
