"""The add-on zip alone in Blender, run headless by run_zip_alone_test.sh:

    blender -b --factory-startup --python zip_alone_test.py -- ADDON_ZIP FILE

Installs and enables the add-on from its zip with no cobtool set in its
preferences and none on PATH, imports FILE through import_scene.cob with
the cobtool the zip carries for this system, and finds the Windows
cobtool.exe and its DLL in the installed add-on beside it. Exits non-zero
on failure.
"""

import os
import shutil
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, run_and_exit  # noqa: E402

arguments = sys.argv[sys.argv.index("--") + 1:]
addon_zip, sample = arguments[:2]


def test():
    check(shutil.which("cobtool") is None, "no cobtool on PATH")
    bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
    bpy.ops.preferences.addon_enable(module="io_scene_cob")
    if check("io_scene_cob" in bpy.context.preferences.addons, "enabled from the zip alone"):
        preferences = bpy.context.preferences.addons["io_scene_cob"].preferences
        check(preferences.cobtool_path == "", "no cobtool set in the preferences")
        bpy.ops.wm.read_homefile(use_empty=True)
        result = bpy.ops.import_scene.cob(filepath=sample)
        meshes = [obj for obj in bpy.data.objects if obj.type == "MESH"]
        check(result == {"FINISHED"} and meshes,
              "%s imported with the zip's own cobtool: %s, %d meshes"
              % (os.path.basename(sample), result, len(meshes)))
        import io_scene_cob  # the installed add-on

        windows = os.path.join(os.path.dirname(io_scene_cob.__file__), "bin", "windows-x64")
        for name in ("cobtool.exe", "cobfilter.dll"):
            path = os.path.join(windows, name)
            check(os.path.isfile(path) and os.path.getsize(path) > 0,
                  "the installed add-on carries %s for Windows" % name)


run_and_exit(test)
