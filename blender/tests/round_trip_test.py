"""A Blender scene there and back, run headless by run_round_trip_test.sh:

    blender -b --factory-startup --python round_trip_test.py -- ADDON_ZIP COBTOOL WORK

The scene, made here at 24 frames a second: Arm and its child Hand, both
keyed, a Floor with an image texture and no texture transform, a light
and a camera. Exported by Blender's glTF exporter with its defaults, made
a .cob and a .scn by cobtool, each back to glTF and imported by Blender's
glTF importer; then exported through the add-on as a .cob and a .scn and
imported through it again. Every time each object's world placement
(position, rotation and scale) is the scene's within 1e-3 at every frame,
the Floor's texture lies on it as it did, both keyed objects move; through
the add-on the light and the camera stand where they stood (compared by
their world placement, however many nodes carry them), and the scene plays
at 24 frames a second over its frames again from the .scn (the .cob, which
holds no rate, at 30 over the same seconds). Exits non-zero on failure.
"""

import math
import os
import subprocess
import sys

import numpy

# Blender 3.4's glTF add-on still names numpy.bool, which newer numpy
# releases dropped; it meant the built-in bool.
if "bool" not in numpy.__dict__:
    numpy.bool = bool

import bpy  # noqa: E402  (after the numpy fix, which the importer needs)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, run_and_exit  # noqa: E402

TOLERANCE = 1e-3
RATE = 24
# Keys on frames whose times are whole thirtieths of a second too, and
# linear between: cobtool's keys at 30 a second then trace the same motion.
KEY_FRAMES = (4, 28, 52)
MOVED = ("Arm", "Hand")
MESHES = ("Arm", "Hand", "Floor")

arguments = sys.argv[sys.argv.index("--") + 1:]
addon_zip, cobtool, work = arguments[:3]


def keyed(obj, frame, **values):
    for name, value in values.items():
        setattr(obj, name, value)
        obj.keyframe_insert(name, frame=frame)


def linear(obj):
    for curve in obj.animation_data.action.fcurves:
        for key in curve.keyframe_points:
            key.interpolation = "LINEAR"


