"""The add-on in Blender itself, run headless by run_addon_test.sh:

    blender -b --factory-startup --python addon_test.py -- ADDON_ZIP COBTOOL WORK FILE...

Installs and enables the add-on from its zip, imports every FILE through
import_scene.cob (the objects, triangles and keyed objects cobtool's info
finds in the file; the image with its pixels for the textured file made
here, also from a texture folder), several files at once, with scale and
axes, with the cobtool the zip carries when none is set or on PATH,
exports Blender's cube through export_scene.cob and reads it back (one
polyhedron, its corners, sides and colour), exports a 24 fps scene with a
light, a camera and an object without a material as a .scn, and checks
that a missing cobtool is a clear report. Exits non-zero on failure.
"""

import contextlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

import bpy
import mathutils

arguments = sys.argv[sys.argv.index("--") + 1:]
addon_zip, cobtool, work = arguments[:3]
files = arguments[3:]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, run_and_exit  # noqa: E402


def empty_scene():
    bpy.ops.wm.read_homefile(use_empty=True)
    preferences().cobtool_path = cobtool


def preferences():
    return bpy.context.preferences.addons["io_scene_cob"].preferences


def triangles(objects):
    count = 0
    for obj in objects:
        if obj.type == "MESH":
            obj.data.calc_loop_triangles()
            count += len(obj.data.loop_triangles)
    return count


def keyed(objects):
    return [obj for obj in objects
            if obj.animation_data and obj.animation_data.action and
            any(len(curve.keyframe_points) for curve in obj.animation_data.action.fcurves)]


