/*
 * Turns a scene into a glTF model in memory, then writes it to a stream and returns a report of
 * the outcome. Building first settles which objects are kept and measures the scene, because a
 * camera needs its reach and a light needs the lit models before either is made. One pass in tree
 * order then gives each kept object its nodes and, unless only its place is kept, its mesh, light
 * or camera. The animation follows once the nodes exist. These steps all add to one shared model
 * and buffer, so a builder serves a single export.
 */
#include "gltf/write/gltf_writer.h"

#include <tiny_gltf.h>

#include <cmath>
#include <unordered_set>
#include <utility>

#include "common/worker_threads.h"
#include "gltf/common/affine.h"
#include "gltf/common/light_intensity.h"
#include "gltf/common/y_up.h"
#include "gltf/write/animation.h"
#include "gltf/write/key_fold.h"
#include "gltf/write/lights_cameras.h"
#include "gltf/write/materials.h"
#include "gltf/write/mesh_triangles.h"
#include "gltf/write/model_buffer.h"
#include "gltf/write/model_file.h"
#include "gltf/write/node_tree.h"
#include "gltf/write/scene_selection.h"
#include "gltf/write/text.h"
#include "gltf/write/texture_images.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

namespace {

constexpr char kLightsExtension[] = "KHR_lights_punctual";

// The box around the origin and every vertex of the scene, in the files'
// world space, and the models shown, which the lights light.
class SceneBounds {
 public:
  explicit SceneBounds(const std::vector<RefObject*>& lights) : models_(lights) {}
  void Add(const Vec3f& p, bool shown) {
    if (shown) models_.Add(p);
    const double v[3] = {p.x, p.y, p.z};
    // One coordinate that is not finite drops the whole point from the box: a single infinite one
    // would make every camera's reach infinite.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return;
    for (int c = 0; c < 3; ++c) {
      low_[c] = std::min(low_[c], v[c]);
      high_[c] = std::max(high_[c], v[c]);
    }
  }
  // The distance from a point to the farthest corner of the box.
  double ReachFrom(const Matrix4d& transform) const {
    // The bits of corner pick the high or low side per axis: 5 is binary 101, so high x, low y,
    // high z. The point measured from is the transform's translation, at(3, c). With a box from
    // (0, 0, 0) to (3, 4, 0) and the point at the origin the result is 5.
    double reach = 0;
    for (int corner = 0; corner < 8; ++corner) {
      double squared = 0;
      for (int c = 0; c < 3; ++c) {
        const double v = (corner >> c & 1) ? high_[c] : low_[c];
        squared += (v - transform.at(3, c)) * (v - transform.at(3, c));
      }
      // A NaN distance compares false inside std::max, which then keeps reach, so a NaN in the
      // translation gives 0 rather than spreading.
      reach = std::max(reach, std::sqrt(squared));
    }
    return reach;
  }
  const LitModels& models() const { return models_; }

 private:
  // Starting at zero puts the origin in the box, so a scene without vertices still has a finite
  // one, and the reach is then the distance to the origin.
  double low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
  LitModels models_;
};

// Holds the model being built and the helpers that fill it. It keeps references to the scene,
// options and report, which must outlive it.
class ModelWriter {
 public:
  ModelWriter(RefScene& scene, const GltfOptions& options, GltfReport* report)
      : scene_(scene),
        options_(options),
        report_(*report),
        buffer_(model_),
        images_(model_, buffer_, options.textures, &report->notes),
        materials_(scene, model_, images_),
        tree_(model_, Utf8Text(options.name), options.zUpRoot, options.rootNode) {
    model_.asset.version = "2.0";
    model_.asset.generator = "cobtool";
  }

