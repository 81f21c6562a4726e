#!/usr/bin/env bash
# The system as the input method of this user's desktop, for each input-method framework that is
# installed: IBus and fcitx5. No step ends a program the desktop runs: a framework reloads
# through its own command, and IBus is restarted only when asked (--restart), since a restart
# ends its XIM server under every X program connected to it.
#
# IBus 1.5 reads component descriptions only from its system folder (/usr/share/ibus/component)
# and from the folders IBUS_COMPONENT_PATH names in the environment of ibus-daemon; no folder in
# the home is read. The desktop starts the daemon itself, so the description goes into the system
# folder (with sudo): its <exec> runs this checkout's kep-ibus with KEP_ROOT set to the staged
# root. KEP_IBUS_COMPONENT_DIR names another folder (one a private daemon reads through
# IBUS_COMPONENT_PATH). The engines a user chooses are IBus's GSettings key
# org.freedesktop.ibus.general preload-engines.
#
# fcitx5 reads addon and input-method descriptions from the home too ($XDG_DATA_HOME/fcitx5):
# the addon's names this checkout's library by its whole path, and the library serves the root
# built beside it. KEP_FCITX5_DATA_DIR names another folder than $XDG_DATA_HOME/fcitx5. The input
# methods a user chooses are the groups of fcitx5's profile ($XDG_CONFIG_HOME/fcitx5/profile),
# changed through fcitx5's bus while it runs (it writes the file itself when it ends).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
source scripts/lib/build_status.sh
source scripts/lib/fcitx5_bus.sh

usage_text="usage: scripts/desktop.sh install [--restart] | choose | unchoose | remove
  install    builds the optimised programs (build-release/), the IBus engine kep-ibus and the
             fcitx5 addon, and registers the engine \"kep\" with IBus (its component in
             /usr/share/ibus/component, with sudo) and the input method \"kep\" with fcitx5 (in
             ~/.local/share/fcitx5); fcitx5 reloads at once (fcitx5-remote -r), IBus offers it
             from its next start, or at once with --restart (ibus restart)
  choose     adds \"kep\" to the input methods of this user (IBus's preloaded engines, fcitx5's
             input-method group) and switches to it where the framework runs
  unchoose   takes it out again, keeping every other entry
  remove     unchooses and unregisters it, and stops the running system (its engine, the
             server and the programs the server started)"
answer_help "$usage_text" "$@"

component_dir=${KEP_IBUS_COMPONENT_DIR:-/usr/share/ibus/component}
component="$component_dir/kep.xml"
fcitx5_dir=${KEP_FCITX5_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/fcitx5}
fcitx5_addon="$fcitx5_dir/addon/kep.conf"
fcitx5_input_method="$fcitx5_dir/inputmethod/kep.conf"
fcitx5_profile="${XDG_CONFIG_HOME:-$HOME/.config}/fcitx5/profile"
# KEP_DESKTOP_TREE registers a tree that is built already (the tests' build/) instead of
# building build-release/.
build=${KEP_DESKTOP_TREE:-build-release}
ibus_schema=org.freedesktop.ibus.general
choice=scripts/lib/im_choice.py

usage() {
  echo "$usage_text" >&2
  exit 2
}

say() { echo "desktop.sh: $*"; }

# Runs "$@" as root when the component folder (or, before it is made, the folder it goes in) is
# not ours to write.
as_owner() {
  local folder=$component_dir
  while [[ ! -e $folder ]]; do folder=$(dirname "$folder"); done
  if [[ -w $folder ]]; then "$@"; else sudo "$@"; fi
}

has_ibus() { command -v ibus-daemon >/dev/null; }
has_fcitx5() { command -v fcitx5 >/dev/null; }

# An IBus daemon answers on this session.
ibus_runs() { timeout 20 ibus list-engine --name-only >/dev/null 2>&1; }
ibus_knows_kep() { timeout 20 ibus list-engine --name-only 2>/dev/null | grep -qxF kep; }

build_programs() {
  [[ -z ${KEP_DESKTOP_TREE:-} ]] || return 0
  first_build_notice "$build" desktop.sh
  bash scripts/build-release.sh
  local targets=()
  if has_ibus; then targets+=(kep-ibus); fi
  if has_fcitx5; then targets+=(kep-fcitx5); fi
  cmake --build "$build" --target "${targets[@]}"
}

