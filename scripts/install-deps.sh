#!/usr/bin/env bash
# Installs every Debian package the build, the data generators and the tests need.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
answer_help "usage: scripts/install-deps.sh
Installs the Debian packages the build, the data generators and the tests need (with sudo
unless run as root); prints nothing when all are installed." "$@"
[[ $# -eq 0 ]] || { echo "scripts/install-deps.sh: takes no arguments (--help)" >&2; exit 2; }

packages=(
  build-essential cmake ninja-build pkg-config clang lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libcmph-dev libdb5.3-dev libsqlite3-dev
  libbz2-dev unicode-data rime-data-pinyin-simp pinyin-database friso-dict opencc libopencc1.1 python3-jieba sunpinyin-data
  libcairo2-dev libpixman-1-dev libpango1.0-dev libzip-dev libiniparser-dev libjpeg-dev libpng-dev
  fonts-wqy-microhei fonts-dejavu-core liblua5.1-0-dev
  libcurl4-openssl-dev libmicrohttpd-dev libssl-dev
  ibus libibus-1.0-dev xvfb xdotool dbus dbus-x11 libgtk-3-dev ibus-gtk3 x11-utils imagemagick openbox xterm
  mousepad
  fcitx5 libfcitx5core-dev fcitx5-modules-dev fcitx5-frontend-gtk3
  python3-gi gir1.2-gtk-3.0 python3-pyqt5 fcitx5-frontend-qt5 ibus-rime rime-data-luna-pinyin
  locales dconf-service libglib2.0-bin libglib2.0-dev
  libx11-dev libxrandr-dev libxext-dev
)

# One query for every package (each dpkg-query costs a fraction of a second); an unknown
# package is simply not listed.
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  sudo=sudo
else
  sudo=
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
