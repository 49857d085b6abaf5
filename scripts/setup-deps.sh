#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Shared by ./run, ./test and the Windows build (--windows adds the MinGW-w64 cross compiler,
# Wine and what the Windows dependencies are built with); does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libicu-dev libcurl4-openssl-dev libssl-dev openssl
  libgtest-dev googletest
  fonts-ipafont-gothic
  xvfb xauth x11-utils imagemagick
  libxdamage-dev  # the start-up benchmark waits for the window's first paint through X damage
  librsvg2-bin    # rsvg-convert renders the icon drawing for the window
  tinyproxy       # the forwarding proxy that the web probe's proxy tests start on loopback
)
if [ "${1:-}" = "--windows" ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    wine64 dpkg-dev zip unzip locales
    fonts-wine  # Tahoma and the other faces a Windows system has, for the window tests
    osslsigncode  # Authenticode signatures of the programs and the installer
    wixl msitools  # wixl builds the MSI installer; msiinfo reads it back
    icoutils      # icotool packs the rendered icon into the .ico of Tarvelo.exe
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes the ANSI code page (932) and the encoding of file names from the locale: without the
# ja_JP.UTF-8 locale itself, Japanese file names cannot reach the Linux file system.
if [ "${1:-}" = "--windows" ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "Generating the ja_JP.UTF-8 locale" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
