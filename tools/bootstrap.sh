#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present. Installs them when it can (root with
# apt); otherwise prints the one command to run and fails, so a build never starts half-equipped.
# `bootstrap.sh fuzz` also checks what the fuzz preset needs: libFuzzer comes with clang, and
# Debian 12's default clang (14) cannot compile all of our C++20, so the fuzz build uses clang 16.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libbullet-dev librecast-dev nlohmann-json3-dev libstb-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libegl-dev libgles-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth valgrind xdotool
  desktop-file-utils appstream dpkg-dev
  libimgui-dev python3-matplotlib
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "bootstrap: missing Debian packages. Run as root:" >&2
  echo "  sudo $line" >&2
  exit 1
fi
