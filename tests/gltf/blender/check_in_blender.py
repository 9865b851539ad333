"""cobtool's glTF as Debian's Blender shows it, run headless by run_blender_checks.sh:

    blender -b --factory-startup --python check_in_blender.py -- \\
        GROUP COBTOOL REFERENCE SCENE_MAKER SOURCE_DIR WORK [FOLDER]

GROUP "files" converts every .cob and .scn of FOLDER to .glb and .gltf.
GROUP "scene" writes the test scene with SCENE_MAKER into WORK and converts
it the ways a user does: into a folder without its textures, to .glb and
.gltf, at 25 frames per second, after the plug-in's own export, with
--texture-path, --copy-textures and --views; and a scene showing the
JPEG fixtures of the kinds real models come with, to .glb. The Khronos
validator checks everything written, and three.js renders the first .glb. Each output is imported with
Blender's glTF importer and checked against what REFERENCE says the file
holds:

- every image has pixels, the scene's found textures are there, a .glb's
  inside it, copied ones beside it;
- no mesh of a hidden object or of an export's placeholder is there;
- every light's power lies in the range Blender users set, and every light
  of the file is there;
- the only cameras are the scene's own; with --views every one, named;
- every moving object stands where the file's keys put it, at every frame,
  to 1e-3.

Prints one line per check ("ok" or "FAIL") and exits 1 when any failed.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import traceback

import numpy

# Blender 3.4's glTF importer still names numpy.bool, which newer numpy
# releases dropped; it meant the built-in bool.
if "bool" not in numpy.__dict__:
    numpy.bool = bool

import bpy  # noqa: E402  (after the numpy fix, which the importer needs)

TOLERANCE = 1e-3
# Light power as Blender users set it: point and spot lights in watts, a
# sun in watts per square metre. A file's raw intensities of 1 to 3 come
# out at hundredths of a watt, which renders black.
ENERGY_RANGES = {"POINT": (1.0, 1e5), "SPOT": (1.0, 1e5), "SUN": (0.1, 100.0)}

arguments = sys.argv[sys.argv.index("--") + 1:]
group, cobtool, reference_program, scene_maker, source_dir, work = arguments[:6]
folder = arguments[6] if len(arguments) > 6 else ""
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


class Case:
    """One conversion, its options and how many of its textures are to be
    found (least_images)."""

    def __init__(self, source, output, options=(), least_images=0):
        self.source = source
        self.output = output
        self.options = list(options)
        self.least_images = least_images
        self.views = "--views" in options
        self.name = os.path.relpath(output, os.path.join(work, "out"))


def run(command):
    return subprocess.run(command, capture_output=True, text=True)


def said(done):
    """What a program said on standard error, for a check's line."""
    text = done.stderr.strip().replace("\n", " | ")
    return ": " + text if text else ""


def convert(case):
    os.makedirs(os.path.dirname(case.output), exist_ok=True)
    command = [cobtool, "convert", case.source, case.output] + case.options
    done = run(command)
    converted = check(done.returncode == 0 and os.path.exists(case.output),
                      "%s: %s" % (case.name, " ".join(command[1:])))
    for line in (done.stdout if not converted else "").splitlines() + done.stderr.splitlines():
        print("     | " + line)
    return converted


references = {}


def file_reference(path):
    if path not in references:
        done = run([reference_program, path])
        check(done.returncode == 0, "the reference reads %s%s" % (path, said(done)))
        references[path] = json.loads(done.stdout) if done.returncode == 0 else None
    return references[path]


def named(name, candidate):
    """Blender's name for an object named name, or for a second of that name."""
    return candidate == name or re.fullmatch(re.escape(name) + r"\.\d{3}", candidate) is not None


def import_gltf(case, reference):
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    # The importer puts a key at time t on frame t * fps.
    scene.render.fps = int(round(reference["frameRate"]))
    scene.render.fps_base = 1
    result = bpy.ops.import_scene.gltf(filepath=case.output)
    return check(result == {"FINISHED"}, "%s: Blender imports it" % case.name)


def check_images(case):
    images = list(bpy.data.images)
    empty = [image.name for image in images
             if image.size[0] == 0 or image.size[1] == 0 or len(image.pixels) == 0]
    check(not empty, "%s: every image has pixels (%d images; without: %s)"
          % (case.name, len(images), empty))
    with_pixels = len(images) - len(empty)
    if case.output.endswith(".glb") and "--external-textures" not in case.options:
        outside = [image.filepath for image in images if image.filepath]
        check(not outside, "%s: every image is inside the file (read from outside: %s)"
              % (case.name, outside))
    if "--copy-textures" in case.options:
        here = os.path.realpath(os.path.dirname(case.output))
        elsewhere = [image.filepath for image in images
                     if os.path.dirname(os.path.realpath(bpy.path.abspath(image.filepath))) != here]
        check(not elsewhere, "%s: every image is read from beside it (read elsewhere: %s)"
              % (case.name, elsewhere))
    if case.least_images:
        check(with_pixels >= case.least_images, "%s: %d images with pixels, %d textures found"
              % (case.name, with_pixels, case.least_images))