  // Call once: a second call would append the scene to the same model again. The result refers to
  // a member, so it lives only as long as this writer.
  tinygltf::Model& Build() {
    const std::vector<RefObject*> objects = scene_.ObjectsInTreeOrder();
    // --z-up-root keeps the earlier layout whole: axis objects and
    // pointing nodes of their own.
    const SceneSelection selection(scene_, objects, options_.keepHidden, options_.keepViews,
                                   !options_.zUpRoot);
    // Measured over all objects before the first node is added, since the first camera may come
    // ahead of meshes that widen the box.
    const SceneBounds bounds = BoundsOf(objects, selection);
    // A node each, and a root; only sheared transforms and lights and
    // cameras their own node cannot point take a second.
    model_.nodes.reserve(objects.size() + 1);
    // The objects whose keys take channels: those given nodes, and for an
    // owner its folded axis object.
    std::vector<RefObject*> placed;
    placed.reserve(objects.size());
    // Objects a node stands beneath.
    std::unordered_set<const RefObject*> parents;
    // Gathered in a pass of its own because form.parentOfShown must be known when a node is added,
    // before later objects have been looked at.
    for (const RefObject* object : objects) {
      if (selection.Of(*object) != ObjectShown::kLeftOut) {
        parents.insert(selection.PlacedParentOf(*object));
      }
    }
    for (RefObject* object : objects) {
      const ObjectShown shown = selection.Of(*object);
      if (shown == ObjectShown::kLeftOut) continue;
      const std::string name = selection.NameOf(*object);
      NodeForm form;
      // A folded axis object's keys drive the node: they, not its owner's
      // rest keys, take channels.
      RefObject* axis = selection.FoldedAxisOf(*object);
      RefObject* keysOf = axis != nullptr ? axis : object;
      form.foldedAxis = axis;
      form.offsetOnAxis = selection.OffsetOnAxisOf(*object);
      // Looked up on keysOf, so an owner without keys of its own still counts as keyed when its
      // folded axis object has some.
      form.keyed = HasKeys(*keysOf);
      form.uniformScaleKeys = HasUniformScaleKeys(FindTracks(*keysOf));
      form.bare = shown == ObjectShown::kPlaceOnly;
      form.parentOfShown = parents.count(object) != 0;
      const ObjectNodes& nodes = tree_.Add(*object, name, form);
      placed.push_back(keysOf);
      // Such an object has its node and its place among the animated ones by now, but no mesh,
      // light or camera.
      if (shown == ObjectShown::kPlaceOnly) continue;
      if (RefMesh* mesh = object->mesh()) AddMesh(*object, *mesh, nodes.content);
      if (object->Kind() == kKindLight) AddLight(*object, nodes.lens, bounds.models());
      if (object->Kind() == kKindCamera) {
        model_.cameras.push_back(CameraOf(*object, name, bounds.ReachFrom(object->Transform())));
        model_.nodes[nodes.lens].camera = static_cast<int>(model_.cameras.size() - 1);
      }
    }
    // Runs after the loop because it needs the finished list of placed objects and the tree's
    // keyed nodes.
    AddAnimation(scene_, placed, tree_.keyedNodes(), Utf8Text(options_.name),
                 {options_.cubicSpline, !options_.zUpRoot}, model_, buffer_, &report_.notes);
    Note(selection.hiddenLeftOut(), "hidden object(s) left out (--hidden keeps them)");
    Note(tree_.unreadableTransforms(),
         "object(s) without a finite transform placed as their parent");
    Note(tree_.transformsOutOfRange(),
         "object(s) whose transform relative to their parent's is beyond float range placed as "
         "their parent");
    Note(faultyFaces_, "face(s) naming a vertex the mesh lacks or one of no finite place left out");
    // Must follow the meshes and the animation, which are both handed the buffer to fill.
    buffer_.DropWhenEmpty();
    report_.referencedImages = images_.referencedFiles();
    report_.copies = images_.copies();
    return model_;
  }

  const ModelBuffer& buffer() const { return buffer_; }

 private:
  // Null when the scene has no animation, so callers must allow for that.
  const RefObjectTracks* FindTracks(const RefObject& object) const {
    const RefAnimation* animation = scene_.animation();
    return animation ? animation->FindTracks(&object) : nullptr;
  }

  bool HasKeys(const RefObject& object) const {
    const RefObjectTracks* tracks = FindTracks(object);
    if (tracks == nullptr) return false;
    for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      if (tracks->KeyCount(subTrack) > 0) return true;
    }
    return false;
  }

  // The lights are collected in a first pass because SceneBounds takes the whole list when
  // constructed.
  SceneBounds BoundsOf(const std::vector<RefObject*>& objects, const SceneSelection& selection) {
    std::vector<RefObject*> lights;
    for (RefObject* object : objects) {
      if (object->Kind() == kKindLight) lights.push_back(object);
    }
    SceneBounds bounds(lights);
    for (RefObject* object : objects) {
      RefMesh* mesh = object->mesh();
      if (mesh == nullptr || !IsFinite(object->Transform())) continue;
      // Decides only whether the lit models get the vertices; the box takes those of hidden or
      // left out meshes too.
      const bool shown = selection.Of(*object) == ObjectShown::kWhole;
      for (int32_t v = 0; v < mesh->VertexCount(); ++v) {
        bounds.Add(refmath::TransformPoint(object->Transform(), mesh->Vertices()[v]), shown);
      }
    }
    return bounds;
  }

