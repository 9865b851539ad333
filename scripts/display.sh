# Sourced by the scripts that show Wine's windows: a private X display
# (Xvfb) for the run, so that nothing appears on a person's screen and every
# run draws alike.

# Starts the server and exports DISPLAY; non-zero when it does not come up.
start_private_display() {
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$ready" >/dev/null 2>&1 &
  display_pid=$!
  for _ in $(seq 100); do
    [[ -s $ready ]] && break
    sleep 0.1
  done
  if [[ ! -s $ready ]]; then
    rm -f "$ready"
    return 1
  fi
  export DISPLAY=:$(head -n 1 "$ready")
  rm -f "$ready"
}

stop_private_display() {
  if [[ -n ${display_pid:-} ]]; then
    kill "$display_pid" 2>/dev/null
    wait "$display_pid" 2>/dev/null
    display_pid=
  fi
}