def check_left_out(case, reference):
    hidden = [o["name"] for o in reference["objects"] if o["hidden"]]
    placeholders = [o["name"] for o in reference["objects"] if o["role"] == "placeholder"]
    meshes = [obj.name for obj in bpy.data.objects if obj.type == "MESH"]
    for kind, names in (("hidden object", hidden), ("placeholder", placeholders)):
        shown = [mesh for mesh in meshes if any(named(name, mesh) for name in names)]
        check(not shown, "%s: no mesh of a %s (file has %s; meshes shown: %s)"
              % (case.name, kind, names, shown))


def check_lights(case, reference):
    file_lights = [o for o in reference["objects"] if "light" in o]
    lights = [obj for obj in bpy.data.objects if obj.type == "LIGHT"]
    check(len(lights) == len(file_lights), "%s: %d lights, the file has %d"
          % (case.name, len(lights), len(file_lights)))
    for obj in lights:
        # glTF's punctual lights come in as these three kinds only.
        low, high = ENERGY_RANGES.get(obj.data.type, (float("inf"), 0))
        check(low <= obj.data.energy <= high, "%s: light %s (%s) power %.6g within %g to %g"
              % (case.name, obj.name, obj.data.type, obj.data.energy, low, high))


def check_cameras(case, reference):
    own = [o["name"] for o in reference["objects"] if o.get("viewCamera") is False]
    cameras = [obj for obj in bpy.data.objects if obj.type == "CAMERA"]
    if case.views:
        every = [o for o in reference["objects"] if "viewCamera" in o]
        # Blender names a node that has none Node_N.
        nameless = [obj.name for obj in bpy.data.objects if re.fullmatch(r"Node_\d+", obj.name)]
        check(len(cameras) == len(every) and not nameless,
              "%s: every camera of the file, each named (Blender has %d of %d; nameless: %s)"
              % (case.name, len(cameras), len(every), nameless))
        return

    def is_own(obj):
        # The camera may hang beneath a node of its object's name.
        return any(named(name, obj.name) or (obj.parent and named(name, obj.parent.name))
                   for name in own)

    strangers = [obj.name for obj in cameras if not is_own(obj)]
    check(len(cameras) == len(own) and not strangers,
          "%s: only the scene's own cameras %s (Blender has %d; not the file's own: %s)"
          % (case.name, own, len(cameras), strangers))


def check_axes(case, reference):
    """Each shown polyhedron that nothing moves, of a name no other object
    has, stands in Blender with the rotation, scale and place the file gives
    it: Blender's Z up is the files'."""
    names = [o["name"] for o in reference["objects"]]
    moved = {entry["name"] for entry in reference["motion"]}
    for entry in reference["objects"]:
        name = entry["name"]
        if (entry["role"] != "polyhedron" or entry["hidden"] or name in moved or
                names.count(name) != 1):
            continue
        obj = bpy.data.objects.get(name)
        if obj is None or obj.type != "MESH":
            continue
        # The host's row-vector matrix is Blender's column-vector one turned over.
        wanted = entry["world"]
        shown = obj.matrix_world
        size = max(1.0, max(abs(v) for v in wanted))
        error = max(abs(shown[column][row] - wanted[4 * row + column])
                    for row in range(4) for column in range(4))
        check(error <= 1e-4 * size, "%s: %s stands in the file's own axes (rotation, scale "
              "and place; largest difference %.3g)" % (case.name, name, error))


def check_motion(case, reference):
    moving = reference["motion"]
    if not moving:
        return
    scene = bpy.context.scene
    objects = {}
    for entry in moving:
        obj = bpy.data.objects.get(entry["name"])
        if obj is None and entry["axis"]:
            # A writer may keep an axis object's motion in its object's node.
            print("note %s: no node for the axis object %s" % (case.name, entry["name"]))
            continue
        if check(obj is not None, "%s: %s is there" % (case.name, entry["name"])):
            objects[entry["name"]] = obj
    worst = {name: (0.0, 0) for name in objects}
    for frame in range(reference["lastFrame"] + 1):
        scene.frame_set(frame)
        for entry in moving:
            obj = objects.get(entry["name"])
            if obj is None:
                continue
            at = obj.matrix_world.translation
            # Blender's Z up back to glTF's Y up.
            shown = (at.x, at.z, -at.y)
            error = max(abs(a - b) for a, b in zip(shown, entry["positions"][frame]))
            if error > worst[entry["name"]][0]:
                worst[entry["name"]] = (error, frame)
    for name, (error, frame) in worst.items():
        check(error <= TOLERANCE, "%s: %s follows the file's motion over frames 0 to %d at %g fps "
              "(largest difference %.3g at frame %d)"
              % (case.name, name, reference["lastFrame"], reference["frameRate"], error, frame))


