// What cobtool info reports of one import, and its two renderings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/ref_services.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/hosting/scene_view.h"

// Where an import that stopped early stopped, as dump finds it.
struct ImportStop {
  ListingEnd end;
  int64_t offset;
};

struct ImportSummary {
  std::string file;
  std::optional<bool> ascii;  // the form the import recorded, if any
  std::string document;
  intptr_t result = 0;
  std::optional<float> frameRate;  // the animation controller's, if any
  std::vector<ReportedMessage> messages;
  std::optional<ImportStop> stop;  // set when the import stopped early
  std::vector<ObjectView> objects;
  std::vector<MaterialView> materials;
};

// One JSON line. With detail, every object also carries its transform, and
// every polyhedron its vertices, texture vertices and faces.
std::string InfoJson(const ImportSummary& summary, const MaterialIndex& materials, bool detail);
// A readable summary of the same.
std::string InfoText(const ImportSummary& summary, const MaterialIndex& materials, bool detail);
