# Shared by the desktop tests: a private desktop session (Xvfb, a session bus, an ibus-daemon
# that knows only the engines of one component folder) in a scratch home, and the GTK text
# boxes of kep-textbox driven through xdotool. Everything started here inherits the scratch
# KEP_RUNTIME_DIR, which is how e2e_scratch.sh's clean-up finds and ends it by pid, the server
# and companions the engine started included.
#   desktop_session_start NAME COMPONENTS ENGINE
#       the scratch set-up of e2e_scratch.sh, then the session with ibus-daemon reading only the
#       component folder COMPONENTS (or a folder holding only the component file COMPONENTS),
#       waiting until it lists ENGINE and choosing it. Where Xvfb
#       cannot start, prints "skipped: ..." and exits with $desktop_skip (CTest's skip code).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_scratch.sh"

desktop_skip=77

desktop_session_start() {
  local name=$1 components=$2 engine=$3
  e2e_scratch "$name"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$work/xdg"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No settings daemon, accessibility bus or user's input settings reach the session.
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_IM_MODULE=ibus
  unset WAYLAND_DISPLAY IBUS_ADDRESS
  if [[ -f $components ]]; then
    mkdir "$work/components"
    ln -s "$components" "$work/components/"
    components="$work/components"
  fi
  start_xvfb
  start_session_bus
  start_ibus "$components" "$engine"
}

# Xvfb chooses a free display itself (-displayfd), so parallel tests never race for one.
start_xvfb() {
  if ! command -v Xvfb >/dev/null || ! command -v xdpyinfo >/dev/null; then
    echo "skipped: Xvfb or xdpyinfo is not installed"
    exit "$desktop_skip"
  fi
  # Made here, not by the background job's redirection, which may come after the first read.
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>>"$work/display" 2>"$work/xvfb.log" &
  pids+=("$!")
  local xvfb=$! number
  for _ in $(seq 600); do
    # Only a whole line is the number: a part of it could name another session's display.
    if read -r number <"$work/display" && [[ $number =~ ^[0-9]+$ ]] &&
      DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$number"
      return 0
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "skipped: Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
  exit "$desktop_skip"
}

start_session_bus() {
  local started
  started=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
    { fail "the session bus did not start"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS=${started%%$'\n'*}
  pids+=("${started##*$'\n'}")
}

# ibus-daemon with no panel (nothing a test does not look at) and only the engines of the given
# component folder; its XIM server serves X clients that do not load GTK's IBus module.
start_ibus() {
  export IBUS_COMPONENT_PATH=$1
  ibus-daemon --panel disable --emoji-extension disable --config disable --xim -r \
    --cache none 2>"$work/ibus.log" &
  pids+=("$!")
  # Each listing takes a while on a busy machine: the bound is in seconds, not in attempts.
  local deadline=$((SECONDS + 120))
  until ibus list-engine --name-only 2>/dev/null | grep -qxF -- "$2"; do
    if [[ $SECONDS -ge $deadline ]]; then
      fail "ibus-daemon did not list the engine $2 within two minutes:" \
        "$(tail -n 3 "$work/ibus.log")"
      exit 1
    fi
    sleep 0.2
  done
  ibus engine "$2" || { fail "ibus engine $2 was refused"; exit 1; }
}

# start_textboxes PROGRAM N [NAME]: the text box program's N windows titled "NAME 1".. (NAME
# defaults to kep-textbox), waiting until every window is mapped. $boxes is its state file and
# $box_name its NAME; a test with two programs sets both around the calls that mean the other.
start_textboxes() {
  if [[ ! -x $1 ]]; then
    echo "skipped: $1 was not built (it needs GTK3)"
    exit "$desktop_skip"
  fi
  box_name=${3:-kep-textbox}
  boxes="$work/$box_name.state"
  "$1" --windows "$2" --name "$box_name" --state "$boxes" 2>>"$work/textbox.log" &
  pids+=("$!")
  local i
  for i in $(seq "$2"); do
    [[ -n $(window_id "$i") ]] || { fail "window $i of $box_name never showed"; exit 1; }
  done
}

# window_id N: the X window of text box N, waiting (a minute at most) until it is mapped.
window_id() {
  timeout 60 xdotool search --sync --onlyvisible --name "^$box_name $1\$" 2>/dev/null | head -n 1
}

# box_is N KEY VALUE: the text box N's KEY (text, preedit, underline, selected, focus, im)
# is VALUE now.
box_is() { grep -qxF -- "box$1.$2=$3" "$boxes" 2>/dev/null; }
box_value() { sed -n "s/^box$1\\.$2=//p" "$boxes" 2>/dev/null; }

# wait_box WHAT N KEY VALUE: the box comes to show VALUE within a minute, however busy the
# machine is; otherwise a failure naming what it shows, and the test ends.
wait_box() {
  local what=$1
  shift
  for _ in $(seq 600); do
    box_is "$@" && return 0
    sleep 0.1
  done
  # Every later step would wait its minute in vain: the test ends here.
  fail "$what: box $1's $2 is '$(box_value "$1" "$2")', not '$3'"
  desktop_report
  exit 1
}

# desktop_report: what the boxes show and what the session's programs said, for a failure.
desktop_report() {
  echo "--- the boxes:"$'\n'"$(cat "$boxes" 2>/dev/null)" >&2
  local log
  for log in ibus textbox; do
    echo "--- $log log:" >&2
    cat "$work/$log.log" >&2 2>/dev/null || true
  done
}

# focus_box N: gives the window of box N the keyboard focus (there is no window manager) and
# waits until the box has it.
focus_box() {
  xdotool windowfocus --sync "$(window_id "$1")" 2>/dev/null || true
  wait_box "focus" "$1" focus 1
}

# keys KEY...: key presses and releases (xdotool key names) to the focused window, in order.
keys() { xdotool key --delay 30 "$@"; }
# type_text TEXT: the letters of TEXT as key presses.
type_text() { xdotool type --delay 30 -- "$1"; }

# screenshot FILE: the whole screen as a PNG, for a person to look at (no test reads it).
screenshot() {
  if ! command -v import >/dev/null; then
    echo "no screenshot $1: ImageMagick's import is not installed"
    return 0
  fi
  import -window root "$1" 2>"$work/import.log" ||
    fail "no screenshot $1: $(cat "$work/import.log")"
}
