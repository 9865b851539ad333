/*
 * Gives a plug-in its host services: string tables, dialog values, settings, messages and matrix
 * arithmetic. A module is known by a handle, its place in modules_ plus one, and string look-ups
 * and dialog translation both go through that handle to its table. Registrations, settings,
 * messages and status texts are kept in members, while lists, buffers and keyframe modules are
 * created on request and handed over without a pointer being kept here. The matrix calls mostly
 * pass on to refmath.
 */
#include "refhost/ref_services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/float_chars.h"
#include "host/scene.h"
#include "refhost/dialog_window.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_list.h"

namespace {
constexpr const char* kKeyframeModuleName = "KFSAVE";

// Null becomes an empty string, since a std::u16string must not be built from a null pointer.
std::u16string CopyText16(const char16_t* text) {
  return text ? std::u16string(text) : std::u16string();
}

// A block of bytes the plug-in holds and gives back.
class RefBuffer final : public HostReleasable {
 public:
  // A negative size would turn into a huge one in the cast; CreateBuffer turns those away first.
  explicit RefBuffer(int32_t size) : bytes_(static_cast<size_t>(size)) {}
  // The object frees itself, so it must come from new and must not be used after this call.
  void Release() override { delete this; }

 private:
  std::vector<uint8_t> bytes_;
};

// Dialog texts are 8-bit; entries outside Latin-1 do not occur in the table.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  // Works on single UTF-16 units, so a character stored as a surrogate pair would come out as two
  // question marks.
  for (char16_t c : text) narrow.push_back(c < 256 ? static_cast<char>(c) : '?');
  return narrow;
}

// Text that refers to no entry of the table is left as it is.
void Localise(std::string* text, const StringTable& strings) {
  if (const std::u16string* entry = strings.FindReference(*text)) *text = Narrow(*entry);
}