register_engine() {
  local root="$tree/root" program="$tree/bin/kep-ibus" written
  written=$(mktemp)
  sed "s|<exec>.*</exec>|<exec>/usr/bin/env KEP_ROOT='$root' '$program' --ibus</exec>|" \
      "$build/share/ibus/component/kep.xml" >"$written"
  as_owner mkdir -p "$component_dir"
  as_owner install -m 0644 "$written" "$component"
  rm -f "$written"
  if ! ibus_runs; then
    say "IBus: the engine \"kep\" is registered in $component; IBus offers it when it starts. Next: scripts/desktop.sh choose"
  elif [[ $restart == yes ]]; then
    ibus restart >/dev/null 2>&1 || { say "IBus: 'ibus restart' failed; log out and in to load the engine" >&2; return 1; }
    say "IBus: the engine \"kep\" is registered in $component and IBus restarted itself (ibus restart). Next: scripts/desktop.sh choose"
  else
    # The registry cache the next daemon reads; the running one keeps its engines.
    ibus write-cache >/dev/null 2>&1 || true
    say "IBus: the engine \"kep\" is registered in $component; the running IBus offers it from its next start (log out and in, or scripts/desktop.sh install --restart). Next: scripts/desktop.sh choose"
  fi
}

register_fcitx5() {
  local library="$tree/lib/fcitx5/libkep-fcitx5"
  mkdir -p "$fcitx5_dir/addon" "$fcitx5_dir/inputmethod"
  sed "s|^Library=.*|Library=$library|" "$build/share/fcitx5/addon/kep.conf" >"$fcitx5_addon.new"
  mv "$fcitx5_addon.new" "$fcitx5_addon"
  cp "$build/share/fcitx5/inputmethod/kep.conf" "$fcitx5_input_method.new"
  mv "$fcitx5_input_method.new" "$fcitx5_input_method"
  if fcitx5_serves; then
    # Reloaded by fcitx5 itself: its configuration, and the addons and input methods it finds.
    fcitx5-remote -r >/dev/null 2>&1 || true
    fcitx5_call Refresh >/dev/null 2>&1 || true
    say "fcitx5: the input method \"kep\" is registered in $fcitx5_dir and fcitx5 reloaded (fcitx5-remote -r). Next: scripts/desktop.sh choose"
  else
    say "fcitx5: the input method \"kep\" is registered in $fcitx5_dir; fcitx5 loads it when it starts. Next: scripts/desktop.sh choose"
  fi
}

# The engine "kep" into IBus's preloaded engines (or out of them), and switched to (or away from)
# where the daemon runs.
choose_ibus() {
  local action=$1 listing status=0 new
  listing=$(gsettings get "$ibus_schema" preload-engines) ||
    { say "IBus: cannot read $ibus_schema preload-engines" >&2; return 1; }
  new=$(python3 "$choice" gvariant "$action" kep "$listing") || status=$?
  if [[ $status -eq 0 ]]; then
    gsettings set "$ibus_schema" preload-engines "$new"
  elif [[ $status -ne 3 ]]; then
    return 1
  fi
  local now=""
  if [[ $action == add ]]; then
    if ibus_knows_kep && ibus engine kep 2>/dev/null; then
      now="; it is the current engine now"
    elif ibus_runs; then
      now="; the running IBus has it from its next start (log out and in, or scripts/desktop.sh install --restart)"
    fi
    say "IBus: \"kep\" is among the preloaded engines ($ibus_schema preload-engines: $(gsettings get "$ibus_schema" preload-engines))$now; the IBus switcher (Super+Space) changes engines"
  else
    if ibus_runs && [[ $(ibus engine 2>/dev/null) == kep ]]; then
      local first
      first=$(python3 -c 'import ast,sys; t=sys.argv[1].replace("@as ",""); l=ast.literal_eval(t); print(l[0] if l else "xkb:us::eng")' \
        "$(gsettings get "$ibus_schema" preload-engines)")
      ibus engine "$first" 2>/dev/null && now="; the current engine is $first now"
    fi
    say "IBus: \"kep\" is not among the preloaded engines ($ibus_schema preload-engines: $(gsettings get "$ibus_schema" preload-engines))$now"
  fi
}

# The input method "kep" into the current group of fcitx5 (or out of every group): through its
# bus while it runs, else in its profile.
choose_fcitx5() {
  local action=$1 status=0
  if fcitx5_serves; then
    local group answer new
    group=$(fcitx5_call CurrentInputMethodGroup | python3 -c 'import ast,sys; print(ast.literal_eval(sys.stdin.read().strip())[0])')
    answer=$(fcitx5_call InputMethodGroupInfo "$group")
    new=$(python3 "$choice" fcitx5-items "$action" kep "$answer") || status=$?
    if [[ $status -eq 0 ]]; then
      fcitx5_call SetInputMethodGroupInfo "$group" "$(sed -n 1p <<<"$new")" "$(sed -n 2p <<<"$new")" >/dev/null
    elif [[ $status -ne 3 ]]; then
      return 1
    fi
    if [[ $action == add ]]; then
      # fcitx5 drops an input method it does not know from the group it is given.
      if ! fcitx5_call InputMethodGroupInfo "$group" | grep -qF "('kep', "; then
        say "fcitx5: it does not know the input method \"kep\"; register it first: scripts/desktop.sh install" >&2
        return 1
      fi
      fcitx5-remote -s kep 2>/dev/null || true
      say "fcitx5: \"kep\" is in the input-method group \"$group\" and chosen for the focused window; Ctrl+Space switches"
    else
      say "fcitx5: \"kep\" is not in the input-method group \"$group\""
    fi
  else
    python3 "$choice" fcitx5-profile "$action" kep "$fcitx5_profile" || status=$?
    [[ $status -eq 0 || $status -eq 3 ]] || return 1
    if [[ $action == add ]]; then
      say "fcitx5: \"kep\" is in the first input-method group of $fcitx5_profile; fcitx5 offers it when it starts (Ctrl+Space switches)"
    else
      say "fcitx5: \"kep\" is in no input-method group of $fcitx5_profile"
    fi
  fi
}

