#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and
# this machine lacks, then the glTF checks' npm packages into node_modules/
# as package-lock.json pins them; "deps.sh bench" also what scripts/bench.sh
# measures with (/usr/bin/time, perf). Quiet when everything is there;
# idempotent.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(g++ clang libclang-rt-dev cmake make googletest libbenchmark-dev
          g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32 xvfb
          fonts-wine imagemagick
          pkg-config libtinygltf-dev nlohmann-json3-dev libglu1-mesa-dev libstb-dev chromium
          dpkg-dev fakeroot lintian zip unzip blender python3-numpy emscripten)
# Any Node.js with npm will do; Debian's when there is none.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi
if [[ ${1:-} == bench ]]; then packages+=(time linux-perf); fi

need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

install_npm_packages() {
  local stamp=node_modules/.installed-lock.json
  if cmp -s package-lock.json "$stamp"; then return 0; fi
  echo "Installing the npm packages of package-lock.json" >&2
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json "$stamp"
}

if [[ $need_i386 -eq 0 && ${#missing[@]} -eq 0 ]]; then
  install_npm_packages
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  sudo="" run="Run as root:"
  if command -v sudo >/dev/null 2>&1; then sudo="sudo " run="Run:"; fi
  echo "Missing packages: ${missing[*]:-(none)}" >&2
  [[ $need_i386 -eq 1 ]] && echo "$run ${sudo}dpkg --add-architecture i386" >&2
  echo "$run ${sudo}apt-get update && ${sudo}apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
[[ $need_i386 -eq 1 ]] && dpkg --add-architecture i386
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_npm_packages
