#!/usr/bin/env bash
# Installs, with apt-get, what building, running and testing Tavorin needs on
# Debian 12, or with arguments just the packages named (the Windows scripts'
# own). Does nothing when everything is already there.
set -euo pipefail

if (($# > 0)); then
    PACKAGES=("$@")
else
    PACKAGES=(
    g++ cmake make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev libicu-dev qt6-translations-l10n
    libxml2-dev libuchardet-dev libpcre2-dev
    libsqlite3-dev
    fonts-ipafont
    xvfb xdotool xclip libx11-dev imagemagick
    clang-format
)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
    SUDO=(sudo)
fi
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
