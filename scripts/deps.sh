#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named on the command line, when missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev locales "$@")
# Open CASCADE for the kernel stand-ins' geometric algorithms (libtbb-dev is needed to link it).
pkgs+=(libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libtbb-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
