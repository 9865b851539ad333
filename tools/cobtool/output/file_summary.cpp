/*
 * Reduces an imported scene to one file's counts and bounding box, adds such summaries into
 * totals, and renders either as a line of text or a JSON object. SummariseScene fills a
 * FileSummary, SummaryTotals::Add folds it in, and the text and JSON functions read the result.
 * Summary and totals both derive from SceneCounts, so the same helpers add and print the counts of
 * either. A missing box means that no finite vertex was met, and it shows as "no box" or null.
 */
#include "tools/cobtool/output/file_summary.h"

#include <algorithm>
#include <cmath>

#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"
#include "common/json_writer.h"
#include "common/number_text.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/hosting/scene_view.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

int64_t KeysOf(const ObjectView& object) {
  int64_t keys = 0;
  if (!object.tracks) return keys;
  for (const TrackName& track : kTrackNames) keys += object.tracks->KeyCount(track.subTrack);
  return keys;
}

void TakePoint(const Vec3f& point, std::optional<BoundingBox>* box) {
  const float values[3] = {point.x, point.y, point.z};
  // A point with a NaN or infinite coordinate is dropped whole. An infinity would stretch the box
  // without end, and a NaN taken as the first point would stay in it, since comparisons with NaN
  // are false.
  if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2])) return;
  BoundingBox around;
  // The point becomes a box of no size, so that it can start the box or be merged by
  // BoundingBox::Take.
  for (int axis = 0; axis < 3; ++axis) around.least[axis] = around.most[axis] = values[axis];
  if (*box) {
    (*box)->Take(around);
  } else {
    *box = around;
  }
}

// An empty name comes back empty, which both renderings of a file test for.
std::string KindOf(const std::string& document) {
  if (document == "Caligari Object") return "object";
  if (document == "Caligari Scene") return "scene";
  return document;
}

std::string BoxText(const std::optional<BoundingBox>& box) {
  if (!box) return "no box";
  return "box " + FloatText(box->least[0]) + " " + FloatText(box->least[1]) + " " +
         FloatText(box->least[2]) + " to " + FloatText(box->most[0]) + " " +
         FloatText(box->most[1]) + " " + FloatText(box->most[2]);
}

std::string CountsText(const SceneCounts& counts) {
  return Counted(counts.objects, "object", "objects") + ", " +
         Counted(counts.faces, "face", "faces") + ", " +
         Counted(counts.materials, "material", "materials") + ", " +
         Counted(counts.keys, "key", "keys") + ", " +
         Counted(counts.messages, "message", "messages") + ", " + BoxText(counts.box);
}

void WriteBox(JsonWriter& json, const std::optional<BoundingBox>& box) {
  json.Key("boundingBox");
  if (!box) {
    json.Null();
    return;
  }
  json.BeginObject().Key("min").BeginArray();
  for (float value : box->least) json.Float(value);
  json.EndArray().Key("max").BeginArray();
  for (float value : box->most) json.Float(value);
  json.EndArray().EndObject();
}

void WriteCounts(JsonWriter& json, const SceneCounts& counts) {
  json.Key("objects").Int(counts.objects).Key("faces").Int(counts.faces);
  json.Key("materials").Int(counts.materials).Key("keys").Int(counts.keys);
  json.Key("messages").Int(counts.messages);
  WriteBox(json, counts.box);
}

}  // namespace

void BoundingBox::Take(const BoundingBox& other) {
  for (int axis = 0; axis < 3; ++axis) {
    least[axis] = std::min(least[axis], other.least[axis]);
    most[axis] = std::max(most[axis], other.most[axis]);
  }
}

// Objects and materials are assigned, but faces, keys and the box accumulate, so the summary must
// arrive fresh. Its file, read, status and messages are left as they were.
void SummariseScene(RefScene& scene, FileSummary* summary) {
  const MaterialIndex materials(scene);
  summary->ascii = DocumentAscii(scene);
  summary->kind = KindOf(DocumentName(scene));
  summary->materials = static_cast<int64_t>(materials.size());
  const std::vector<ObjectView> objects = ViewObjects(scene, materials);
  summary->objects = static_cast<int64_t>(objects.size());
  for (const ObjectView& object : objects) {
    summary->faces += object.faces;
    summary->keys += KeysOf(object);
    if (!object.mesh) continue;
    const Vec3f* vertices = object.mesh->Vertices();
    for (int32_t i = 0; i < object.mesh->VertexCount(); ++i) {
      // The object's transform takes its vertices to world space; without it, boxes of different
      // objects could not be merged.
      TakePoint(refmath::TransformPoint(object.transform, vertices[i]), &summary->box);
    }
  }
}

void SceneCounts::AddCounts(const SceneCounts& other) {
  objects += other.objects;
  faces += other.faces;
  materials += other.materials;
  keys += other.keys;
  messages += other.messages;
  // A side without a box changes nothing, and the first box met is copied. After that, x ranges 0
  // to 2 and 1 to 5 merge into 0 to 5.
  if (!other.box) return;
  if (box) {
    box->Take(*other.box);
  } else {
    box = other.box;
  }
}

void SummaryTotals::Add(const FileSummary& file) {
  ++files;
  // A failed file still counts in files, and the counts it holds are added as well.
  if (!file.read) ++failed;
  AddCounts(file);
}

std::string FileSummaryText(const FileSummary& summary) {
  std::string text = EscapedName(summary.file) + ": ";
  // With no kind the line is just the name and status, without form or counts. FileSummaryJson
  // still writes the counts, with kind null.
  if (summary.kind.empty()) return text + summary.status + "\n";
  text += std::string(!summary.ascii   ? "unknown form"
                      : *summary.ascii ? "ascii"
                                       : "binary") +
          " " + summary.kind + ", " + CountsText(summary);
  return text + ": " + summary.status + "\n";
}

std::string TotalsText(const SummaryTotals& totals) {
  return "total: " + Counted(totals.files, "file", "files") + ", " + std::to_string(totals.failed) +
         " failed; " + CountsText(totals) + "\n";
}

std::string FileSummaryJson(const FileSummary& summary) {
  JsonWriter json;
  json.BeginObject().Key("file").String(summary.file);
  json.Key("ok").Bool(summary.read).Key("status").String(summary.status);
  json.Key("form");
  if (summary.ascii) {
    json.String(*summary.ascii ? "ascii" : "binary");
  } else {
    json.Null();
  }
  json.Key("kind");
  if (summary.kind.empty()) {
    json.Null();
  } else {
    json.String(summary.kind);
  }
  WriteCounts(json, summary);
  json.EndObject();
  return json.text();
}

std::string TotalsJson(const SummaryTotals& totals) {
  JsonWriter json;
  json.BeginObject().Key("files").Int(totals.files).Key("failed").Int(totals.failed);
  WriteCounts(json, totals);
  json.EndObject();
  return json.text();
}
