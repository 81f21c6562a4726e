#!/usr/bin/env bash
# The system as the input method of this user's IBus desktop.
#
#   scripts/desktop.sh install   builds the optimised programs (build-release/) and kep-ibus,
#                                and registers the engine "kep" with IBus
#   scripts/desktop.sh remove    unregisters it
#
# IBus 1.5 reads component descriptions only from its system folder (/usr/share/ibus/component)
# and from the folders IBUS_COMPONENT_PATH names in the environment of ibus-daemon; no folder in
# the home is read. The desktop starts the daemon itself, so the description goes into the system
# folder (with sudo): its <exec> runs this checkout's kep-ibus with KEP_ROOT set to the staged
# root. The daemon is restarted when one runs, so that it reads the change.
# KEP_IBUS_COMPONENT_DIR names another folder (one a private daemon reads through
# IBUS_COMPONENT_PATH, for trying the script).
set -euo pipefail
cd "$(dirname "$0")/.."

component_dir=${KEP_IBUS_COMPONENT_DIR:-/usr/share/ibus/component}
component="$component_dir/kep.xml"
build=build-release

usage() {
  echo "usage: scripts/desktop.sh install|remove" >&2
  exit 2
}

# Runs "$@" as root when the folder is not ours to write.
as_owner() {
  if [[ -w $component_dir ]]; then "$@"; else sudo "$@"; fi
}

restart_ibus() {
  if command -v ibus >/dev/null && pgrep -u "$(id -u)" -x ibus-daemon >/dev/null; then
    ibus restart >/dev/null 2>&1 || echo "desktop.sh: restart IBus (ibus restart) or log in again" >&2
  fi
}

register_engine() {
  echo "desktop.sh: building $build/ (a first build takes many minutes)..."
  bash scripts/build-release.sh
  cmake --build "$build" --target kep-ibus
  local root="$PWD/$build/root" program="$PWD/$build/bin/kep-ibus" staged
  staged="$build/share/ibus/component/kep.xml"
  local written
  written=$(mktemp)
  sed "s|<exec>.*</exec>|<exec>/usr/bin/env KEP_ROOT='$root' '$program' --ibus</exec>|" \
      "$staged" >"$written"
  as_owner mkdir -p "$component_dir"
  as_owner install -m 0644 "$written" "$component"
  rm -f "$written"
  restart_ibus
  echo "desktop.sh: the engine \"kep\" is registered in $component."
  echo "Choose it with: ibus engine kep   (or add \"Chinese (KEP Pinyin)\" in the desktop's input sources)"
}

unregister_engine() {
  if [[ -e $component ]]; then
    as_owner rm -f "$component"
    restart_ibus
    echo "desktop.sh: the engine \"kep\" is no longer registered ($component removed)."
  else
    echo "desktop.sh: the engine \"kep\" was not registered ($component does not exist)."
  fi
}

[[ $# -eq 1 ]] || usage
case $1 in
  install) register_engine ;;
  remove) unregister_engine ;;
  *) usage ;;
esac
