"""The add-on in Blender itself, run headless by run_addon_test.sh:

    blender -b --factory-startup --python addon_test.py -- ADDON_ZIP COBTOOL WORK FILE...

Installs and enables the add-on from its zip, imports every FILE through
import_scene.cob (objects, triangles, keys; images with pixels for the
textured file made here), exports a scene through export_scene.cob, and
checks that a missing cobtool is a clear report. Exits non-zero on failure.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import traceback
import zlib

import bpy

arguments = sys.argv[sys.argv.index("--") + 1:]
addon_zip, cobtool, work = arguments[:3]
files = arguments[3:]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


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


def import_file(path):
    empty_scene()
    before = set(bpy.data.objects)
    result = bpy.ops.import_scene.cob(filepath=path)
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
        check(result == {"FINISHED"}, name + ": imported")
        check(len(objects) > 0, "%s: %d objects" % (name, len(objects)))
        check(triangles(objects) > 0 or name.endswith(".scn"),
              "%s: %d triangles" % (name, triangles(objects)))
        if "animated" in name:
            check(len(keyed(objects)) > 0, "%s: %d objects with keys" % (name, len(keyed(objects))))
            rate = 25 if "25fps" in name else 30
            check(bpy.context.scene.render.fps == rate and bpy.context.scene.render.fps_base == 1,
                  "%s: the scene plays at %d/%g frames a second, the file's %d"
                  % (name, bpy.context.scene.render.fps, bpy.context.scene.render.fps_base, rate))
        if name.endswith(".scn"):
            kinds = {obj.type for obj in objects}
            check({"LIGHT", "CAMERA"} <= kinds, "%s: lights and cameras %s" % (name, sorted(kinds)))
            if name.startswith("lights_cameras"):
                test_saved_views(path, cameras(objects))


def cameras(objects):
    return sorted(obj.name for obj in objects if obj.type == "CAMERA")


def test_saved_views(path, own):
    # The fixture's three saved views come in, named, beside its own
    # cameras only when asked for.
    name = os.path.basename(path)
    empty_scene()
    before = set(bpy.data.objects)
    result = bpy.ops.import_scene.cob(filepath=path, views=True)
    with_views = cameras([obj for obj in bpy.data.objects if obj not in before])
    check(result == {"FINISHED"} and len(with_views) == len(own) + 3
          and set(own) < set(with_views) and all(with_views),
          "%s, Saved views on: cameras %s beside its own %s" % (name, with_views, own))


def test_textured_import(plain):
    result, objects = import_file(textured_file(plain))
    check(result == {"FINISHED"}, "textured.cob: imported")
    images = [image for image in bpy.data.images if image.size[0] > 0]
    check(len(images) == 1 and tuple(images[0].size) == (2, 2),
          "textured.cob: its image with pixels %s" % [tuple(i.size) for i in bpy.data.images])
    if images:
        check(images[0].packed_file is not None, "textured.cob: its image is packed")
        pixels = list(images[0].pixels[:4])
        check(pixels[0] > 0.9 and pixels[1] < 0.1, "textured.cob: first pixel red %s" % pixels)
    # With Textures off the file comes in without its image.
    empty_scene()
    for image in list(bpy.data.images):
        bpy.data.images.remove(image)
    result = bpy.ops.import_scene.cob(filepath=textured_file(plain), textures=False)
    check(result == {"FINISHED"} and len(bpy.data.images) == 0,
          "textured.cob, Textures off: no image %s" % [i.name for i in bpy.data.images])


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
    finally:
        os.chdir(before)


def test_export():
    empty_scene()
    bpy.ops.mesh.primitive_cube_add()
    material = bpy.data.materials.new("Red")
    material.diffuse_color = (0.8, 0.1, 0.1, 1)
    bpy.context.object.data.materials.append(material)
    target = os.path.join(work, "exported.cob")
    try:
        result = bpy.ops.export_scene.cob(filepath=target, form="ASCII")
    except RuntimeError as error:
        # cobtool without glTF input says so; the add-on must pass that on.
        text = str(error)
        check("cobtool failed" in text and "Traceback" not in text,
              "export: cobtool's refusal is a clear report: " + text.strip())
        print("NOTE export through cobtool not checked: this cobtool reads no glTF")
        return
    check(result == {"FINISHED"}, "export: finished")
    info = subprocess.run([cobtool, "info", "--json", target], capture_output=True, text=True)
    check(info.returncode == 0, "export: cobtool info reads it " + info.stderr.strip())
    if info.returncode == 0:
        summary = json.loads(info.stdout)
        text = json.dumps(summary)
        check('"faces"' in text and '"materials"' in text, "export: objects, faces, materials")


try:
    plain = next(path for path in files if os.path.basename(path) == "demo_cube.cob")
    test_install()
    test_imports()
    test_textured_import(plain)
    test_missing_cobtool(plain)
    test_dash_name(plain)
    test_export()
except Exception:
    traceback.print_exc()
    failures.append("the test itself failed")
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
