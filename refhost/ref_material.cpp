/*
 * Keeps each property as raw bytes under its id, with the id's kind deciding how many bytes are
 * copied in and how they are handed out. Setting a text also refreshes the map records that point
 * at the stored file names. From BeginSave to EndSave, GetProperty answers the three colours from
 * a set computed for saving, while the stored values stay as they are.
 */
#include "refhost/ref_material.h"

#include <algorithm>
#include <cstring>

bool MaterialPropertyKind(int property, MaterialValueKind* kind) {
  switch (property) {
    case kMatShading:
      *kind = MaterialValueKind::kInteger;
      return true;
    case kMatAmbient:
    case kMatColour:
    case kMatSpecular:
      *kind = MaterialValueKind::kColour;
      return true;
    case kMatTextureFile:
    case kMatBumpFile:
      *kind = MaterialValueKind::kText;
      return true;
    case kMatTextureRepeatS:
    case kMatTextureRepeatT:
    case kMatTextureOffsetS:
    case kMatTextureOffsetT:
    case kMatAlpha:
    case kMatFacetAngle:
    case kMatMirror:
    case kMatExponent:
    case kMatRefraction:
    case kMatBumpRepeatS:
    case kMatBumpRepeatT:
    case kMatBumpOffsetS:
    case kMatBumpOffsetT:
    case kMatBumpAmplitude:
      *kind = MaterialValueKind::kFloat;
      return true;
    default:
      return false;
  }
}

int RefMaterial::SetProperty(int property, intptr_t value) {
  MaterialValueKind kind;
  if (!MaterialPropertyKind(property, &kind)) return 0;
  // An integer travels in value itself, so it is taken before the null test below: 0 is a valid
  // setting here, but a missing address for the other kinds.
  if (kind == MaterialValueKind::kInteger) {
    values_[property] = std::string(reinterpret_cast<const char*>(&value), sizeof value);
    return 1;
  }
  if (value == 0) return 0;
  const auto* address = reinterpret_cast<const char*>(value);
  switch (kind) {
    case MaterialValueKind::kFloat:
      values_[property].assign(address, sizeof(float));
      break;
    case MaterialValueKind::kColour:
      values_[property].assign(address, 3 * sizeof(float));
      break;
    default:
      values_[property] = address;
      // The new text may sit in another buffer, so the file name pointers are taken again.
      UpdateMaps();
      break;
  }
  return 1;
}

intptr_t RefMaterial::GetProperty(int property, void* buffer, size_t capacity) const {
  auto found = values_.find(property);
  // Shading comes back as the return value, with buffer unused, so an unset one and a stored 0
  // look alike.
  if (property == kMatShading) {
    intptr_t value = 0;
    if (found != values_.end()) std::memcpy(&value, found->second.data(), sizeof value);
    return value;
  }
  if (found == values_.end()) return 0;
  // A null buffer only asks whether the property is set; returning here also keeps such a question
  // from moving recordReading_.
  if (buffer == nullptr) return 1;
  if (saving_) {
    // The material record reads the ambient colour first, then the colour;
    // the shader box after it reads the colour alone and shows it as the
    // record holds it once written, not darkened for the record's sake.
    if (property == kMatAmbient) recordReading_ = true;
    // Taken before the next line clears the flag: reads of ambient, colour, colour give
    // saving_->ambient, saving_->colour, then saving_->shown.
    const bool record = recordReading_;
    if (property == kMatColour) recordReading_ = false;
    const float* handed = property == kMatColour     ? (record ? saving_->colour : saving_->shown)
                          : property == kMatAmbient  ? saving_->ambient
                          : property == kMatSpecular ? saving_->specular
                                                     : nullptr;
    if (handed != nullptr) {
      if (capacity < 3 * sizeof(float)) return 0;
      std::memcpy(buffer, handed, 3 * sizeof(float));
      return 1;
    }
  }
  const std::string& bytes = found->second;
  MaterialValueKind kind = MaterialValueKind::kFloat;
  MaterialPropertyKind(property, &kind);  // known: only known ids are stored
  if (kind == MaterialValueKind::kText) {
    if (capacity == 0) return 0;
    // A long text is cut to fit and still answers 1: "brick" with a capacity of 4 gives "bri" and
    // the terminator. Numbers and colours are refused instead when the buffer is too small.
    const size_t length = std::min(bytes.size(), capacity - 1);
    std::memcpy(buffer, bytes.data(), length);
    static_cast<char*>(buffer)[length] = '\0';
    return 1;
  }
  if (capacity < bytes.size()) return 0;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return 1;
}

void RefMaterial::BeginSave(bool asText) {
  float held[3][3] = {};
  const int colours[3] = {kMatColour, kMatAmbient, kMatSpecular};
  // A colour that was never set enters the computation as 0, 0, 0, yet GetProperty goes on
  // answering 0 for it, because it checks values_ first.
  for (int i = 0; i < 3; ++i) {
    auto found = values_.find(colours[i]);
    if (found != values_.end()) std::memcpy(held[i], found->second.data(), sizeof held[i]);
  }
  saving_ = ColoursForSaving(held[0], held[1], held[2], asText);
  recordReading_ = false;
}

const HostMaterialMap* RefMaterial::GetMap(int index) const {
  if (index < 0 || index > 1 || maps_[index].file == nullptr) return nullptr;
  return &maps_[index];
}

// The maps borrow their file names from the strings in values_, whose map nodes do not move when
// other properties are added. Presence alone counts, so an empty file name still gives a map in
// use.
void RefMaterial::UpdateMaps() {
  const int fileProperties[2] = {kMatTextureFile, kMatBumpFile};
  for (int i = 0; i < 2; ++i) {
    auto found = values_.find(fileProperties[i]);
    const bool present = found != values_.end();
    mapFiles_[i].fileName = present ? found->second.c_str() : nullptr;
    maps_[i].inUse = present ? 1 : 0;
    maps_[i].file = present ? &mapFiles_[i] : nullptr;
  }
}
