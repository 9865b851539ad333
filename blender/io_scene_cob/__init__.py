"""trueSpace object and scene files in Blender, through cobtool and glTF.

Import: cobtool converts the file to a temporary .glb, which Blender's own
glTF importer reads. Export: Blender's glTF exporter writes a temporary .glb,
which cobtool converts to the trueSpace file.
"""

bl_info = {
    "name": "trueSpace format (.cob, .scn)",
    "author": "cobfilter developers",
    "version": (2, 1, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > trueSpace (.cob, .scn), File > Export > trueSpace (.cob, .scn)",
    "description": "Import and export trueSpace object and scene files through cobtool",
    "category": "Import-Export",
}

import math
import os
import tempfile

import bpy
from bpy.props import (BoolProperty, CollectionProperty, EnumProperty, FloatProperty,
                       StringProperty)
from bpy.types import OperatorFileListElement
from bpy_extras.io_utils import ExportHelper, ImportHelper, axis_conversion, orientation_helper
from mathutils import Matrix

from .cobtool import (CobtoolError, export_arguments, find_cobtool, for_the_user, frame_rate,
                      import_arguments, run_cobtool)

ADDON_DIR = os.path.dirname(os.path.abspath(__file__))
FRAME_SLACK = 1e-3


class CobPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    cobtool_path: StringProperty(
        name="cobtool",
        description="The cobtool program; empty: the first on PATH, else the add-on's own",
        subtype="FILE_PATH",
        default="",
    )

    def draw(self, context):
        self.layout.prop(self, "cobtool_path")


def _cobtool(context):
    preferences = context.preferences.addons[__package__].preferences
    return find_cobtool(preferences.cobtool_path, ADDON_DIR)


def _axes_and_scale(operator):
    """The matrix that takes the file's axes and units to Blender's."""
    turn = axis_conversion(from_forward=operator.axis_forward, from_up=operator.axis_up)
    return Matrix.Scale(operator.global_scale, 4) @ turn.to_4x4()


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


def _use_frame_range(scene, actions):
    """The scene plays the frames the actions' keys span; a curve of one key
    holds a value and moves nothing. glTF's times are floats, a few
    millionths of a frame from the frames they were made on."""
    spans = [(curve.keyframe_points[0].co.x, curve.keyframe_points[-1].co.x)
             for action in actions for curve in action.fcurves
             if len(curve.keyframe_points) > 1]
    if spans:
        scene.frame_start = math.floor(min(start for start, _ in spans) + FRAME_SLACK)
        scene.frame_end = max(scene.frame_start + 1,
                              math.ceil(max(end for _, end in spans) - FRAME_SLACK))


def _report_warnings(operator, warnings, work_file, user_file):
    for line in for_the_user(warnings, work_file, user_file).splitlines():
        if line.strip():
            operator.report({"WARNING"}, line)


def _tops(objects):
    """The objects at the top of an imported file's objects. No empty is
    added above them: each object keeps the world place the file gives it."""
    return [obj for obj in objects if obj.parent is None]


def _pack_images(work):
    # Images are read while importing; packing keeps them once the
    # temporary file is gone.
    for image in bpy.data.images:
        if image.filepath.startswith(work) or image.filepath == "":
            if image.has_data and not image.packed_file:
                image.pack()


@orientation_helper(axis_forward="Y", axis_up="Z")
class ImportCob(bpy.types.Operator, ImportHelper):
    """Import trueSpace object or scene files"""

    bl_idname = "import_scene.cob"
    bl_label = "Import trueSpace"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = ".cob"
    filter_glob: StringProperty(default="*.cob;*.scn", options={"HIDDEN"})
    files: CollectionProperty(type=OperatorFileListElement, options={"HIDDEN", "SKIP_SAVE"})
    directory: StringProperty(subtype="DIR_PATH", options={"HIDDEN", "SKIP_SAVE"})

    global_scale: FloatProperty(
        name="Scale",
        description="Scale the files' objects by this",
        min=0.0001, max=10000.0, soft_min=0.001, soft_max=1000.0, default=1.0,
    )
    textures: BoolProperty(
        name="Textures",
        description="Bring in the texture images found beside the file or in the texture folder",
        default=True,
    )
    texture_folder: StringProperty(
        name="Texture folder",
        description="Look for the texture images in this folder too",
        subtype="DIR_PATH",
        default="",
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

    def chosen_files(self):
        named = [os.path.join(self.directory, entry.name) for entry in self.files if entry.name]
        return named or [self.filepath]

    def execute(self, context):
        try:
            program = _cobtool(context)
        except CobtoolError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        paths = self.chosen_files()
        actions_before = set(bpy.data.actions)
        if self.animation:
            try:
                _use_frame_rate(context.scene, frame_rate(program, paths[0]))
            except CobtoolError as error:
                self.report({"ERROR"}, str(error))
                return {"CANCELLED"}
        imported = 0
        for path in paths:
            if self.import_one(context, program, path):
                imported += 1
        if self.animation:
            _use_frame_range(context.scene, set(bpy.data.actions) - actions_before)
        return {"FINISHED"} if imported else {"CANCELLED"}

    def import_one(self, context, program, path):
        """Imports one file; a failure is reported naming it."""
        objects_before = set(bpy.data.objects)
        folders = [bpy.path.abspath(self.texture_folder)] if self.texture_folder else []
        # What cobtool says of the temporary .glb is said of this.
        glb_name = "the glTF of " + path
        with tempfile.TemporaryDirectory(prefix="io_scene_cob_") as work:
            glb = os.path.join(work, "scene.glb")
            try:
                warnings = run_cobtool(
                    program, import_arguments(path, glb, self.textures, self.animation,
                                              self.hidden, self.views, folders))
            except CobtoolError as error:
                self.report({"ERROR"}, for_the_user(str(error), glb, glb_name))
                return False
            _report_warnings(self, warnings, glb, glb_name)
            _allow_numpy_bool()
            try:
                result = bpy.ops.import_scene.gltf(filepath=glb)
            except Exception as error:  # whatever the glTF add-on raises: a report, no traceback
                self.report({"ERROR"}, "the glTF import of %s failed: %s"
                            % (path, for_the_user(str(error), glb, glb_name)))
                return False
            _pack_images(work)
        if "FINISHED" not in result:
            self.report({"ERROR"}, "the glTF import of %s failed" % path)
            return False
        objects = [obj for obj in bpy.data.objects if obj not in objects_before]
        turn = _axes_and_scale(self)
        for top in _tops(objects):
            top.matrix_world = turn @ top.matrix_world
        return True


class ExportCob(bpy.types.Operator, ExportHelper):
    """Export the scene as a trueSpace object or scene file"""

    bl_idname = "export_scene.cob"
    bl_label = "Export trueSpace"
    bl_options = {"PRESET"}

    filename_ext = ".cob"
    filter_glob: StringProperty(default="*.cob;*.scn", options={"HIDDEN"})

    file_type: EnumProperty(
        name="File",
        items=((".cob", "Object (.cob)", "A trueSpace object file"),
               (".scn", "Scene (.scn)", "A trueSpace scene file")),
        default=".cob",
    )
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
        description="Export the animation keys, each on its own frame",
        default=True,
    )

    def target(self):
        """The file to write: the name as given when it ends in .cob or .scn,
        else with the chosen file type's ending."""
        if os.path.splitext(self.filepath)[1].lower() in (".cob", ".scn"):
            return self.filepath
        return self.filepath + self.file_type

    def check(self, context):
        target = self.target()
        changed = target != self.filepath
        self.filepath = target
        return changed

    def execute(self, context):
        target = self.target()
        try:
            program = _cobtool(context)
        except CobtoolError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        with tempfile.TemporaryDirectory(prefix="io_scene_cob_") as work:
            glb = os.path.join(work, "scene.glb")
            try:
                result = self.export_gltf(context, glb)
            except Exception as error:  # whatever the glTF add-on raises: a report, no traceback
                self.report({"ERROR"}, "the glTF export for %s failed: %s" % (target, error))
                return {"CANCELLED"}
            if "FINISHED" not in result:
                self.report({"ERROR"}, "the glTF export for %s failed" % target)
                return {"CANCELLED"}
            try:
                warnings = run_cobtool(
                    program, export_arguments(glb, target, self.form == "ASCII", self.animation,
                                              _frame_rate(context.scene)))
            except CobtoolError as error:
                self.report({"ERROR"}, for_the_user(str(error), glb, target))
                return {"CANCELLED"}
            _report_warnings(self, warnings, glb, target)
        return {"FINISHED"}

    def export_gltf(self, context, glb):
        """Blender's glTF exporter writes the scene, its lights and cameras too."""
        scene = context.scene
        bare = _meshes_without_material(scene)
        plain = _blenders_default_material() if bare else None
        try:
            # Without a material glTF's default, white metal, would stand for
            # the grey Blender shows.
            for mesh in bare:
                mesh.materials.append(plain)
            return bpy.ops.export_scene.gltf(
                filepath=glb,
                export_format="GLB",
                use_visible=not self.hidden,
                export_animations=self.animation,
                export_image_format="AUTO" if self.textures else "NONE",
                export_lights=True,
                export_cameras=True,
            )
        finally:
            for mesh in bare:
                mesh.materials.clear()
            if plain:
                bpy.data.materials.remove(plain)


def _frame_rate(scene):
    """The scene's frames per second, which glTF's seconds are timed in."""
    return scene.render.fps / scene.render.fps_base


def _meshes_without_material(scene):
    return {obj.data for obj in scene.objects
            if obj.type == "MESH" and len(obj.material_slots) == 0}


def _blenders_default_material():
    """A material as Blender shows an object without one: grey, not metal."""
    material = bpy.data.materials.new("Material")
    material.diffuse_color = (0.8, 0.8, 0.8, 1)
    material.roughness = 0.5
    material.metallic = 0
    return material


def menu_import(self, context):
    self.layout.operator(ImportCob.bl_idname, text="trueSpace (.cob, .scn)")


def menu_export(self, context):
    self.layout.operator(ExportCob.bl_idname, text="trueSpace (.cob, .scn)")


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
