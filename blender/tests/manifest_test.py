"""The add-on's blender_manifest.toml against Blender's extension schema
1.0.0 as its documentation gives it, and against bl_info, run by CTest:

    python3 manifest_test.py ADDON_DIR

Every required value there, of its type; the id the add-on's folder; the
version bl_info's, in semantic form; a tagline and each permission's
reason of at most 64 characters that end in no punctuation; platforms
from Blender's list and its Import-Export tag; licences in SPDX form. Exits non-zero on failure.
"""

import ast
import os
import re
import sys
import tomllib

addon = sys.argv[1]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def short_line(text):
    return isinstance(text, str) and 0 < len(text) <= 64 and not re.search(r"[.,;:!?]$", text)


with open(os.path.join(addon, "blender_manifest.toml"), "rb") as file:
    manifest = tomllib.load(file)
with open(os.path.join(addon, "__init__.py"), encoding="utf-8") as file:
    tree = ast.parse(file.read())
bl_info = next(ast.literal_eval(node.value) for node in tree.body
               if isinstance(node, ast.Assign) and node.targets[0].id == "bl_info")

required = ("schema_version", "id", "version", "name", "tagline", "maintainer", "type",
            "blender_version_min", "license")
check(all(isinstance(manifest.get(key), str if key != "license" else list) for key in required),
      "every required value is there: %s" % [key for key in required if key not in manifest])
check(manifest.get("schema_version") == "1.0.0", "schema 1.0.0")
check(manifest.get("id") == os.path.basename(os.path.normpath(addon)),
      "the id %s is the add-on's folder" % manifest.get("id"))
check(manifest.get("type") == "add-on", "an add-on")
check(re.fullmatch(r"\d+\.\d+\.\d+", manifest.get("version", "")) is not None and
      manifest["version"] == ".".join(map(str, bl_info["version"])),
      "the version %s is bl_info's %s" % (manifest.get("version"), bl_info["version"]))
check(short_line(manifest.get("tagline")),
      "the tagline is one line of at most 64 characters, no end punctuation (%d)"
      % len(manifest.get("tagline", "")))
minimum = manifest.get("blender_version_min", "0")
check(tuple(map(int, minimum.split("."))) >= (4, 2, 0), "Blender %s, 4.2.0 or later" % minimum)
check(all(isinstance(name, str) and name.startswith("SPDX:") for name in manifest["license"]),
      "licences in SPDX form %s" % manifest["license"])
platforms = {"windows-x64", "windows-arm64", "macos-x64", "macos-arm64", "linux-x64"}
check(set(manifest.get("platforms", [])) <= platforms,
      "platforms from Blender's list %s" % manifest.get("platforms"))
check(manifest.get("tags") == ["Import-Export"], "the tag Import-Export, of Blender's add-on list")
permissions = manifest.get("permissions", {})
known = {"files", "network", "clipboard", "camera", "microphone"}
check(isinstance(permissions, dict) and set(permissions) <= known and
      all(short_line(reason) for reason in permissions.values()),
      "each permission with a short reason %s" % permissions)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