def checker():
    image = bpy.data.images.new("checker", width=4, height=4)
    image.pixels = [c for i in range(16) for c in ((1, 0.5, 0, 1) if (i + i // 4) % 2 else
                                                   (0, 0.2, 1, 1))]
    image.filepath_raw = os.path.join(work, "checker.png")
    image.file_format = "PNG"
    image.save()
    image.pack()
    return image


def textured_material():
    material = bpy.data.materials.new("Checked")
    material.use_nodes = True
    nodes = material.node_tree.nodes
    texture = nodes.new("ShaderNodeTexImage")
    texture.image = checker()
    material.node_tree.links.new(texture.outputs["Color"],
                                 nodes["Principled BSDF"].inputs["Base Color"])
    return material


def make_scene():
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = RATE, 1
    scene.frame_start, scene.frame_end = KEY_FRAMES[0], KEY_FRAMES[-1]
    bpy.ops.mesh.primitive_cube_add(location=(1, 2, 0.5))
    arm = bpy.context.object
    arm.name = "Arm"
    keyed(arm, KEY_FRAMES[0], location=(1, 2, 0.5), rotation_euler=(0, 0, 0))
    keyed(arm, KEY_FRAMES[1], location=(3, 2, 1.5))
    keyed(arm, KEY_FRAMES[2], location=(3, -1, 1.5), rotation_euler=(0, 0, math.radians(90)))
    bpy.ops.mesh.primitive_cube_add(size=0.5)
    hand = bpy.context.object
    hand.name = "Hand"
    hand.parent = arm
    hand.location = (2, 0, 0)
    keyed(hand, KEY_FRAMES[0], rotation_euler=(0, 0, 0), scale=(1, 1, 1))
    keyed(hand, KEY_FRAMES[1], scale=(1.5, 1, 0.5))
    keyed(hand, KEY_FRAMES[2], rotation_euler=(math.radians(60), 0, 0))
    for obj in (arm, hand):
        linear(obj)
    bpy.ops.mesh.primitive_plane_add(size=4, location=(0, 0, -1))
    floor = bpy.context.object
    floor.name = "Floor"
    floor.data.materials.append(textured_material())
    bpy.ops.object.light_add(type="SPOT", location=(2, -3, 4),
                             rotation=(math.radians(40), 0, math.radians(30)))
    bpy.context.object.name = "Lamp"
    bpy.ops.object.camera_add(location=(6, -6, 4),
                              rotation=(math.radians(65), 0, math.radians(45)))
    bpy.context.object.name = "Eye"
    scene.camera = bpy.context.object
    return placements(lambda name: bpy.data.objects[name])


def frames():
    return range(KEY_FRAMES[0], KEY_FRAMES[-1] + 1)


def placements(find):
    """Every object's world matrix at every frame, and the light's and the
    camera's, by kind."""
    scene = bpy.context.scene
    found = {name: find(name) for name in MESHES}
    found["LIGHT"] = next((o for o in bpy.data.objects if o.type == "LIGHT"), None)
    found["CAMERA"] = next((o for o in bpy.data.objects if o.type == "CAMERA"), None)
    rate = scene.render.fps / scene.render.fps_base
    made = {}
    for frame in frames():
        # The same second in a scene at another rate.
        at = frame * rate / RATE
        scene.frame_set(int(math.floor(at)), subframe=at - math.floor(at))
        made[frame] = {name: (obj.matrix_world.copy() if obj else None)
                       for name, obj in found.items()}
    return made


def placement(matrix, name):
    """What placing an object means: for a mesh its whole world matrix;
    for a light its place and the way it shines (-z), for a camera its
    place, the way it looks (-z) and its up (+y), whatever its scale."""
    if name not in ("LIGHT", "CAMERA"):
        return [x for row in matrix for x in row]
    axes = [-matrix.col[2].xyz.normalized()]
    if name == "CAMERA":
        axes.append(matrix.col[1].xyz.normalized())
    return list(matrix.translation) + [x for axis in axes for x in axis]


def compare(what, made, wanted, kinds):
    for name in kinds:
        worst, where = 0.0, None
        for frame in frames():
            a, b = made[frame][name], wanted[frame][name]
            if a is None:
                worst, where = math.inf, frame
                break
            error = max(abs(x - y) for x, y in zip(placement(a, name), placement(b, name)))
            if error > worst:
                worst, where = error, frame
        check(worst <= TOLERANCE, "%s: %s's world placement within %g at every frame "
              "(largest difference %g, at frame %s)" % (what, name, TOLERANCE, worst, where))


def by_name(name):
    return bpy.data.objects.get(name)


def check_texture(what):
    """The floor's image lies on it once, as Blender's own importer shows
    a texture without a transform: no mapping node, or one that does
    nothing."""
    floor = bpy.data.objects.get("Floor")
    slots = floor.material_slots if floor else []
    images = [node for slot in slots if slot.material and slot.material.node_tree
              for node in slot.material.node_tree.nodes if node.type == "TEX_IMAGE"]
    if not check(len(images) == 1 and images[0].image and images[0].image.size[0] == 4,
                 "%s: the Floor shows its image" % what):
        return
    links = images[0].inputs["Vector"].links
    mapping = links[0].from_node if links else None
    identity = mapping is None or mapping.type != "MAPPING" or (
        tuple(mapping.inputs["Location"].default_value) == (0, 0, 0) and
        tuple(mapping.inputs["Rotation"].default_value) == (0, 0, 0) and
        tuple(mapping.inputs["Scale"].default_value) == (1, 1, 1))
    check(identity, "%s: the Floor's texture placement is the identity" % what)


def check_motion(what):
    moving = [name for name in MOVED if by_name(name) and by_name(name).animation_data and
              by_name(name).animation_data.action]
    # Where a parent of its own carries an object's keys, that moves it.
    carried = [name for name in MOVED if name not in moving and by_name(name) and
               by_name(name).parent and by_name(name).parent.animation_data]
    check(len(moving) + len(carried) == len(MOVED),
          "%s: both animations are there (%s keyed, %s by their parents)"
          % (what, moving, carried))


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    check(done.returncode == 0, " ".join(os.path.basename(c) for c in command) +
          ("" if done.returncode == 0 else ": " + (done.stderr or done.stdout).strip()))
    return done.returncode == 0


def import_gltf(path):
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = RATE, 1
    bpy.ops.import_scene.gltf(filepath=path)


def test_through_cobtool(wanted):
    glb = os.path.join(work, "scene.glb")
    bpy.ops.export_scene.gltf(filepath=glb)
    for kind in ("cob", "scn"):
        middle = os.path.join(work, "scene." + kind)
        back = os.path.join(work, "back_%s.glb" % kind)
        if not (run([cobtool, "convert", glb, middle]) and
                run([cobtool, "convert", middle, back])):
            continue
        what = "glTF to .%s and back" % kind
        import_gltf(back)
        compare(what, placements(by_name), wanted, MESHES)
        check_texture(what)
        check_motion(what)


def test_through_the_addon(wanted):
    bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
    bpy.ops.preferences.addon_enable(module="io_scene_cob")
    bpy.context.preferences.addons["io_scene_cob"].preferences.cobtool_path = cobtool
    # An object file holds no light or camera, nor a frame rate: its keys
    # keep their seconds at the files' 30 frames a second.
    for kind, rate, kinds in (("cob", 30, MESHES), ("scn", RATE, MESHES + ("LIGHT", "CAMERA"))):
        what = "the add-on to .%s and back" % kind
        path = os.path.join(work, "addon." + kind)
        make_scene()
        bpy.context.preferences.addons["io_scene_cob"].preferences.cobtool_path = cobtool
        result = bpy.ops.export_scene.cob(filepath=path)
        if not check(result == {"FINISHED"}, "%s: exported %s" % (what, result)):
            continue
        bpy.ops.wm.read_homefile(use_empty=True)
        bpy.context.preferences.addons["io_scene_cob"].preferences.cobtool_path = cobtool
        result = bpy.ops.import_scene.cob(filepath=path)
        if not check(result == {"FINISHED"}, "%s: imported %s" % (what, result)):
            continue
        scene = bpy.context.scene
        check(scene.render.fps / scene.render.fps_base == rate,
              "%s: the scene plays at %d frames a second (%g)"
              % (what, rate, scene.render.fps / scene.render.fps_base))
        first, last = (round(f * rate / RATE) for f in (KEY_FRAMES[0], KEY_FRAMES[-1]))
        check((scene.frame_start, scene.frame_end) == (first, last),
              "%s: the scene plays frames %d to %d, its keys' %d to %d"
              % (what, scene.frame_start, scene.frame_end, first, last))
        compare(what, placements(by_name), wanted, kinds)
        check_texture(what)
        check_motion(what)


def test():
    reference = make_scene()
    test_through_cobtool(reference)
    test_through_the_addon(reference)


run_and_exit(test)
