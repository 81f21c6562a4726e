#!/usr/bin/env bash
# The desktop set-up path as the README gives it, each case in a desktop session of its own
# (scripts/lib/desktop_session.sh: Xvfb, a session bus, a scratch home, everything ended by pid):
#   install     a desktop whose window manager (openbox) has XMODIFIERS=@im=ibus and holds an XIM
#               connection to the running ibus-daemon: scripts/desktop.sh install (into the
#               session's own component folder), install --restart, choose, 你好 typed into a GTK
#               text box, remove. The window manager maps a new window after every step, the
#               daemon is never ended but by its own restart, and after the removal nothing of
#               the system runs and neither framework's list names it.
#   install-fcitx5  the same with a running fcitx5: install (it reloads), choose, 你好, remove
#   try-ibus    the README's line that tries IBus without installing, then its `ibus engine kep`
#   try-fcitx5  the README's line that tries fcitx5 without installing, then its
#               `scripts/desktop.sh choose`
# The try lines are taken from the README and run as they are written, in a folder that holds
# the checkout's scripts and the tree under test as build-release/.
#   desktop_setup_check.sh CASE SOURCE_ROOT BUILD_DIR SHOTS
set -euo pipefail
case_name=$1
source_root=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
shots=$4
bin="$build/bin"
readme="$source_root/README.md"
source "$source_root/scripts/lib/desktop_session.sh"

# The README's command in backquotes that starts with PREFIX, as it is written there.
readme_command() {
  local found
  found=$(grep -oE "\`$1[^\`]*\`" "$readme" | head -n 1 | tr -d '`')
  [[ -n $found ]] || { fail "the README gives no command starting with $1"; exit 1; }
  printf '%s' "$found"
}

# A folder laid out as a checkout with the tree under test built in it, where the README's
# commands run as written.
make_checkout() {
  checkout="$work/checkout"
  mkdir -p "$checkout"
  ln -s "$source_root/scripts" "$checkout/scripts"
  ln -s "$build" "$checkout/build-release"
}

# until_true SECONDS WHAT COMMAND...: the command comes to succeed within SECONDS; else a
# failure, and the test ends.
until_true() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    if [[ $SECONDS -ge $deadline ]]; then
      fail "$what"
      desktop_report
      exit 1
    fi
    sleep 0.2
  done
}

ibus_lists() { ibus list-engine --name-only 2>/dev/null | grep -qxF -- "$1"; }
ibus_answers() { ibus list-engine --name-only >/dev/null 2>&1; }
# Whether IBus has a global engine: its panel sets its first one once it has started, and would
# replace an engine chosen before that.
ibus_has_engine() { ibus engine >/dev/null 2>&1; }
# The programs of the tree under test (its bin/ and root/) that run in this session, the text
# boxes aside.
system_processes() {
  local pid exe
  for pid in $(session_processes); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    [[ $exe == "$build/"* && $exe != "$bin/kep-textbox" ]] && echo "$pid $exe"
  done
  return 0
}

# Ends the session's text boxes: an application, not part of the system.
close_textboxes() {
  local box
  for box in $(session_processes); do
    if [[ $(readlink "/proc/$box/exe" 2>/dev/null) == "$bin/kep-textbox" ]]; then
      kill -TERM "$box" 2>/dev/null || true
    fi
  done
}

# wm_maps STEP: under the window manager a new window is mapped (it maps nothing while blocked).
wm_maps() {
  local name="kep-probe-$1" probe
  xmessage -name "$name" "$1" 2>>"$work/xmessage.log" &
  probe=$!
  pids+=("$probe")
  if ! timeout 60 xdotool search --sync --onlyvisible --classname "$name" >/dev/null 2>&1; then
    fail "after $1 the window manager maps no new window (openbox: $(tr '\0' ' ' <"/proc/$openbox/wchan" 2>/dev/null))"
  fi
  kill -TERM "$probe" 2>/dev/null || true
}

desktop() { (cd "$source_root" && bash scripts/desktop.sh "$@") 2>&1; }

preload_engines() { gsettings get org.freedesktop.ibus.general preload-engines; }

