// One line's worth of what info finds in a file, for a run over many files,
// and the totals over them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class RefScene;

// The world-space box around every vertex of every mesh.
struct BoundingBox {
  std::array<float, 3> least, most;
  void Take(const BoundingBox& other);
};

// What a file's summary and a batch's totals both count, and the box
// around it all.
struct SceneCounts {
  int64_t objects = 0, faces = 0, materials = 0, keys = 0, messages = 0;
  std::optional<BoundingBox> box;  // none without a finite vertex
  void AddCounts(const SceneCounts& other);
};

struct FileSummary : SceneCounts {
  std::string file;
  bool read = false;  // imported to the end
  // "ok", or what went wrong, in one line.
  std::string status = "ok";
  std::optional<bool> ascii;
  std::string kind;  // "object", "scene", else the document's name
};

// The counts and box of an imported scene into *summary.
void SummariseScene(RefScene& scene, FileSummary* summary);

struct SummaryTotals : SceneCounts {
  int64_t files = 0, failed = 0;
  void Add(const FileSummary& file);
};

// "FILE: ascii object, 3 objects, ... box X Y Z to X Y Z: ok\n".
std::string FileSummaryText(const FileSummary& summary);
std::string TotalsText(const SummaryTotals& totals);
// One JSON object each, no line feed.
std::string FileSummaryJson(const FileSummary& summary);
std::string TotalsJson(const SummaryTotals& totals);
