#!/usr/bin/env bash
# Installs the Debian packages ZEB needs to build, run and test, when missing.
set -euo pipefail

packages=(cmake g++ pkg-config googletest libgtest-dev libbenchmark-dev libncurses-dev ncurses-term libchafa-dev
  libsdl2-dev libadplug-dev libpng-dev zlib1g-dev freedoom sox python3-pil python3-mido netpbm deutex tmux clang)
if [ "${1:-}" = "--run" ]; then
  packages=(cmake g++ pkg-config googletest libgtest-dev libbenchmark-dev libncurses-dev ncurses-term libchafa-dev
    libsdl2-dev libadplug-dev libpng-dev zlib1g-dev freedoom)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