choose_all() {
  local action=$1 done=no
  if has_ibus && command -v gsettings >/dev/null; then choose_ibus "$action"; done=yes; fi
  if has_fcitx5; then choose_fcitx5 "$action"; done=yes; fi
  if [[ $done == no ]]; then
    echo "desktop.sh: neither IBus nor fcitx5 is installed (scripts/install-deps.sh installs both)" >&2
    exit 1
  fi
}

unregister_engine() {
  if [[ -e $component ]]; then
    as_owner rm -f "$component"
    say "IBus: the engine \"kep\" is no longer registered ($component removed); IBus forgets it at its next start"
  else
    say "IBus: the engine \"kep\" was not registered ($component does not exist)"
  fi
}

unregister_fcitx5() {
  if [[ -e $fcitx5_addon || -e $fcitx5_input_method ]]; then
    rm -f "$fcitx5_addon" "$fcitx5_input_method"
    if fcitx5_serves; then fcitx5-remote -r >/dev/null 2>&1 || true; fi
    say "fcitx5: the input method \"kep\" is no longer registered ($fcitx5_dir)"
  else
    say "fcitx5: the input method \"kep\" was not registered ($fcitx5_addon does not exist)"
  fi
}

# The runtime folder the programs use, for this shell (no argument) or for the process PID: the
# system's programs reach each other only through the same one.
runtime_folder() {
  local kep="" xdg=""
  if [[ -n ${1:-} ]]; then
    local entry
    while IFS= read -r -d '' entry; do
      case $entry in
        KEP_RUNTIME_DIR=*) kep=${entry#*=} ;;
        XDG_RUNTIME_DIR=*) xdg=${entry#*=} ;;
      esac
    done <"/proc/$1/environ" || return 1
  else
    kep=${KEP_RUNTIME_DIR:-}
    xdg=${XDG_RUNTIME_DIR:-}
  fi
  if [[ -n $kep ]]; then echo "$kep"; elif [[ -n $xdg ]]; then echo "$xdg/kep"; else echo "/tmp/kep-$(id -u)"; fi
}

# The IBus engine programs of this checkout that serve this runtime folder (the daemon starts one
# again only for a user who chooses the engine), then the server and the programs it started.
stop_system() {
  local program="$tree/bin/kep-ibus" engines=() proc pid ours
  ours=$(runtime_folder)
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [[ $(readlink "$proc/exe" 2>/dev/null) == "$program" ]] || continue
    [[ $(runtime_folder "$pid" 2>/dev/null) == "$ours" ]] && engines+=("$pid")
  done
  if [[ ${#engines[@]} -gt 0 ]]; then
    kill -TERM "${engines[@]}" 2>/dev/null || true
    local waited
    for ((waited = 0; waited < 200; waited++)); do
      kill -0 "${engines[@]}" 2>/dev/null || break
      sleep 0.1
    done
    say "stopped the IBus engine kep-ibus (pid ${engines[*]})"
  fi
  if [[ -x $build/bin/kep-type ]]; then "$build/bin/kep-type" --stop; fi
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
  if has_ibus && command -v gsettings >/dev/null; then choose_ibus remove || true; fi
  if has_fcitx5; then choose_fcitx5 remove || true; fi
  unregister_engine
  unregister_fcitx5
  stop_system
}

tree=$(realpath -m "$build")
restart=no
case ${1:-} in
  install)
    [[ $# -eq 1 || ($# -eq 2 && $2 == --restart) ]] || usage
    [[ ${2:-} == --restart ]] && restart=yes
    install_all
    ;;
  choose) [[ $# -eq 1 ]] || usage; choose_all add ;;
  unchoose) [[ $# -eq 1 ]] || usage; choose_all remove ;;
  remove) [[ $# -eq 1 ]] || usage; remove_all ;;
  *) usage ;;
esac