// The control's text, from an in-memory dialog or, on Windows, a window.
bool ControlText(void* window, int control, std::string* text) {
  // In-memory dialogs are tried first; a handle that is not one of them is taken for a real
  // window, which only a Windows build can read.
  if (RefDialog* dialog = RefDialog::FromWindow(window)) {
    const RefDialog::Control* found = dialog->Find(control);
    if (found != nullptr) *text = found->text;
    return found != nullptr;
  }
#if defined(_WIN32)
  return dialogwindow::ControlText(window, control, text);
#else
  return false;
#endif
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number a control holds, blanks around it allowed; unset when it
// holds none.
std::optional<float> ParseNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  float number = 0;
  const char* end = text.data() + text.size();
  const auto [after, failure] = FloatFromChars(text.data(), end, number);
  // The number must fill the whole text: " 1.5 " gives 1.5, but "1.5x" stops short of the end and
  // is refused, as are infinity and NaN.
  if (text.empty() || failure != std::errc() || after != end || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// Tells three cases apart: no text, text that is no number, and a number outside the bounds. For
// "12" with bounds 0 and 10 the result is "'12' is out of range: enter a number from 0 to 10."
std::string RefusalText(const std::string& text, bool isNumber, float minimum, float maximum) {
  char bounds[96];
  std::snprintf(bounds, sizeof bounds, "enter a number from %g to %g.",
                static_cast<double>(minimum), static_cast<double>(maximum));
  if (text.empty()) return std::string("No value was given: ") + bounds;
  return "'" + text + "' is " + (isNumber ? "out of range" : "not a number") + ": " + bounds;
}
}  // namespace

// A known module has its table replaced in place, so a handle given out earlier stays valid and
// finds the new strings.
void RefServices::AttachModule(intptr_t moduleInstance, std::string_view stringTable) {
  for (Module& module : modules_) {
    if (module.instance == moduleInstance) {
      module.strings = StringTable(stringTable);
      return;
    }
  }
  modules_.push_back({moduleInstance, StringTable(stringTable)});
}

// Handles are positions counted from 1, so 0 is never one, and reordering or removing modules
// would break those already given out. An unknown module is entered with an empty table, which
// AttachModule can fill later.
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
  // The copied descriptor still holds the plug-in's own pointers. The texts are therefore copied
  // beside it, and those copies last however long the plug-in keeps its strings.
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

// The result points into one shared buffer, so the next successful call overwrites it; a caller
// that needs two strings at once must copy the first. An unknown handle or entry gives null and
// leaves the buffer alone.
const char16_t* RefServices::GetString(intptr_t pluginHandle, int entry) {
  const StringTable* strings = FindStringTable(pluginHandle);
  const std::u16string* text = strings ? strings->Find(entry) : nullptr;
  if (text == nullptr) return nullptr;
  stringBuffer_ = *text;
  return stringBuffer_.c_str();
}

// For an in-memory dialog 1 means that the texts were gone through, even if none of them referred
// to an entry.
int RefServices::LocaliseDialog(intptr_t pluginHandle, void* window) {
  const StringTable* strings = FindStringTable(pluginHandle);
  if (strings == nullptr || window == nullptr) return 0;
  if (RefDialog* dialog = RefDialog::FromWindow(window)) {
    Localise(&dialog->caption, *strings);
    for (RefDialog::Control& control : dialog->controls) Localise(&control.text, *strings);
    return 1;
  }
#if defined(_WIN32)
  return dialogwindow::Localise(window, *strings) ? 1 : 0;
#else
  return 0;
#endif
}

int RefServices::ShowHelp(const char* file, int /*flag*/) {
  helpRequests_.emplace_back(file ? file : "");
  return 1;
}

// Writes value only on success, so a default the caller put there survives a refusal. Both bounds
// are allowed values. A control that cannot be found gives 0 without a message, whatever flag
// says.
int RefServices::GetDialogFloat(void* window, int control, float* value, float minimum,
                                float maximum, int flag) {
  std::string text;
  if (value == nullptr || !ControlText(window, control, &text)) return 0;
  const std::optional<float> number = ParseNumber(text);
  if (number && *number >= minimum && *number <= maximum) {
    *value = *number;
    return 1;
  }
  if (flag != 0) {
    ReportMessage(kSeverityError, RefusalText(text, number.has_value(), minimum, maximum).c_str());
  }
  return 0;
}

// The id goes in as raw bytes with an explicit length, because it may contain zeros that would end
// a C string. Its fixed size keeps the ids and keys of two settings from running together.
std::string RefServices::SettingKey(const HostGuid& id, const char* key) {
  std::string joined(reinterpret_cast<const char*>(id.bytes), sizeof id.bytes);
  joined += key ? key : "";
  return joined;
}

// Whole numbers and floats are kept in separate maps, so one id and key can hold a value of each
// type, and setting one leaves the other unchanged.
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

// Unlike GetIntSetting, this tells a setting that was never stored from one that equals the
// fallback.
std::optional<int> RefServices::FindIntSetting(const HostGuid& id, const char* key) const {
  auto found = intSettings_.find(SettingKey(id, key));
  if (found == intSettings_.end()) return std::nullopt;
  return found->second;
}

std::optional<float> RefServices::FindFloatSetting(const HostGuid& id, const char* key) const {
  auto found = floatSettings_.find(SettingKey(id, key));
  if (found == floatSettings_.end()) return std::nullopt;
  return found->second;
}

void RefServices::ReportMessage(int severity, const char* text) {
  messages_.push_back({severity, text ? text : ""});
  // The message is stored before the listener is called, so a listener that looks at the stored
  // messages finds this one among them.
  if (messageListener_) messageListener_(messages_.back());
}

void RefServices::SetStatusText(int kind, const char* text) {
  statusTexts_[kind] = text ? text : "";
  ++statusTextCount_;
}

HostList* RefServices::CreateList() { return new RefList(/*handedOut=*/true); }

HostKeyframes* RefServices::FindModule(const char* name) {
  // The name must match exactly, including case. Each match makes a new object, so two requests do
  // not share one.
  if (name != nullptr && std::strcmp(name, kKeyframeModuleName) == 0) {
    return new RefKeyframes(this, keyFramesPerSecond_);
  }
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

// Row 3 holds the translation, so adding to it moves the result along the outer axes: whatever
// rotation or scale the matrix already has does not alter the offset.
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
    // Written as a negated test so that a NaN in either matrix counts as a difference; with a
    // plain "greater than" it would pass as equal.
    if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance)) return 0;
  }
  return 1;
}

void RefServices::GetMatrixScale(const Matrix4d& matrix, float scale[3]) {
  refmath::RowScale(matrix, scale);
}

// Expresses object relative to parent by multiplying with the parent's inverse, so that the
// product of the result and parent gives the object's world transform again.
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

// The factor is the first operand here, so it comes before what the matrix already does, whereas
// Translate adds its offset after it.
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
  // low must not exceed high, as std::clamp requires; a NaN component passes through unchanged.
  for (int i = 0; i < 3; ++i) value[i] = std::clamp(value[i], low, high);
}
