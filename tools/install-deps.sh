#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those missing, so
# that a second run goes straight on. Needs root (or sudo) when something is missing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  googletest libgtest-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine64 fonts-wine xvfb xauth x11-utils imagemagick libstb-dev libgif-dev
  lhasa jlha-utils liblnk-utils osslsigncode openssl time
)
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
# The peers that bench/peers sets setup.exe against: NSIS and an MSI built by wixl.
if [ "${1:-}" = "--bench" ]; then packages+=(nsis wixl msitools); fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
