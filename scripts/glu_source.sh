#!/usr/bin/env bash
# Puts the source of Debian's GLU (the package libglu1-mesa-dev's native
# build is made from) in DIR/glu, with Debian's patches: the browser's build
# compiles its tessellator, so that it triangulates as the native build
# does. Reads Debian's source index into a folder of its own, leaving the
# system's apt lists be. Quiet when DIR/glu is there.
# usage: scripts/glu_source.sh DIR
set -euo pipefail
dir=${1:?usage: scripts/glu_source.sh DIR}
[[ -f $dir/glu/src/libtess/tess.c ]] && exit 0

apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$dir/download"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
     "http://deb.debian.org/debian $release main" > "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$(realpath "$apt_dir/sources.list")"
             -o Dir::Etc::SourceParts=/nonexistent
             -o "Dir::State::Lists=$(realpath "$apt_dir/lists")")
echo "Fetching the source of Debian's GLU into $dir" >&2
apt-get "${apt_options[@]}" -qq update
(cd "$dir/download" && apt-get "${apt_options[@]}" -qq source --download-only libglu 2>/dev/null)
rm -rf "$dir/glu"
dpkg-source --no-check -x "$dir"/download/libglu_*.dsc "$dir/glu" >/dev/null
