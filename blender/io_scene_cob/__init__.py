"""trueSpace object and scene files in Blender, through cobtool and glTF.

Import: cobtool converts the file to a temporary .glb, which Blender's own
glTF importer reads. Export: Blender's glTF exporter writes a temporary .glb,
which cobtool converts to the trueSpace file.
"""

bl_info = {
    "name": "trueSpace format (.cob, .scn)",
    "author": "cobfilter developers",
    "version": (2, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > trueSpace (.cob, .scn), File > Export > trueSpace (.cob)",
    "description": "Import and export trueSpace object and scene files through cobtool",
    "category": "Import-Export",
}

import os
import tempfile

import bpy
from bpy.props import BoolProperty, EnumProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from .cobtool import (CobtoolError, export_arguments, find_cobtool, frame_rate,
                      import_arguments, run_cobtool)

ADDON_DIR = os.path.dirname(os.path.abspath(__file__))


class CobPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    cobtool_path: StringProperty(
        name="cobtool",
        description="The cobtool program; empty: the one beside the add-on, else on PATH",
        subtype="FILE_PATH",
        default="",
    )

    def draw(self, context):
        self.layout.prop(self, "cobtool_path")


def _cobtool(context):
    preferences = context.preferences.addons[__package__].preferences
    return find_cobtool(preferences.cobtool_path, ADDON_DIR)


def _allow_numpy_bool():
    # Blender 3.4's glTF add-on still names numpy.bool, which newer numpy
    # releases dropped; it meant the built-in bool.
    import numpy

    if "bool" not in numpy.__dict__:
        numpy.bool = bool


def _use_frame_rate(scene, rate):
    # glTF keeps seconds and Blender's importer puts a key at its time times
    # the scene's frame rate: at the file's own rate the keys land on the
    # frames they were made on.
    scene.render.fps = max(1, round(rate))
    scene.render.fps_base = scene.render.fps / rate


def _report_warnings(operator, warnings):
    for line in warnings.splitlines():
        if line.strip():
            operator.report({"WARNING"}, line)


class ImportCob(bpy.types.Operator, ImportHelper):
    """Import a trueSpace object or scene file"""

    bl_idname = "import_scene.cob"
    bl_label = "Import trueSpace"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = ".cob"
    filter_glob: StringProperty(default="*.cob;*.scn", options={"HIDDEN"})

    textures: BoolProperty(
        name="Textures",
        description="Bring in the texture images found beside the file",
        default=True,
    )
    animation: BoolProperty(
        name="Animation",
        description="Bring in the animation keys",
        default=True,
    )
    hidden: BoolProperty(
        name="Hidden objects",
        description="Bring in the objects the file hides too",
        default=False,
    )
    views: BoolProperty(
        name="Saved views",
        description="Bring in the cameras of a scene's saved views too",
        default=False,
    )

    def execute(self, context):
        try:
            program = _cobtool(context)
            with tempfile.TemporaryDirectory(prefix="io_scene_cob_") as work:
                glb = os.path.join(work, "scene.glb")
                warnings = run_cobtool(
                    program, import_arguments(self.filepath, glb, self.textures, self.animation,
                                              self.hidden, self.views))
                _report_warnings(self, warnings)
                if self.animation:
                    _use_frame_rate(context.scene, frame_rate(program, self.filepath))
                _allow_numpy_bool()
                result = bpy.ops.import_scene.gltf(filepath=glb)
                # Images are read while importing; packing keeps them once
                # the temporary file is gone.
                for image in bpy.data.images:
                    if image.filepath.startswith(work) or image.filepath == "":
                        if image.has_data and not image.packed_file:
                            image.pack()
        except CobtoolError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        except Exception as error:  # whatever the glTF add-on raises: a report, no traceback
            self.report({"ERROR"}, "the glTF import of %s failed: %s" % (self.filepath, error))
            return {"CANCELLED"}
        return {"FINISHED"} if "FINISHED" in result else {"CANCELLED"}


class ExportCob(bpy.types.Operator, ExportHelper):
    """Export the scene as a trueSpace object file"""

    bl_idname = "export_scene.cob"
    bl_label = "Export trueSpace"
    bl_options = {"PRESET"}

    filename_ext = ".cob"
    filter_glob: StringProperty(default="*.cob", options={"HIDDEN"})

    form: EnumProperty(
        name="Form",
        items=(("BINARY", "Binary", "The little-endian binary form"),
               ("ASCII", "ASCII", "The text form")),
        default="BINARY",
    )
    textures: BoolProperty(
        name="Textures",
        description="Take the materials' images along",
        default=True,
    )
    hidden: BoolProperty(
        name="Hidden objects",
        description="Export objects hidden in the viewport too",
        default=False,
    )
    animation: BoolProperty(
        name="Animation",
        description="Export the animation keys",
        default=True,
    )

    def execute(self, context):
        try:
            program = _cobtool(context)
            with tempfile.TemporaryDirectory(prefix="io_scene_cob_") as work:
                glb = os.path.join(work, "scene.glb")
                result = bpy.ops.export_scene.gltf(
                    filepath=glb,
                    export_format="GLB",
                    use_visible=not self.hidden,
                    export_animations=self.animation,
                    export_image_format="AUTO" if self.textures else "NONE",
                )
                if "FINISHED" not in result:
                    self.report({"ERROR"}, "the glTF export for %s failed" % self.filepath)
                    return {"CANCELLED"}
                warnings = run_cobtool(
                    program,
                    export_arguments(glb, self.filepath, self.form == "ASCII", self.animation))
                _report_warnings(self, warnings)
        except CobtoolError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        except Exception as error:  # whatever the glTF add-on raises: a report, no traceback
            self.report({"ERROR"}, "the glTF export for %s failed: %s" % (self.filepath, error))
            return {"CANCELLED"}
        return {"FINISHED"}


def menu_import(self, context):
    self.layout.operator(ImportCob.bl_idname, text="trueSpace (.cob, .scn)")


def menu_export(self, context):
    self.layout.operator(ExportCob.bl_idname, text="trueSpace (.cob)")


CLASSES = (CobPreferences, ImportCob, ExportCob)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