case_install() {
  desktop_scratch desktop-setup ibus
  # The user's settings live in dconf, which every program of the session shares.
  export GSETTINGS_BACKEND=dconf
  # A locale with an XIM server: openbox opens the input method only in one IBus serves.
  mkdir -p "$work/locale"
  if localedef -i en_US -f UTF-8 "$work/locale/en_US.UTF-8" >/dev/null 2>&1 ||
     [[ -d $work/locale/en_US.UTF-8 ]]; then
    export LOCPATH="$work/locale" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
  else
    fail "no en_US.UTF-8 locale could be made (scripts/install-deps.sh installs locales)"
  fi
  start_xvfb
  start_session_bus
  local components="$work/components"
  mkdir -p "$components"
  # The desktop's daemon reads the system's components and the folder the install writes into.
  export IBUS_COMPONENT_PATH="$components:/usr/share/ibus/component"
  ibus-daemon --xim --panel disable --emoji-extension disable -r 2>"$work/ibus.log" &
  pids+=("$!")
  until_true 120 "ibus-daemon did not answer" ibus_answers
  until_true 60 "ibus-daemon's XIM server did not start" \
    bash -c 'xprop -root XIM_SERVERS 2>/dev/null | grep -q "@server=ibus"'
  XMODIFIERS=@im=ibus openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openbox=$!
  pids+=("$openbox")
  until_true 60 "openbox did not manage the screen" \
    bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
  wm_maps start
  if grep -q "Failed to open an Input Method" "$work/openbox.log"; then
    fail "openbox holds no XIM connection, so the check proves nothing: $(cat "$work/openbox.log")"
  fi

  export KEP_DESKTOP_TREE=$build KEP_IBUS_COMPONENT_DIR=$components
  local out daemons
  # Only this session's daemon counts: other sessions on the machine start and end their own.
  daemons=$(session_processes ibus-daemon | sort)
  [[ -n $daemons ]] || fail "this session's ibus-daemon is not found among its processes"
  out=$(desktop install) || fail "install failed: $out"
  grep -q "^desktop.sh: IBus: .*the running IBus offers it from its next start" <<<"$out" ||
    fail "install did not say that IBus offers the engine from its next start: $out"
  grep -q "^desktop.sh: fcitx5: .*Next: scripts/desktop.sh choose" <<<"$out" ||
    fail "install did not say what comes next for fcitx5: $out"
  [[ -f $components/kep.xml ]] || fail "install wrote no component into $components"
  [[ $(session_processes ibus-daemon | sort) == "$daemons" ]] || fail "install ended or started ibus-daemon"
  wm_maps install

  out=$(desktop install --restart) || fail "install --restart failed: $out"
  grep -q "IBus restarted itself (ibus restart)" <<<"$out" || fail "install --restart said: $out"
  until_true 120 "the restarted IBus does not list the engine kep" ibus_lists kep
  wm_maps "install --restart"

  out=$(desktop choose) || fail "choose failed: $out"
  echo "$out"
  [[ $(preload_engines) == *"'kep'"* ]] || fail "choose left preload-engines $(preload_engines)"
  [[ $(ibus engine 2>/dev/null) == kep ]] || fail "choose did not switch IBus to kep: $out"
  grep -qx "Name=kep" "$XDG_CONFIG_HOME/fcitx5/profile" || fail "choose did not add kep to fcitx5's profile"
  wm_maps choose

  shot_prefix=setup-
  typing_nihao
  close_textboxes

  out=$(desktop remove) || fail "remove failed: $out"
  echo "$out"
  [[ $(preload_engines) != *"'kep'"* ]] || fail "remove left preload-engines $(preload_engines)"
  ! grep -qx "Name=kep" "$XDG_CONFIG_HOME/fcitx5/profile" || fail "remove left kep in fcitx5's profile"
  [[ ! -e $components/kep.xml ]] || fail "remove left the component"
  grep -q "stopped the IBus engine kep-ibus" <<<"$out" || fail "remove did not stop the engine: $out"
  grep -q "kep-type: stopped IMKKEP (pid " <<<"$out" || fail "remove did not stop the server: $out"
  local left
  left=$(system_processes)
  [[ -z $left ]] || fail "still running after remove: $left"
  wm_maps remove
}

# fcitx5 running with its own addons only: install registers the addon in the home and fcitx5
# reloads; choose, 你好 typed through it, remove.
# The focused input context uses kep, chosen for it here when it does not yet.
focused_on_kep() {
  [[ $(fcitx5-remote -n 2>/dev/null) == kep ]] && return 0
  fcitx5-remote -s kep 2>/dev/null
  [[ $(fcitx5-remote -n 2>/dev/null) == kep ]]
}

