/*
 * Renders an import summary as indented lines for a person to read. InfoText writes a head line,
 * then the messages, an early stop, the objects and the materials, each list headed by its count.
 * AppendObject and AppendMaterial add to one growing string: first the item's own line, then
 * further indented lines for detail or maps. Names and messages go through the escaping functions,
 * so a line feed inside them cannot break the layout.
 */
#include "tools/cobtool/output/import_summary.h"

#include "tools/cobtool/files/input_file.h"
#include "common/number_text.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// The quotes go around the escaped text, so an empty name shows as a pair of quotes and not as a
// gap.
std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  quoted += EscapedText(text);
  quoted += '"';
  return quoted;
}

std::string Floats(const float* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += FloatText(values[i]);
  }
  return text;
}

std::string Indices(const int32_t* indices, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += std::to_string(indices[i]);
  }
  return text;
}

std::string Count(int64_t count, const char* singular, const char* plural) {
  // Only 1 takes the singular: 0 gives "0 faces" and 1 gives "1 face".
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

const char* ShadingName(intptr_t shading) {
  switch (shading) {
    case 0:
      return "flat";
    // 1 and 2 share a word. AppendMaterial prints the number beside it, which keeps these two, and
    // the values called unknown, apart.
    case 1:
    case 2:
      return "phong";
    case 3:
      return "metal";
    default:
      return "unknown";
  }
}

std::string OptionalFloat(const std::optional<float>& value) {
  return value ? FloatText(*value) : "-";
}

void AppendMap(std::string& text, const char* kind, const MapView& map) {
  text += std::string("      ") + kind + " " + (map.file ? Quoted(*map.file) : "(no file)");
  // A missing half shows as "-" so that the other keeps its place, as in "offset 0.5 -". Both
  // pairs are printed even when wholly missing, where the JSON leaves them out.
  text += ", offset " + OptionalFloat(map.offset[0]) + " " + OptionalFloat(map.offset[1]);
  text += ", repeats " + OptionalFloat(map.repeats[0]) + " " + OptionalFloat(map.repeats[1]);
  if (map.amplitude) text += ", amplitude " + FloatText(*map.amplitude);
  text += "\n";
}

void AppendMaterial(std::string& text, size_t index, const MaterialView& m) {
  text += "  [" + std::to_string(index) + "] id " + std::to_string(m.id) + ": " +
          ShadingName(m.shading) + " shading (" + std::to_string(m.shading) + ")";
  if (m.colour) text += ", colour " + Floats(m.colour->data(), 3);
  if (m.ambient) text += ", ambient " + Floats(m.ambient->data(), 3);
  if (m.specular) text += ", specular " + Floats(m.specular->data(), 3);
  if (m.alpha) text += ", alpha " + FloatText(*m.alpha);
  if (m.facetAngle) text += ", facet angle " + FloatText(*m.facetAngle) + " rad";
  if (m.mirror) text += ", mirror " + FloatText(*m.mirror);
  if (m.exponent) text += ", exponent " + FloatText(*m.exponent);
  if (m.refraction) text += ", refraction " + FloatText(*m.refraction);
  // The material's line has to end before the maps, because AppendMap writes whole lines of its
  // own.
  text += "\n";
  if (m.texture) AppendMap(text, "texture", *m.texture);
  if (m.bump) AppendMap(text, "bump", *m.bump);
}

std::string Transform(const Matrix4d& transform) {
  std::string text;
  for (int r = 0; r < 4; ++r) {
    float row[4];
    for (int c = 0; c < 4; ++c) row[c] = static_cast<float>(transform.at(r, c));
    // Commas part the rows and spaces the numbers, so the identity reads "1 0 0 0, 0 1 0 0, 0 0 1
    // 0, 0 0 0 1".
    text += (r ? ", " : "") + Floats(row, 4);
  }
  return text;
}

std::string Light(const LightView& light) {
  const HostLightFields& f = light.fields;
  return std::string(LightTypeName(f.kind)) + ", colour " + Floats(f.colour, 3) + ", intensity " +
         FloatText(f.intensity) + ", cone angle " + FloatText(f.coneAngle) + " rad, inner angle " +
         FloatText(f.innerAngle) + " rad, falloff " + std::to_string(f.falloff) + " " +
         std::to_string(f.secondFalloff) + (light.shadows ? ", shadows" : ", no shadows");
}

void AppendMeshDetail(std::string& text, HostMesh& mesh, const MaterialIndex& materials) {
  const Vec3f* vertices = mesh.Vertices();
  for (int32_t i = 0; i < mesh.VertexCount(); ++i) {
    const float xyz[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
    text += "      vertex " + std::to_string(i) + ": " + Floats(xyz, 3) + "\n";
  }
  // The pointer is read only inside the loop, so it is not touched when the mesh has no texture
  // vertices.
  const float* uv = mesh.TextureVertices();
  for (int32_t i = 0; i < mesh.TextureVertexCount(); ++i) {
    text += "      texture vertex " + std::to_string(i) + ": " + Floats(uv + 2 * i, 2) + "\n";
  }
  for (int32_t face = 0; face < mesh.FaceCount(); ++face) {
    const std::optional<int> material = materials.Find(mesh.FaceMaterial(face));
    const int32_t corners = mesh.FaceVertexCount(face);
    text += "      face " + std::to_string(face) + ": flags " +
            std::to_string(mesh.FaceFlags(face)) + ", material " +
            (material ? std::to_string(*material) : std::string("none")) + ", vertices " +
            Indices(mesh.FaceVertices(face), corners);
    // The corner count of the vertices covers the texture indices too; a face without them ends
    // after its vertices.
    if (const int32_t* textureCorners = mesh.FaceTextureIndices(face)) {
      text += ", texture vertices " + Indices(textureCorners, corners);
    }
    text += "\n";
  }
}

std::string KeyCounts(const RefObjectTracks& tracks) {
  std::string text = ", keys";
  for (const TrackName& track : kTrackNames) {
    // Position takes the space after "keys" and the other tracks a comma, so the text reads
    // properly only while position comes first in kTrackNames.
    text += std::string(track.subTrack == kSubTrackPosition ? " " : ", ") +
            std::to_string(tracks.KeyCount(track.subTrack)) + " " + track.name;
  }
  return text;
}

void AppendKeys(std::string& text, const RefObjectTracks& tracks) {
  // Keys are grouped by track and numbered from 0 within each, and a track without keys adds no
  // line. Rotation values have four floats, the others three.
  for (const TrackName& track : kTrackNames) {
    for (int i = 0; i < tracks.KeyCount(track.subTrack); ++i) {
      const RefKey& key = *tracks.Key(track.subTrack, i);
      text += std::string("      ") + track.name + " key " + std::to_string(i) + ": time " +
              FloatText(key.time()) + " s, tension " + FloatText(key.tension()) + ", continuity " +
              FloatText(key.continuity()) + ", bias " + FloatText(key.bias()) + ", value " +
              Floats(key.value(), track.subTrack == kSubTrackRotation ? 4 : 3) + "\n";
    }
  }
}

// A polyhedron's counts; a group's or an axis object's mesh is empty, and
// saying so would only call it a polyhedron.
bool ShowsMesh(const ObjectView& o) {
  // Only the object's own line uses this test. The detail in AppendObject asks just for a mesh,
  // and an empty one adds no lines there.
  return o.mesh && o.role != ObjectRole::kGroup && o.role != ObjectRole::kAxis;
}

void AppendObject(std::string& text, const ObjectView& o, const MaterialIndex& materials,
                  bool detail) {
  // The number in brackets is the object's index, so "parent [2]" points to the object whose line
  // starts with "[2]".
  text += "  [" + std::to_string(o.index) + "] " + RoleName(o.role) + " " + Quoted(o.name) +
          ", id " + std::to_string(o.id) + ", parent " +
          (o.parentIndex ? "[" + std::to_string(*o.parentIndex) + "]" : std::string("none"));
  if (ShowsMesh(o)) {
    text += ": " + Count(o.vertices, "vertex", "vertices") + ", " +
            Count(o.textureVertices, "texture vertex", "texture vertices") + ", " +
            Count(o.faces, "face", "faces") + ", " + Count(o.holes, "hole", "holes");
    // Each number brings its own leading space, giving "materials 0 2"; an empty list becomes
    // "materials none".
    std::string used;
    for (const int material : o.materials) {
      used += ' ';
      used += std::to_string(material);
    }
    text += ", materials" + (used.empty() ? std::string(" none") : used);
    if (o.badCorners) {
      // The verb changes with the count, so it is part of both forms: "1 corner names a missing
      // vertex", but "2 corners name a missing vertex".
      text += ", " + Count(o.badCorners, "corner names", "corners name") +
              " a missing vertex or texture vertex";
    }
  }
  if (o.light) text += ": " + Light(*o.light);
  if (o.viewAngle) text += ": view angle " + FloatText(*o.viewAngle) + " rad";
  if (o.tracks) text += KeyCounts(*o.tracks);
  // The object's line is ended before detail is tested, so the short form is complete at the
  // return and detail only adds lines below it.
  text += "\n";
  if (!detail) return;
  text += "      transform " + Transform(o.transform) + "\n";
  if (o.mesh) AppendMeshDetail(text, *o.mesh, materials);
  if (o.tracks) AppendKeys(text, *o.tracks);
}

}  // namespace

std::string InfoText(const ImportSummary& summary, const MaterialIndex& materials, bool detail) {
  std::string text = EscapedName(summary.file) + ": ";
  text += summary.ascii ? (*summary.ascii ? "ascii form" : "binary form") : "form unknown";
  text += ", document " + Quoted(summary.document) + ", import result " +
          std::to_string(summary.result);
  if (summary.frameRate) text += ", " + FloatText(*summary.frameRate) + " frames per second";
  text += "\n";
  text += "messages: " + std::to_string(summary.messages.size()) + "\n";
  for (const ReportedMessage& message : summary.messages) {
    text += "  " + std::string(SeverityWord(message.severity)) + ": " + EscapedText(message.text) +
            "\n";
  }
  // The stop is told before the lists, and the objects and materials the summary holds are still
  // printed after it.
  if (summary.stop) {
    text += "import " + ListingEndSentence(summary.stop->end, summary.stop->offset) + "\n";
  }
  text += "objects: " + std::to_string(summary.objects.size()) + "\n";
  for (const ObjectView& object : summary.objects) {
    AppendObject(text, object, materials, detail);
  }
  text += "materials: " + std::to_string(summary.materials.size()) + "\n";
  // The bracketed number is the place in summary.materials; the material's own id is printed
  // separately beside it.
  for (size_t i = 0; i < summary.materials.size(); ++i) {
    AppendMaterial(text, i, summary.materials[i]);
  }
  return text;
}