def png(width, height):
    rows = b"".join(b"\0" + bytes([255, 0, 0, 255, 0, 255, 0, 255]) * (width // 2)
                    for _ in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def textured_file(plain):
    """A copy of the plain ASCII cube whose material names an image beside it."""
    data = open(plain, "rb").read()
    extra = b"texture: checker.png\noffset 0,0  repeats 1,1  flags 2\n"
    head = b"Mat1 V0.05 Id 2 Parent 1 Size 00000091\n"
    data = data.replace(head, b"Mat1 V0.05 Id 2 Parent 1 Size %08d\n" % (91 + len(extra)))
    data = data.replace(b"ior 1\n", b"ior 1\n" + extra)
    path = os.path.join(work, "textured.cob")
    open(path, "wb").write(data)
    open(os.path.join(work, "checker.png"), "wb").write(png(2, 2))
    return path


def cobtool_info(path):
    done = subprocess.run([cobtool, "info", "--json", "--detail", path],
                          capture_output=True, text=True)
    check(done.returncode == 0,
          "cobtool info %s: %s" % (os.path.basename(path), done.stderr.strip()))
    return json.loads(done.stdout) if done.returncode == 0 else {"objects": []}


def file_contents(path):
    """What the file holds, from cobtool's info of the file itself: its
    objects (saved views, cameras of id 0, left out), lights and cameras,
    the triangles of its faces that have an area (a face of n corners is a
    fan of n - 2, and one with two corners in one place is dropped) and the
    names of the objects with keys."""
    objects = [obj for obj in cobtool_info(path)["objects"]
               if obj["kind"] != "camera" or obj["id"] != 0]
    count = 0
    for obj in objects:
        detail = obj.get("detail", {})
        for face in detail.get("faces", []):
            places = [tuple(detail["vertices"][corner]) for corner in face["vertices"]]
            count += sum(len({places[0], places[i], places[i + 1]}) == 3
                         for i in range(1, len(places) - 1))
    kinds = [obj["kind"] for obj in objects]
    # Each axis object of these files folds into the object beneath it,
    # which stands on its axes and takes its keys.
    kept = [obj for obj in objects if obj["kind"] != "axis"]
    return {"objects": len(kept), "triangles": count,
            "lights": kinds.count("light"), "cameras": kinds.count("camera"),
            "keyed": sorted(obj["name"] for obj in kept if any(obj.get("keys", {}).values()))}


def import_file(path, **options):
    """The operator's result (its error's text when it reports one) and the
    objects it made."""
    empty_scene()
    before = set(bpy.data.objects)
    try:
        result = bpy.ops.import_scene.cob(filepath=path, **options)
    except RuntimeError as error:
        result = str(error).strip()
    return result, [obj for obj in bpy.data.objects if obj not in before]


def test_install():
    bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
    bpy.ops.preferences.addon_enable(module="io_scene_cob")
    check("io_scene_cob" in bpy.context.preferences.addons, "the add-on is enabled from its zip")
    check(hasattr(bpy.ops.import_scene, "cob") and hasattr(bpy.ops.export_scene, "cob"),
          "import_scene.cob and export_scene.cob exist")
    entries = [bpy.types.TOPBAR_MT_file_import, bpy.types.TOPBAR_MT_file_export]
    check(all(any(f.__module__.startswith("io_scene_cob") for f in menu._dyn_ui_initialize())
              for menu in entries), "File > Import and File > Export list it")


def test_imports():
    for path in files:
        name = os.path.basename(path)
        result, objects = import_file(path)
        check(result == {"FINISHED"}, "%s: imported %s" % (name, result))
        held = file_contents(path)
        # The file's objects in their own axes, with no empty named after
        # the file above them; a light or camera is one object.
        tops = [obj.name for obj in objects if obj.parent is None]
        check(os.path.splitext(name)[0] not in tops,
              "%s: no empty named after the file at the top %s" % (name, tops))
        check(len(objects) == held["objects"],
              "%s: %d objects, the file's %d" % (name, len(objects), held["objects"]))
        check(triangles(objects) == held["triangles"],
              "%s: %d triangles, the file's %d" % (name, triangles(objects), held["triangles"]))
        for kind in ("light", "camera"):
            made = sum(obj.type == kind.upper() for obj in objects)
            check(made == held[kind + "s"],
                  "%s: %d %ss, the file's %d" % (name, made, kind, held[kind + "s"]))
        moved = sorted(obj.name for obj in keyed(objects))
        check(moved == held["keyed"],
              "%s: keys on %s, the file's %s" % (name, moved, held["keyed"]))
        # None of these files has its texture pictures beside it.
        check(len(bpy.data.images) == 0,
              "%s: no images %s" % (name, [image.name for image in bpy.data.images]))
        if "animated" in name:
            scene = bpy.context.scene
            rate = 25 if "25fps" in name else 30
            check(scene.render.fps == rate and scene.render.fps_base == 1,
                  "%s: the scene plays at %d/%g frames a second, the file's %d"
                  % (name, scene.render.fps, scene.render.fps_base, rate))
            last = max((action.frame_range[1] for action in bpy.data.actions), default=0)
            check(scene.frame_end == round(last) and scene.frame_end != 250,
                  "%s: the scene ends on frame %d, its last key's %g" % (name, scene.frame_end, last))
        if name.startswith("lights_cameras"):
            test_saved_views(path, cameras(objects))
        if name == "demo_cube.cob":
            test_plain_colour(objects)


def test_plain_colour(objects):
    # The cube's material has no map: its colour, the screen's 0.8 0.2 0.1,
    # comes in linear, and not as metal.
    shaders = [node for obj in objects if obj.type == "MESH" for slot in obj.material_slots
               for node in slot.material.node_tree.nodes if node.type == "BSDF_PRINCIPLED"]
    wanted = [((c + 0.055) / 1.055) ** 2.4 for c in (0.8, 0.2, 0.1)]
    colours = [list(node.inputs["Base Color"].default_value)[:3] for node in shaders]
    check(len(shaders) == 1 and
          all(abs(a - b) < 1e-3 for a, b in zip(colours[0], wanted)) and
          shaders[0].inputs["Metallic"].default_value == 0,
          "demo_cube.cob: the material's colour %s, not metal" % colours)


def cameras(objects):
    return sorted(obj.name for obj in objects if obj.type == "CAMERA")


def test_saved_views(path, own):
    # The fixture's three saved views come in, named, beside its own
    # cameras only when asked for.
    name = os.path.basename(path)
    result, objects = import_file(path, views=True)
    with_views = cameras(objects)
    check(result == {"FINISHED"} and len(with_views) == len(own) + 3
          and set(own) < set(with_views) and all(with_views),
          "%s, Saved views on: cameras %s beside its own %s" % (name, with_views, own))


def test_textured_import(plain):
    result, objects = import_file(textured_file(plain))
    check(result == {"FINISHED"}, "textured.cob: imported %s" % result)
    images = [image for image in bpy.data.images if image.size[0] > 0]
    check(len(images) == 1 and tuple(images[0].size) == (2, 2),
          "textured.cob: its image with pixels %s" % [tuple(i.size) for i in bpy.data.images])
    if images:
        check(images[0].packed_file is not None, "textured.cob: its image is packed")
        pixels = list(images[0].pixels[:4])
        check(pixels[0] > 0.9 and pixels[1] < 0.1, "textured.cob: first pixel red %s" % pixels)
    # With Textures off the file comes in without its image.
    for image in list(bpy.data.images):
        bpy.data.images.remove(image)
    result, _ = import_file(textured_file(plain), textures=False)
    check(result == {"FINISHED"} and len(bpy.data.images) == 0,
          "textured.cob, Textures off: no image %s" % [i.name for i in bpy.data.images])


def test_texture_folder(plain):
    # The image in a folder of its own comes in only when that is the
    # texture folder.
    path = textured_file(plain)
    folder = os.path.join(work, "maps")
    os.makedirs(folder, exist_ok=True)
    os.replace(os.path.join(work, "checker.png"), os.path.join(folder, "checker.png"))
    for texture_folder, wanted in (("", 0), (folder, 1)):
        for image in list(bpy.data.images):
            bpy.data.images.remove(image)
        result, _ = import_file(path, texture_folder=texture_folder)
        found = [image for image in bpy.data.images if image.size[0] > 0]
        check(result == {"FINISHED"} and len(found) == wanted,
              "textured.cob, texture folder '%s': %d images with pixels, wanted %d"
              % (texture_folder, len(found), wanted))


def test_several_files(plain, scene_file):
    # Both files' objects arrive, as many as each brings alone.
    alone = 0
    for path in (plain, scene_file):
        _, objects = import_file(path)
        alone += len(objects)
    empty_scene()
    folder = os.path.dirname(plain)
    names = [os.path.basename(plain), os.path.basename(scene_file)]
    try:
        result = bpy.ops.import_scene.cob(directory=folder, files=[{"name": n} for n in names])
    except RuntimeError as error:
        result = str(error).strip()
    check(result == {"FINISHED"} and len(bpy.data.objects) == alone,
          "several files at once: %s, %d objects, wanted %d"
          % (result, len(bpy.data.objects), alone))


def test_scale_and_axes(plain):
    # What the options do to the top object, against a plain import.
    result, objects = import_file(plain)
    check(result == {"FINISHED"}, "scale and axes: the plain import %s" % result)
    if result != {"FINISHED"}:
        return
    plain_top = next(obj for obj in objects if obj.parent is None).matrix_world.copy()
    turned = mathutils.Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))
    cases = (
        (dict(global_scale=2.5), mathutils.Matrix.Scale(2.5, 4)),
        (dict(axis_forward="-Z", axis_up="Y"), turned),
    )
    for options, wanted in cases:
        _, objects = import_file(plain, **options)
        top = next((obj.matrix_world for obj in objects if obj.parent is None), mathutils.Matrix())
        near = all(abs(a - b) < 1e-6 for row, other in zip(top, wanted @ plain_top)
                   for a, b in zip(row, other))
        check(near, "%s: the top object %s" % (options, [list(row) for row in top]))


