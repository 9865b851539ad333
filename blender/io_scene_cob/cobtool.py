"""Finding and running cobtool, the command-line host of the trueSpace filter.

Nothing here needs Blender, so it stays usable and testable on its own.
"""

import json
import os
import platform
import shutil
import stat
import subprocess
import sys

PROGRAM_NAMES = ("cobtool.exe", "cobtool") if os.name == "nt" else ("cobtool",)


class CobtoolError(Exception):
    """cobtool is missing or failed; the text says so in words for the user."""


def bundled_folder():
    """The folder of the add-on's own cobtool for this system (named as
    Blender names the platforms), or None where the add-on carries none."""
    if os.name == "nt":
        return "windows-x64"
    if sys.platform.startswith("linux") and platform.machine() in ("x86_64", "AMD64"):
        return "linux-x64"
    return None


def _bundled_cobtool(addon_dir):
    folder = bundled_folder()
    if folder is None:
        return None
    for name in PROGRAM_NAMES:
        path = os.path.join(addon_dir, "bin", folder, name)
        if not os.path.isfile(path):
            continue
        # Blender unpacks the add-on's zip without the files' modes.
        if not os.access(path, os.X_OK):
            try:
                mode = os.stat(path).st_mode
                os.chmod(path, mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
            except OSError:
                continue
        return path
    return None


def find_cobtool(configured_path, addon_dir):
    """The cobtool to run: the one set in the preferences, else the first on
    PATH, else the one the add-on carries for this system. Raises
    CobtoolError when there is none."""
    if configured_path:
        path = os.path.abspath(os.path.expanduser(configured_path))
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
        raise CobtoolError(
            "cobtool set in the add-on's preferences is not a program: " + path)
    for name in PROGRAM_NAMES:
        on_path = shutil.which(name)
        if on_path:
            return on_path
    bundled = _bundled_cobtool(addon_dir)
    if bundled:
        return bundled
    raise CobtoolError(
        "cobtool not found: this add-on carries none for this system; install it, "
        "put it on PATH, or set its path in the preferences of the trueSpace add-on")


def _run(program, arguments):
    try:
        done = subprocess.run([program, *arguments], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, errors="replace",
                              check=False)
    except OSError as error:
        raise CobtoolError("cannot run cobtool (%s): %s" % (program, error)) from None
    if done.returncode != 0:
        said = done.stderr.strip() or done.stdout.strip() or "no message"
        raise CobtoolError("cobtool failed (exit status %d): %s" % (done.returncode, said))
    return done


def run_cobtool(program, arguments):
    """Runs cobtool with the arguments and returns what it wrote to standard
    error (its warnings). Raises CobtoolError when it cannot start or fails."""
    return _run(program, arguments).stderr.strip()


def run_cobtool_output(program, arguments):
    """Runs cobtool as run_cobtool does and returns its standard output."""
    return _run(program, arguments).stdout


def _file_argument(path):
    """The path as cobtool takes it: absolute, so that a name starting with
    "-" cannot be read as an option."""
    return os.path.abspath(path)


def import_arguments(source, glb, textures, animation, hidden=False, views=False,
                     texture_folders=()):
    """cobtool's command line that turns a trueSpace file into a .glb; the
    texture images are looked for in texture_folders too."""
    arguments = ["convert", _file_argument(source), _file_argument(glb)]
    arguments.append("--embed-textures" if textures else "--no-textures")
    if textures:
        for folder in texture_folders:
            arguments += ["--texture-path", _file_argument(folder)]
    if not animation:
        arguments.append("--no-animation")
    if hidden:
        arguments.append("--hidden")
    if views:
        arguments.append("--views")
    return arguments


def frame_rate(program, source):
    """The frames per second the file's keys are timed in (30 unless the file
    says otherwise), from cobtool's info."""
    said = run_cobtool_output(program, ["info", "--json", _file_argument(source)])
    try:
        rate = json.loads(said).get("frameRate", 30)
    except ValueError:
        return 30
    return rate if isinstance(rate, (int, float)) and rate > 0 else 30


def for_the_user(text, work_file, user_file):
    """cobtool's messages with the add-on's temporary file named as the
    user's file it stands for."""
    return text.replace(os.path.abspath(work_file), user_file)


# The most frames per second cobtool's --frame-rate takes.
MOST_FRAMES_PER_SECOND = 1000


def export_arguments(glb, target, ascii_form, animation, frames_per_second):
    """cobtool's command line that turns a .glb into a trueSpace file, its
    keys made at the scene's frames where the file can say its rate (a
    faster scene's keys keep their seconds)."""
    arguments = ["convert", _file_argument(glb), _file_argument(target),
                 "--ascii" if ascii_form else "--binary"]
    if not animation:
        arguments.append("--no-animation")
    elif 0 < frames_per_second <= MOST_FRAMES_PER_SECOND:
        arguments += ["--frame-rate", "%.9g" % frames_per_second]
    return arguments
