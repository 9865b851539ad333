# Sourced by the Blender test runners: a scratch folder $work (kept and
# named when COB_KEEP_WORK is set, else removed on exit) holding the
# Blender user folders and cobtool settings of the run, so that nothing of
# the user's is read or written.
work=$(mktemp -d)
if [[ -n ${COB_KEEP_WORK:-} ]]; then
  echo "work folder: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
export HOME=$work/home BLENDER_USER_CONFIG=$work/config BLENDER_USER_SCRIPTS=$work/scripts
export COBTOOL_SETTINGS=$work/settings.ini
mkdir -p "$HOME"