def check_case(case):
    """False when nothing was written."""
    if not convert(case):
        return False
    reference = file_reference(case.source)
    if reference is not None and import_gltf(case, reference):
        check_images(case)
        check_left_out(case, reference)
        check_lights(case, reference)
        check_cameras(case, reference)
        check_axes(case, reference)
        check_motion(case, reference)
    return True


def check_validator(outputs):
    done = run(["bash", os.path.join(source_dir, "scripts", "validate.sh")] + outputs)
    check(done.returncode == 0, "the validator finds no error or warning in %d files%s"
          % (len(outputs), said(done) if done.returncode else ""))
    for line in done.stdout.splitlines():
        print("     | " + line)


def check_textured_picture(model):
    """The .glb in a folder without its textures renders with them."""
    picture = os.path.join(work, "scene.png")
    done = run(["bash", os.path.join(source_dir, "scripts", "render.sh"), model, picture,
                "400", "300"])
    if not check(done.returncode == 0, "render %s: %s" % (model, (done.stdout + done.stderr).strip())):
        return
    image = bpy.data.images.load(picture)
    pixels = numpy.array(image.pixels[:]).reshape(-1, 4)
    red, green, blue = pixels[:, 0], pixels[:, 1], pixels[:, 2]
    # The floor's texture is a checkerboard of orange and blue over a grey
    # material: both show only when the texture does.
    orange = numpy.count_nonzero((red > green + 0.15) & (green > blue + 0.1))
    bluish = numpy.count_nonzero((blue > red + 0.2) & (blue > green + 0.1))
    share = 0.01 * len(pixels)
    check(orange > share and bluish > share,
          "render: the floor shows its texture (%d orange and %d blue of %d pixels)"
          % (orange, bluish, len(pixels)))


def folder_cases():
    out = os.path.join(work, "out")
    inputs = sorted(name for name in os.listdir(folder)
                    if os.path.splitext(name)[1].lower() in (".cob", ".scn"))
    check(len(inputs) > 0, "%s: %d files" % (folder, len(inputs)))
    return [Case(os.path.join(folder, name), os.path.join(out, name + extension))
            for name in inputs for extension in (".glb", ".gltf")]


def scene_cases():
    done = run([scene_maker, work])
    check(done.returncode == 0, "the test scene is written" + said(done))
    models, out = os.path.join(work, "models"), os.path.join(work, "out")
    scene = os.path.join(models, "scene.scn")
    exported = os.path.join(work, "exported", "scene_export.scn")
    os.makedirs(os.path.dirname(exported), exist_ok=True)
    done = run([cobtool, "convert", scene, exported])
    check(done.returncode == 0, "the plug-in exports the scene" + said(done))
    # The scene maker names these in pictures.scn.
    for picture in ("progressive_extraneous_bytes.jpg", "arithmetic_coded.jpg", "cmyk_adobe.jpg"):
        shutil.copy(os.path.join(source_dir, "tests", "fixtures", "images", picture), models)
    # WOOD.PNG beside the file as wood.png, C:\project\maps\stone.png in
    # its maps folder; tiles.png only in the library.
    return [
        Case(scene, os.path.join(out, "scene.glb"), least_images=2),
        Case(scene, os.path.join(out, "scene.gltf"), least_images=2),
        Case(os.path.join(models, "scene_25fps.scn"), os.path.join(out, "scene_25fps.glb"),
             least_images=2),
        Case(exported, os.path.join(out, "scene_export.glb")),
        Case(scene, os.path.join(out, "library", "scene.glb"),
             ["--texture-path", os.path.join(work, "library")], least_images=3),
        Case(scene, os.path.join(out, "copied", "scene.gltf"), ["--copy-textures"],
             least_images=2),
        Case(scene, os.path.join(out, "views", "scene.glb"), ["--views"], least_images=2),
        Case(os.path.join(models, "pictures.scn"), os.path.join(out, "pictures.glb"),
             least_images=3),
    ]


try:
    cases = scene_cases() if group == "scene" else folder_cases()
    written = [case for case in cases if check_case(case)]
    if group == "scene" and written:
        check_validator([case.output for case in written])
    if group == "scene" and cases[0] in written:
        check_textured_picture(cases[0].output)
except Exception:
    traceback.print_exc()
    failures.append("the check itself failed")
print("%d failures" % len(failures))
for failure in failures:
    print("  " + failure)
sys.exit(1 if failures else 0)