def test_bundled_cobtool(plain):
    """With no cobtool set and none on PATH, the one the zip carries runs."""
    from io_scene_cob import cobtool as module  # the installed add-on's

    empty_scene()
    preferences().cobtool_path = ""
    path = os.environ["PATH"]
    os.environ["PATH"] = os.pathsep.join(
        folder for folder in path.split(os.pathsep)
        if not os.path.exists(os.path.join(folder, "cobtool")))
    try:
        found = module.find_cobtool("", os.path.dirname(module.__file__))
        check(os.path.join("bin", "linux-x64", "cobtool") in found and os.access(found, os.X_OK),
              "no cobtool set or on PATH: the zip's own %s" % found)
        result = bpy.ops.import_scene.cob(filepath=plain)
        check(result == {"FINISHED"} and len(bpy.data.objects) > 0,
              "no cobtool set or on PATH: imported %s with the zip's own" % result)
    except (RuntimeError, module.CobtoolError) as error:
        check(False, "no cobtool set or on PATH: " + str(error).strip())
    finally:
        os.environ["PATH"] = path


@contextlib.contextmanager
def output_into(log):
    """Blender's reports go to its own standard output and error."""
    sys.stdout.flush()
    saved = [os.dup(1), os.dup(2)]
    with open(log, "wb") as into:
        os.dup2(into.fileno(), 1)
        os.dup2(into.fileno(), 2)
    try:
        yield
    finally:
        sys.stdout.flush()
        for descriptor, copy in zip((1, 2), saved):
            os.dup2(copy, descriptor)
            os.close(copy)