  void AddMesh(RefObject& object, RefMesh& mesh, int node) {
    if (mesh.FaceCount() == 0) return;
    tinygltf::Mesh made;
    made.name = Utf8FromWindows1252(object.name());
    const bool textured = HasTextureCoordinates(mesh);
    // The callback runs per material part and makes one primitive of each that has indices. The
    // returned count of faulty faces is added even when no primitive results and the mesh is
    // dropped below.
    faultyFaces_ += triangulator_.Triangulate(scene_, mesh, [&](MaterialTriangles&& part) {
      if (part.indices.empty()) return;
      made.primitives.push_back(PrimitiveOf(std::move(part), textured));
    });
    // glTF demands at least one primitive in a mesh, so the node is left without one instead.
    if (made.primitives.empty()) return;
    model_.meshes.push_back(std::move(made));
    model_.nodes[node].mesh = static_cast<int>(model_.meshes.size() - 1);
  }

  // The primitive's arrays go into the buffer as they are, in glTF's axes
  // unless zUpRoot.
  tinygltf::Primitive PrimitiveOf(MaterialTriangles&& part, bool textured) {
    // Has to happen before the arrays are moved into the buffer, as part no longer holds them
    // afterwards.
    if (!options_.zUpRoot) {
      TurnToYUp(&part.positions);
      TurnToYUp(&part.normals);
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    // Set before the texture coordinates are considered, because the test there asks about this
    // index.
    primitive.material = materials_.IndexOf(part.material);
    constexpr int kVertices = TINYGLTF_TARGET_ARRAY_BUFFER;
    primitive.attributes["POSITION"] =
        buffer_.AddFloats(std::move(part.positions), TINYGLTF_TYPE_VEC3, kVertices, true);
    primitive.attributes["NORMAL"] =
        buffer_.AddFloats(std::move(part.normals), TINYGLTF_TYPE_VEC3, kVertices, false);
    // A textured material needs coordinates even where the mesh has none.
    if (textured || materials_.Textured(primitive.material)) {
      primitive.attributes["TEXCOORD_0"] =
          buffer_.AddFloats(std::move(part.uvs), TINYGLTF_TYPE_VEC2, kVertices, false);
    }
    primitive.indices = buffer_.AddIndices(std::move(part.indices));
    return primitive;
  }

  void AddLight(RefObject& light, int node, const LitModels& models) {
    model_.lights.push_back(LightOf(light, models));
    tinygltf::Value::Object reference;
    // The extension keeps lights in a list of the model and has a node name one by index: the
    // first light pushed is 0.
    reference["light"] = tinygltf::Value(static_cast<int>(model_.lights.size() - 1));
    model_.nodes[node].extensions[kLightsExtension] = tinygltf::Value(reference);
  }

  void Note(int64_t count, const std::string& what) {
    if (count > 0) report_.notes.push_back(std::to_string(count) + " " + what);
  }

  RefScene& scene_;
  const GltfOptions& options_;
  GltfReport& report_;
  // Declared ahead of the buffer, images, materials and tree: members are initialised in this
  // order, and those constructors are given the model or one another. In the same way workers_
  // must precede triangulator_.
  tinygltf::Model model_;
  ModelBuffer buffer_;
  TextureImages images_;
  ModelMaterials materials_;
  NodeTree tree_;
  WorkerThreads workers_;
  MeshTriangulator triangulator_{workers_};
  int64_t faultyFaces_ = 0;
};

}  // namespace

// Only the writing is guarded by the try; an exception thrown while the model is built reaches the
// caller.
GltfReport WriteGltf(RefScene& scene, const GltfOptions& options, std::ostream& out) {
  GltfReport report;
  ModelWriter writer(scene, options, &report);
  const tinygltf::Model& model = writer.Build();
  std::string error;
  try {
    // Written means the bytes also got through a flush: a stream may buffer them and fail only
    // then. The flush is skipped when writing has already failed.
    report.written =
        WriteModelFile(model, writer.buffer(), options.binary, out, &error) && out.flush().good();
  } catch (const std::exception& exception) {
    error = std::string("the glTF library could not write the model: ") + exception.what();
  }
  // A stream that failed is its owner's to report.
  if (!report.written && !error.empty() && out.good()) report.notes.push_back(error);
  return report;
}