case_install_fcitx5() {
  desktop_scratch desktop-setup-fcitx5 fcitx
  start_xvfb
  start_session_bus
  # KEP_FCITX5_ASAN_OPTIONS: the sanitizer's options for an fcitx5 that loads a sanitized addon.
  ASAN_OPTIONS=${KEP_FCITX5_ASAN_OPTIONS:-${ASAN_OPTIONS:-}} \
    fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,kep 2>"$work/fcitx5.log" &
  pids+=("$!")
  until_true 120 "fcitx5 did not serve the bus" fcitx5_serves
  export KEP_DESKTOP_TREE=$build KEP_IBUS_COMPONENT_DIR="$work/components"
  local out
  out=$(desktop install) || fail "install failed: $out"
  grep -q "^desktop.sh: fcitx5: .*fcitx5 reloaded (fcitx5-remote -r)" <<<"$out" ||
    fail "install did not say that fcitx5 reloaded: $out"
  until_true 120 "after install fcitx5 does not offer the input method kep" \
    bash -c "gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
      --method org.fcitx.Fcitx.Controller1.AvailableInputMethods | grep -q \"('kep',\""
  out=$(desktop choose) || fail "choose failed: $out"
  fcitx5_call InputMethodGroupInfo Default | grep -q "('kep', '')" ||
    fail "choose did not add kep to fcitx5's group: $out"
  shot_prefix=setup-fcitx5-
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  # The text box's input context is new: the group's input method is chosen for it here, once
  # fcitx5 knows the context has the focus (GTK's module makes it after the window's focus).
  until_true 120 "fcitx5 did not switch the box's input context to kep" focused_on_kep
  wait_composing 1
  nihao_space 1
  close_textboxes
  out=$(desktop remove) || fail "remove failed: $out"
  ! fcitx5_call InputMethodGroupInfo Default | grep -q "('kep', " || fail "remove left kep in fcitx5's group"
  [[ ! -e $XDG_DATA_HOME/fcitx5/addon/kep.conf ]] || fail "remove left the addon's description"
  local left
  left=$(system_processes)
  [[ -z $left ]] || fail "still running after remove: $left"
}

case_try_ibus() {
  desktop_scratch readme-try-ibus ibus
  start_xvfb
  start_session_bus
  make_checkout
  local line
  line=$(readme_command "IBUS_COMPONENT_PATH=")
  (cd "$checkout" && bash -c "$line") >"$work/try.log" 2>&1 ||
    fail "the README's line failed: $line: $(cat "$work/try.log")"
  until_true 120 "after the README's line IBus does not list the engine kep ($(cat "$work/try.log"))" \
    ibus_lists kep
  grep -qF "then \`ibus engine kep\`" "$readme" || fail "the README no longer says: then \`ibus engine kep\`"
  until_true 120 "IBus's panel never chose its first engine" ibus_has_engine
  ibus engine kep || fail "ibus engine kep was refused"
  [[ $(ibus engine) == kep ]] || fail "the engine is $(ibus engine), not kep"
}

case_try_fcitx5() {
  desktop_scratch readme-try-fcitx5 fcitx
  start_xvfb
  start_session_bus
  make_checkout
  local line out
  line=$(readme_command "FCITX_ADDON_DIRS=")
  (cd "$checkout" && bash -c "$line") >"$work/try.log" 2>&1 ||
    fail "the README's line failed: $line: $(cat "$work/try.log")"
  until_true 120 "after the README's line fcitx5 does not serve the bus" fcitx5_serves
  until_true 120 "fcitx5 does not offer the input method kep" \
    bash -c "gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
      --method org.fcitx.Fcitx.Controller1.AvailableInputMethods | grep -q \"('kep',\""
  grep -qF "then \`scripts/desktop.sh choose\`" "$readme" ||
    fail "the README no longer says: then \`scripts/desktop.sh choose\`"
  out=$(cd "$checkout" && bash scripts/desktop.sh choose 2>&1) || fail "choose failed: $out"
  local group
  group=$(fcitx5_call CurrentInputMethodGroup)
  group=${group#(\'}
  group=${group%%\'*}
  fcitx5_call InputMethodGroupInfo "$group" | grep -q "('kep', '')" ||
    fail "choose did not add kep to the group $group: $out"
}

case $case_name in
  install) case_install ;;
  install-fcitx5) case_install_fcitx5 ;;
  try-ibus) case_try_ibus ;;
  try-fcitx5) case_try_fcitx5 ;;
  *) echo "usage: desktop_setup_check.sh install|install-fcitx5|try-ibus|try-fcitx5 SOURCE_ROOT BUILD_DIR SHOTS" >&2; exit 2 ;;
esac
if [[ $failures -gt 0 ]]; then
  desktop_report
  exit 1
fi
echo "the desktop set-up path ($case_name) does what the README says"