def test_scene_export():
    # A 24 fps scene: a cube keyed on frames 1 and 24, a plane without a
    # material, a light and a camera, written as a .scn.
    empty_scene()
    scene = bpy.context.scene
    scene.render.fps = 24
    bpy.ops.mesh.primitive_cube_add()
    cube = bpy.context.object
    cube.keyframe_insert("location", frame=1)
    cube.location = (3, 0, 0)
    cube.keyframe_insert("location", frame=24)
    bpy.ops.mesh.primitive_plane_add(location=(5, 0, 0))
    bpy.ops.object.light_add(type="POINT", location=(0, 0, 5))
    bpy.ops.object.camera_add(location=(0, -5, 0))
    target = os.path.join(work, "scene.scn")
    log = os.path.join(work, "export.log")
    try:
        with output_into(log):
            result = bpy.ops.export_scene.cob(filepath=target, form="ASCII")
    except RuntimeError as error:
        check(False, "scene export: " + str(error).strip())
        return
    said = open(log, errors="replace").read()
    print(said, end="")
    check(result == {"FINISHED"} and os.path.isfile(target), "scene export: %s" % result)
    check(scene.render.fps == 24 and scene.render.fps_base == 1,
          "scene export: the scene plays at 24 again")
    check("io_scene_cob_" not in said,
          "scene export: no message names the add-on's own file")
    # An object file holds no light or camera: the warning names the user's file.
    object_log = os.path.join(work, "export_cob.log")
    try:
        with output_into(object_log):
            bpy.ops.export_scene.cob(filepath=os.path.join(work, "scene.cob"), form="ASCII")
    except RuntimeError as error:
        check(False, "object export: " + str(error).strip())
    said_cob = open(object_log, errors="replace").read()
    check("scene.cob: 1 light and 1 camera are not written" in said_cob
          and "io_scene_cob_" not in said_cob,
          "object export: the message names the user's file, not the add-on's")
    info = cobtool_info(target)
    # A scene file holds the scene's light and camera.
    kinds = [obj["kind"] for obj in info["objects"]]
    check(kinds.count("light") == 1 and kinds.count("camera") >= 1,
          "scene export: the light and the camera reach the file %s" % kinds)
    # The scene's rate, and keys on their own frames: frame 24 is 1 s.
    check(info.get("frameRate") == 24, "scene export: the file says 24 frames a second, not %s"
          % info.get("frameRate"))
    tracks = [obj.get("detail", {}).get("tracks", {}).get("position", [])
              for obj in info["objects"]]
    times = [key["time"] for track in tracks if len(track) > 1 for key in track]
    check(times and abs(max(times) - 1) < 1e-4 and abs(min(times) - 1 / 24) < 1e-4,
          "scene export: the keys from frame 1 to 24, at %s s"
          % str((min(times), max(times)) if times else None))
    # Blender's grey 0.8, linear, is the screen's 0.9063; not glTF's metal.
    materials = info["materials"]
    check(materials and all(m["shading"] != 3 and all(abs(c - 0.9063) < 1e-3 for c in m["colour"])
                            for m in materials),
          "scene export: the cube's and the plane's grey %s" % materials)
    check(all(len(o.material_slots) == 0 for o in bpy.data.objects if o.type == "MESH"),
          "scene export: the scene keeps its objects without a material %s"
          % [(o.name, len(o.material_slots)) for o in bpy.data.objects if o.type == "MESH"])
    check(not bpy.data.materials, "scene export: no material left behind %s"
          % [m.name for m in bpy.data.materials])


