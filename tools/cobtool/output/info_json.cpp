/*
 * Renders an import summary as one line of JSON. InfoJson writes the file's own fields, the
 * messages and an early stop, then hands each object to WriteObject and each material to
 * WriteMaterial, which call the smaller helpers. They append to one shared JsonWriter, so a helper
 * must close what it opens and follow each key with one value. Missing values are handled in two
 * ways: some members are left out together with their key, while form, parentIndex, parentId and a
 * face's material keep the key and become null.
 */
#include "tools/cobtool/output/import_summary.h"

#include "common/json_writer.h"

namespace {

void WriteFloats(JsonWriter& json, const float* values, int count) {
  json.BeginArray();
  for (int i = 0; i < count; ++i) json.Float(values[i]);
  json.EndArray();
}

void WriteOptionalPair(JsonWriter& json, const char* key, const std::optional<float> (&pair)[2]) {
  // The key is left out when both halves are missing. With one missing, the other keeps its place:
  // 0.5 and nothing give [0.5, null].
  if (!pair[0] && !pair[1]) return;
  json.Key(key).BeginArray();
  for (const std::optional<float>& value : pair) {
    if (value) {
      json.Float(*value);
    } else {
      json.Null();
    }
  }
  json.EndArray();
}

// A map with none of its fields set is still written, as an empty object, so readers can tell it
// from an absent map, which drops the key.
void WriteMap(JsonWriter& json, const char* key, const std::optional<MapView>& map) {
  if (!map) return;
  json.Key(key).BeginObject();
  if (map->file) json.Key("file").String(*map->file);
  WriteOptionalPair(json, "offset", map->offset);
  WriteOptionalPair(json, "repeats", map->repeats);
  if (map->amplitude) json.Key("amplitude").Float(*map->amplitude);
  json.EndObject();
}

void WriteColour(JsonWriter& json, const char* key, const std::optional<Colour>& colour) {
  if (!colour) return;
  json.Key(key);
  WriteFloats(json, colour->data(), 3);
}

// The value, or null when there is none.
template <typename Int>
void WriteOptionalInt(JsonWriter& json, const char* key, const std::optional<Int>& value) {
  // The key goes out before the test, so it is present with or without a value, unlike in
  // WriteFloat, which drops both.
  json.Key(key);
  if (value) {
    json.Int(*value);
  } else {
    json.Null();
  }
}

void WriteFloat(JsonWriter& json, const char* key, const std::optional<float>& value) {
  if (value) json.Key(key).Float(*value);
}

void WriteMaterial(JsonWriter& json, const MaterialView& material) {
  json.BeginObject();
  json.Key("id").Int(material.id);
  json.Key("shading").Int(material.shading);
  WriteColour(json, "colour", material.colour);
  WriteColour(json, "ambient", material.ambient);
  WriteColour(json, "specular", material.specular);
  WriteFloat(json, "alpha", material.alpha);
  WriteFloat(json, "facetAngle", material.facetAngle);
  WriteFloat(json, "mirror", material.mirror);
  WriteFloat(json, "exponent", material.exponent);
  WriteFloat(json, "refraction", material.refraction);
  WriteMap(json, "texture", material.texture);
  WriteMap(json, "bump", material.bump);
  json.EndObject();
}

void WriteIndices(JsonWriter& json, const int32_t* indices, int32_t count) {
  json.BeginArray();
  for (int32_t i = 0; i < count; ++i) json.Int(indices[i]);
  json.EndArray();
}

// Rows of the host's matrix, at the precision of the files.
void WriteTransform(JsonWriter& json, const Matrix4d& transform) {
  json.Key("transform").BeginArray();
  for (int r = 0; r < 4; ++r) {
    float row[4];
    // The writer prints the shortest text for a float, so a double of 0.10000000149 comes out as
    // 0.1.
    for (int c = 0; c < 4; ++c) row[c] = static_cast<float>(transform.at(r, c));
    WriteFloats(json, row, 4);
  }
  json.EndArray();
}

void WriteLight(JsonWriter& json, const LightView& light) {
  const HostLightFields& fields = light.fields;
  json.Key("light").BeginObject();
  json.Key("type").String(LightTypeName(fields.kind));
  json.Key("colour");
  WriteFloats(json, fields.colour, 3);
  json.Key("intensity").Float(fields.intensity);
  json.Key("coneAngle").Float(fields.coneAngle);
  json.Key("innerAngle").Float(fields.innerAngle);
  json.Key("falloff").BeginArray().Int(fields.falloff).Int(fields.secondFalloff).EndArray();
  json.Key("shadows").Bool(light.shadows);
  json.EndObject();
}

void WriteKeyCounts(JsonWriter& json, const RefObjectTracks& tracks) {
  json.Key("keys").BeginObject();
  // A track without keys is written as 0, so the names in "keys" are the same for any object that
  // has tracks.
  for (const TrackName& track : kTrackNames) {
    json.Key(track.name).Int(tracks.KeyCount(track.subTrack));
  }
  json.EndObject();
}

void WriteTracks(JsonWriter& json, const RefObjectTracks& tracks) {
  json.Key("tracks").BeginObject();
  for (const TrackName& track : kTrackNames) {
    json.Key(track.name).BeginArray();
    for (int i = 0; i < tracks.KeyCount(track.subTrack); ++i) {
      // The pointer is used without a test, which relies on Key giving a key for each index below
      // KeyCount.
      const RefKey& key = *tracks.Key(track.subTrack, i);
      json.BeginObject();
      json.Key("time").Float(key.time());
      json.Key("tension").Float(key.tension());
      json.Key("continuity").Float(key.continuity());
      json.Key("bias").Float(key.bias());
      json.Key("value");
      // A rotation value is read as four floats and any other track's as three; the count must
      // match what value() points to.
      WriteFloats(json, key.value(), track.subTrack == kSubTrackRotation ? 4 : 3);
      json.EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
}

void WriteMeshDetail(JsonWriter& json, HostMesh& mesh, const MaterialIndex& materials) {
  json.Key("vertices").BeginArray();
  const Vec3f* vertices = mesh.Vertices();
  for (int32_t i = 0; i < mesh.VertexCount(); ++i) {
    // Copied into an array because WriteFloats walks consecutive floats; this way it does not
    // depend on the layout of Vec3f.
    const float xyz[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
    WriteFloats(json, xyz, 3);
  }
  json.EndArray();
  // A mesh without texture vertices drops this key, whereas "vertices" and "faces" are written
  // even when empty.
  if (mesh.TextureVertexCount() > 0) {
    json.Key("textureVertices").BeginArray();
    const float* uv = mesh.TextureVertices();
    // The pairs lie end to end, two floats each: texture vertex 3 is uv[6] and uv[7].
    for (int32_t i = 0; i < mesh.TextureVertexCount(); ++i) WriteFloats(json, uv + 2 * i, 2);
    json.EndArray();
  }
  json.Key("faces").BeginArray();
  for (int32_t face = 0; face < mesh.FaceCount(); ++face) {
    json.BeginObject();
    json.Key("flags").Int(mesh.FaceFlags(face));
    json.Key("material");
    if (const std::optional<int> material = materials.Find(mesh.FaceMaterial(face))) {
      json.Int(*material);
    } else {
      json.Null();
    }
    const int32_t corners = mesh.FaceVertexCount(face);
    json.Key("vertices");
    WriteIndices(json, mesh.FaceVertices(face), corners);
    // Texture indices run parallel to the face's vertices, so one corner count serves both lists.
    // A null pointer means the face has none, and the key is dropped.
    if (const int32_t* textureCorners = mesh.FaceTextureIndices(face)) {
      json.Key("textureVertices");
      WriteIndices(json, textureCorners, corners);
    }
    json.EndObject();
  }
  json.EndArray();
}

void WriteObject(JsonWriter& json, const ObjectView& object, const MaterialIndex& materials,
                 bool detail) {
  json.BeginObject();
  json.Key("index").Int(object.index);
  json.Key("id").Int(object.id);
  json.Key("name").String(object.name);
  json.Key("kind").String(RoleName(object.role));
  WriteOptionalInt(json, "parentIndex", object.parentIndex);
  WriteOptionalInt(json, "parentId", object.parentId);
  json.Key("vertices").Int(object.vertices);
  json.Key("textureVertices").Int(object.textureVertices);
  json.Key("faces").Int(object.faces);
  json.Key("holes").Int(object.holes);
  // The counts above are written for any object, these two only for one with a mesh. An empty
  // materials array therefore differs from a missing one.
  if (object.mesh) {
    json.Key("materials").BeginArray();
    for (const int material : object.materials) json.Int(material);
    json.EndArray();
    json.Key("badCorners").Int(object.badCorners);
  }
  if (object.light) WriteLight(json, *object.light);
  if (object.viewAngle) {
    json.Key("camera").BeginObject().Key("viewAngle").Float(*object.viewAngle).EndObject();
  }
  if (object.tracks) WriteKeyCounts(json, *object.tracks);
  // Nesting keeps the vertices, textureVertices and faces arrays apart from the counts of the same
  // names written above.
  if (detail) {
    json.Key("detail").BeginObject();
    WriteTransform(json, object.transform);
    if (object.mesh) WriteMeshDetail(json, *object.mesh, materials);
    if (object.tracks) WriteTracks(json, *object.tracks);
    json.EndObject();
  }
  json.EndObject();
}

}  // namespace

// The material index has to belong to the same scene as the summary's objects, since with detail
// the material of each face is looked up in it.
std::string InfoJson(const ImportSummary& summary, const MaterialIndex& materials, bool detail) {
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(summary.file);
  json.Key("form");
  if (summary.ascii) {
    json.String(*summary.ascii ? "ascii" : "binary");
  } else {
    json.Null();
  }
  json.Key("document").String(summary.document);
  json.Key("result").Int(summary.result);
  if (summary.frameRate) json.Key("frameRate").Float(*summary.frameRate);
  json.Key("messages").BeginArray();
  for (const ReportedMessage& message : summary.messages) {
    json.BeginObject();
    json.Key("severity").Int(message.severity);
    json.Key("text").String(message.text);
    json.EndObject();
  }
  json.EndArray();
  // The key itself signals the early stop; an import that did not stop early has no "stopped"
  // member.
  if (summary.stop) {
    json.Key("stopped").BeginObject();
    json.Key("reason").String(ListingEndWord(summary.stop->end));
    json.Key("offset").Int(summary.stop->offset);
    json.EndObject();
  }
  json.Key("objects").BeginArray();
  for (const ObjectView& object : summary.objects) WriteObject(json, object, materials, detail);
  json.EndArray();
  json.Key("materials").BeginArray();
  for (const MaterialView& material : summary.materials) WriteMaterial(json, material);
  json.EndArray();
  json.EndObject();
  // The writer adds no line feed of its own, so the one that ends the line is added here.
  return json.text() + "\n";
}
