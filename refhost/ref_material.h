// A scene material: numbered properties and the texture and bump maps
// that follow from the file-name properties.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/object.h"
#include "refhost/ref_list.h"
#include "refhost/saved_colours.h"

enum class MaterialValueKind { kInteger, kFloat, kColour, kText };

// The kind of value a property id holds; false for an id the host does not know.
bool MaterialPropertyKind(int property, MaterialValueKind* kind);

class RefMaterial final : public TrackedItem<HostMaterial> {
 public:
  RefMaterial() = default;

  // 0 for an unknown id or a null address.
  int SetProperty(int property, intptr_t value) override;
  intptr_t GetProperty(int property, void* buffer, size_t capacity) const override;
  const HostMaterialMap* GetMap(int index) const override;
  int32_t ExportNumber() const override { return exportNumber_; }
  void SetExportNumber(int32_t number) override { exportNumber_ = number; }

  // While a save holds the scene, the colours (200 to 202) are handed out
  // as the save's material record needs them to write the material as it
  // is held (refhost/saved_colours.h); its shader box gets the colour the
  // record holds. The material keeps its own.
  void BeginSave(bool asText);
  void EndSave() { saving_.reset(); }

  bool HasProperty(int property) const { return values_.count(property) != 0; }
  // Every property and its value, as bytes (texts without terminator);
  // equal for materials whose properties are equal.
  const std::map<int, std::string>& values() const { return values_; }

 private:
  void UpdateMaps();

  std::map<int, std::string> values_;  // property -> value bytes
  std::optional<SavedColours> saving_;
  // Between the record's read of the ambient colour and of the colour.
  mutable bool recordReading_ = false;
  int32_t exportNumber_ = 0;
  HostMapFile mapFiles_[2] = {};
  HostMaterialMap maps_[2] = {};
};
