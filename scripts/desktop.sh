#!/usr/bin/env bash
# The system as the input method of this user's desktop, for each input-method framework that is
# installed: IBus and fcitx5.
#
#   scripts/desktop.sh install   builds the optimised programs (build-release/), kep-ibus and the
#                                fcitx5 addon, and registers the engine "kep" with IBus and the
#                                input method "kep" with fcitx5
#   scripts/desktop.sh remove    unregisters both
#
# IBus 1.5 reads component descriptions only from its system folder (/usr/share/ibus/component)
# and from the folders IBUS_COMPONENT_PATH names in the environment of ibus-daemon; no folder in
# the home is read. The desktop starts the daemon itself, so the description goes into the system
# folder (with sudo): its <exec> runs this checkout's kep-ibus with KEP_ROOT set to the staged
# root. The daemon is restarted when one runs, so that it reads the change.
# KEP_IBUS_COMPONENT_DIR names another folder (one a private daemon reads through
# IBUS_COMPONENT_PATH, for trying the script).
#
# fcitx5 reads addon and input-method descriptions from the home too ($XDG_DATA_HOME/fcitx5):
# the addon's names this checkout's library by its whole path, and the library serves the root
# built beside it. A running fcitx5 is restarted so that it loads the addon.
# KEP_FCITX5_DATA_DIR names another folder than $XDG_DATA_HOME/fcitx5.
set -euo pipefail
cd "$(dirname "$0")/.."

component_dir=${KEP_IBUS_COMPONENT_DIR:-/usr/share/ibus/component}
component="$component_dir/kep.xml"
fcitx5_dir=${KEP_FCITX5_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/fcitx5}
fcitx5_addon="$fcitx5_dir/addon/kep.conf"
fcitx5_input_method="$fcitx5_dir/inputmethod/kep.conf"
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

has_ibus() { command -v ibus-daemon >/dev/null; }
has_fcitx5() { command -v fcitx5 >/dev/null; }

build_programs() {
  echo "desktop.sh: building $build/ (a first build takes many minutes)..."
  bash scripts/build-release.sh
  local targets=()
  if has_ibus; then targets+=(kep-ibus); fi
  if has_fcitx5; then targets+=(kep-fcitx5); fi
  cmake --build "$build" --target "${targets[@]}"
}

register_engine() {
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

# A running fcitx5 of this user is replaced by a new one, which loads the addons afresh.
restart_fcitx5() {
  if pgrep -u "$(id -u)" -x fcitx5 >/dev/null; then
    fcitx5 -r -d >/dev/null 2>&1 || echo "desktop.sh: restart fcitx5 (fcitx5 -r -d) or log in again" >&2
  fi
}

register_fcitx5() {
  local library="$PWD/$build/lib/fcitx5/libkep-fcitx5"
  mkdir -p "$fcitx5_dir/addon" "$fcitx5_dir/inputmethod"
  sed "s|^Library=.*|Library=$library|" "$build/share/fcitx5/addon/kep.conf" >"$fcitx5_addon.new"
  mv "$fcitx5_addon.new" "$fcitx5_addon"
  cp "$build/share/fcitx5/inputmethod/kep.conf" "$fcitx5_input_method.new"
  mv "$fcitx5_input_method.new" "$fcitx5_input_method"
  restart_fcitx5
  echo "desktop.sh: the input method \"kep\" is registered with fcitx5 in $fcitx5_dir."
  echo "Choose it in fcitx5's configuration (fcitx5-configtool: add \"KEP Pinyin\" to the input methods)"
}

unregister_fcitx5() {
  if [[ -e $fcitx5_addon || -e $fcitx5_input_method ]]; then
    rm -f "$fcitx5_addon" "$fcitx5_input_method"
    restart_fcitx5
    echo "desktop.sh: the input method \"kep\" is no longer registered with fcitx5 ($fcitx5_dir)."
  else
    echo "desktop.sh: the input method \"kep\" was not registered with fcitx5 ($fcitx5_addon does not exist)."
  fi
}

install_all() {
  if ! has_ibus && ! has_fcitx5; then
    echo "desktop.sh: neither IBus nor fcitx5 is installed (scripts/install-deps.sh installs both)" >&2
    exit 1
  fi
  build_programs
  if has_ibus; then register_engine; fi
  if has_fcitx5; then register_fcitx5; fi
}

remove_all() {
  unregister_engine
  unregister_fcitx5
}

[[ $# -eq 1 ]] || usage
case $1 in
  install) install_all ;;
  remove) remove_all ;;
  *) usage ;;
esac
