#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Kivo needs.
# Idempotent: when everything is already installed it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  qt6-websockets-dev qt6-httpserver-dev qt6-webengine-dev qt6-webchannel-dev
  libqt6webenginecore6-bin
  qt6-multimedia-dev qt6-positioning-dev libqt6positioning6-plugins qt6-svg-dev qt6-tools-dev qt6-l10n-tools
  qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  gstreamer1.0-pulseaudio gstreamer1.0-alsa
  libssl-dev zlib1g-dev libicu-dev libqrencode-dev libquazip1-qt6-dev
  libbenchmark-dev
  clang libclang-rt-14-dev lld
  fonts-noto-cjk fonts-noto-color-emoji xvfb xauth
  libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev dbus-daemon dbus-bin at-spi2-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "[setup] installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