def test_missing_cobtool(plain):
    empty_scene()
    preferences().cobtool_path = os.path.join(work, "no-cobtool")
    try:
        bpy.ops.import_scene.cob(filepath=plain)
        check(False, "a missing cobtool is reported")
    except RuntimeError as error:
        text = str(error)
        check("cobtool" in text and "Traceback" not in text,
              "a missing cobtool is a clear report: " + text.strip())


def test_dash_name(plain):
    """A file whose relative name starts with "-" reaches cobtool as a file."""
    folder = os.path.join(work, "dash")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(plain, os.path.join(folder, "-h.cob"))
    before = os.getcwd()
    os.chdir(folder)
    try:
        empty_scene()
        result = bpy.ops.import_scene.cob(filepath="-h.cob")
        check(result == {"FINISHED"} and len(bpy.data.objects) > 0,
              "a relative file name starting with '-' is imported")
    except RuntimeError as error:
        check(False, "a relative file name starting with '-' is imported: " + str(error).strip())
    finally:
        os.chdir(before)


def test_export():
    # Blender's cube, 2 wide about the origin, with one red material: it
    # must come back as one polyhedron of the cube's 8 corners, its 6 sides
    # (as quads or as pairs of triangles) and the material's colour.
    empty_scene()
    bpy.ops.mesh.primitive_cube_add()
    material = bpy.data.materials.new("Red")
    material.diffuse_color = (0.8, 0.1, 0.1, 1)
    bpy.context.object.data.materials.append(material)
    target = os.path.join(work, "exported.cob")
    try:
        result = bpy.ops.export_scene.cob(filepath=target, form="ASCII")
    except RuntimeError as error:
        check(False, "export: " + str(error).strip())
        return
    check(result == {"FINISHED"}, "export: finished")
    info = cobtool_info(target)
    objects = info["objects"]
    check([obj["kind"] for obj in objects] == ["polyhedron"],
          "export: one polyhedron %s" % [obj["kind"] for obj in objects])
    if len(objects) != 1:
        return
    detail = objects[0]["detail"]
    corners = {tuple(round(c, 4) for c in vertex) for vertex in detail["vertices"]}
    cube = {(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)}
    check(corners == cube, "export: the cube's 8 corners %s" % sorted(corners))
    sides = [len(face["vertices"]) for face in detail["faces"]]
    check(sides == [4] * 6 or sides == [3] * 12, "export: the cube's sides %s" % sides)
    # Blender's colours are linear, the file's the screen's sRGB: 0.8 is
    # 1.055 * 0.8 ** (1 / 2.4) - 0.055 = 0.9063 and 0.1 is 0.3492.
    colours = [m["colour"] for m in info["materials"]]
    check(len(colours) == 1 and
          all(abs(a - b) < 1e-3 for a, b in zip(colours[0], (0.9063, 0.3492, 0.3492))),
          "export: the material's colour %s" % colours)


def test_all():
    plain = next(path for path in files if os.path.basename(path) == "demo_cube.cob")
    test_install()
    test_imports()
    test_textured_import(plain)
    test_texture_folder(plain)
    test_several_files(plain, next(path for path in files if path.endswith(".scn")))
    test_scale_and_axes(plain)
    test_bundled_cobtool(plain)
    test_missing_cobtool(plain)
    test_dash_name(plain)
    test_export()
    test_scene_export()


run_and_exit(test_all)
