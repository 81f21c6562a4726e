# Shared by the desktop tests: a private desktop session (Xvfb, a session bus and an
# input-method framework that knows only the system's engine or addon of the build) in a scratch
# home, and the GTK text boxes of kep-textbox driven through xdotool. Everything started here
# inherits the scratch KEP_RUNTIME_DIR, which is how e2e_scratch.sh's clean-up finds and ends it
# by pid, the server and companions the engine started included.
#   desktop_session_start NAME COMPONENTS ENGINE
#       the session with ibus-daemon reading only the component folder COMPONENTS (or a folder
#       holding only the component file COMPONENTS), waiting until it lists ENGINE and choosing
#       it; GTK applications reach it through GTK's IBus module.
#   fcitx5_session_start NAME TREE INPUT_METHOD [ADDON...]
#       the session with a private fcitx5 that loads only its bus addons and the ADDONs, finds
#       the addons staged in the build tree TREE (TREE/share/fcitx5, TREE/lib/fcitx5) besides
#       its own, and has INPUT_METHOD active beside the US keyboard; GTK applications reach it
#       through GTK's fcitx5 module.
# Both first do the scratch set-up of e2e_scratch.sh; where Xvfb cannot start, they skip the test
# (skip_test: a failure under KEP_REQUIRE_DESKTOP=1). With KEP_TEST_WINDOW_MANAGER=openbox the
# session runs under openbox (start_window_manager).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_scratch.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fcitx5_bus.sh"


desktop_session_start() {
  local name=$1 components=$2 engine=$3
  desktop_scratch "$name" ibus
  if [[ -f $components ]]; then
    mkdir "$work/components"
    ln -s "$components" "$work/components/"
    components="$work/components"
  fi
  start_xvfb
  session_window_manager
  start_session_bus
  start_ibus "$components" "$engine"
}

fcitx5_session_start() {
  local name=$1 tree=$2 input_method=$3
  shift 3
  desktop_scratch "$name" fcitx
  start_xvfb
  session_window_manager
  start_session_bus
  start_fcitx5 "$tree" "$input_method" "$@"
}

# desktop_scratch NAME IM_MODULE: the scratch home and the environment every session shares,
# GTK applications loading the input-method module IM_MODULE.
desktop_scratch() {
  e2e_scratch "$1"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$work/xdg"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No settings daemon, accessibility bus or user's input settings reach the session.
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_IM_MODULE=$2
  unset WAYLAND_DISPLAY IBUS_ADDRESS
}

# Xvfb chooses a free display itself (-displayfd), so parallel tests never race for one; a test
# that must start a display again under the same name sets $xvfb_display (see
# private_display_number). Its screen is $xvfb_screen (WIDTHxHEIGHTxDEPTH), 1280x800x24 unless
# the test chose another. -noreset: the probe below is the server's first client, and a server
# resetting as it leaves drops a program connecting meanwhile ("Connection reset by peer").
start_xvfb() {
  if ! command -v Xvfb >/dev/null || ! command -v xdpyinfo >/dev/null; then
    skip_test "Xvfb or xdpyinfo is not installed"
  fi
  # Made here, not by the background job's redirection, which may come after the first read.
  : >"$work/display"
  Xvfb ${xvfb_display:+":$xvfb_display"} -displayfd 3 -screen 0 "${xvfb_screen:-1280x800x24}" \
    -nolisten tcp -noreset 3>>"$work/display" 2>"$work/xvfb.log" &
  pids+=("$!")
  xvfb_pid=$!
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
  skip_test "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
}

# private_display_number: a display number no session uses now, far above the low numbers that
# -displayfd hands out, so a test that ends its display and starts it again under the same name
# finds that name still free.
private_display_number() {
  local number
  for number in $(shuf -i 1000-9999 -n 50); do
    [[ -e /tmp/.X11-unix/X$number ]] && continue
    grep -q "/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null && continue
    echo "$number"
    return 0
  done
  return 1
}

# start_window_manager: openbox on the session's display, as every real desktop has a window
# manager; waits until it manages the screen (it names itself on the root window). Missing, it
# fails the test: scripts/install-deps.sh installs it.
start_window_manager() {
  if ! command -v openbox >/dev/null; then
    fail "openbox is not installed (scripts/install-deps.sh installs it)"
    exit 1
  fi
  openbox --sm-disable 2>"$work/openbox.log" &
  pids+=("$!")
  wm_pid=$!
  local deadline=$((SECONDS + 120)) check
  while [[ $SECONDS -lt $deadline ]] && kill -0 "$wm_pid" 2>/dev/null; do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' || true)
    if [[ -n $check ]] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; then
      return 0
    fi
    sleep 0.1
  done
  fail "openbox did not manage the screen: $(tail -n 3 "$work/openbox.log")"
  exit 1
}

session_window_manager() {
  case ${KEP_TEST_WINDOW_MANAGER:-} in
    "") ;;
    openbox) start_window_manager ;;
    *) fail "unknown window manager $KEP_TEST_WINDOW_MANAGER"; exit 1 ;;
  esac
}

# active_window: the window the window manager says has the focus (_NET_ACTIVE_WINDOW).
active_window() {
  xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n 1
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
  # ibus engine exits with 1 after choosing an engine whose layout is "default" (ibus-rime's):
  # the engine then in use is what tells.
  ibus engine "$2" || [[ $(ibus engine 2>/dev/null) == "$2" ]] ||
    { fail "ibus engine $2 was refused"; exit 1; }
}

# start_fcitx5 TREE INPUT_METHOD [ADDON...]: fcitx5 with only the bus addons GTK's module talks
# to, the keyboard layouts it falls back to and the ADDONs (no user interface, no other input
# method), its addon folders the build tree's and its own, and a profile of the US keyboard and
# INPUT_METHOD, the latter active in every window; waits until it serves the bus. $fcitx5_environment may
# add variables for it alone.
start_fcitx5() {
  local tree=$1 input_method=$2
  shift 2
  if ! command -v fcitx5 >/dev/null; then
    skip_test "fcitx5 is not installed"
  fi
  local addons system_addons
  addons=$(IFS=,; echo "dbus,dbusfrontend,keyboard${*:+,$*}")
  system_addons=$(pkg-config --variable=libdir Fcitx5Core 2>/dev/null || echo /usr/lib/x86_64-linux-gnu)/fcitx5
  mkdir -p "$XDG_CONFIG_HOME/fcitx5"
  cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<PROFILE
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=$input_method

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=$input_method
Layout=

[GroupOrder]
0=Default
PROFILE
  cat >"$XDG_CONFIG_HOME/fcitx5/config" <<CONFIG
[Behavior]
ActiveByDefault=True
ShareInputState=No
CONFIG
  env FCITX_ADDON_DIRS="$tree/lib/fcitx5:$system_addons" \
    XDG_DATA_DIRS="$tree/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    ${fcitx5_environment:-} fcitx5 --disable=all --enable="$addons" 2>"$work/fcitx5.log" &
  pids+=("$!")
  local fcitx5=$! deadline=$((SECONDS + 120))
  until fcitx5_serves; do
    if [[ $SECONDS -ge $deadline ]] || ! kill -0 "$fcitx5" 2>/dev/null; then
      fail "fcitx5 did not serve the bus within two minutes:" "$(tail -n 5 "$work/fcitx5.log")"
      exit 1
    fi
    sleep 0.2
  done
}

# The process of each text box program start_textboxes started, by its NAME.
declare -gA box_pids=()

# start_textboxes PROGRAM N [NAME]: the text box program's N windows titled "NAME 1".. (NAME
# defaults to kep-textbox), waiting until every window is mapped. $boxes is its state file and
# $box_name its NAME; a test with two programs sets both around the calls that mean the other.
start_textboxes() {
  if [[ ! -x $1 ]]; then
    skip_test "$1 was not built (it needs GTK3)"
  fi
  box_name=${3:-kep-textbox}
  boxes="$work/$box_name.state"
  "$1" --windows "$2" --name "$box_name" --state "$boxes" 2>>"$work/textbox.log" &
  pids+=("$!")
  box_pids[$box_name]=$!
  local i
  for i in $(seq "$2"); do
    [[ -n $(window_id "$i") ]] || { fail "window $i of $box_name never showed"; exit 1; }
  done
}

# window_id N: the X window of text box N, waiting until it is mapped while the box program
# lives (a loaded machine may take long to start GTK), five minutes at most.
window_id() {
  # Asked again until it shows: one search fails at once when a window it looks at goes away
  # meanwhile (another box closing), which --sync does not outlast.
  local deadline=$((SECONDS + 300)) id pid=${box_pids[$box_name]:-}
  while :; do
    id=$(xdotool search --onlyvisible --name "^$box_name $1\$" 2>/dev/null | head -n 1)
    [[ -n $id || $SECONDS -ge $deadline ]] && break
    [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  echo "$id"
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

# finish [MESSAGE]: the logs and a failing status after failures, else MESSAGE; ends the test.
finish() {
  if [[ $failures -ne 0 ]]; then
    local log
    for log in "$work"/*.log; do
      echo "--- $log" >&2
      cat "$log" >&2 || true
    done
    exit 1
  fi
  echo "$1"
  exit 0
}

# desktop_report: what the boxes show and what the session's programs said, for a failure.
desktop_report() {
  if [[ -n ${boxes:-} ]]; then echo "--- the boxes:"$'\n'"$(cat "$boxes" 2>/dev/null)" >&2; fi
  local log
  for log in ibus fcitx5 textbox; do
    [[ -f $work/$log.log ]] || continue
    echo "--- $log log:" >&2
    cat "$work/$log.log" >&2
  done
}

# focus_box N: gives the window of box N the keyboard focus (through the window manager when
# one runs) and waits until the box has it.
focus_box() {
  if [[ -n ${wm_pid:-} ]]; then
    xdotool windowactivate --sync "$(window_id "$1")" 2>/dev/null || true
  else
    xdotool windowfocus --sync "$(window_id "$1")" 2>/dev/null || true
  fi
  wait_box "focus" "$1" focus 1
}

# keys KEY...: key presses and releases (xdotool key names) to the focused window, in order.
# candidate_window_at_box N SHOT: the candidate window shown on the display comes to stand at
# the caret of box N: its top within a line below the box's top, inside the box's width (the
# box's one line holds the caret). SHOT is where the screen's picture then goes.
candidate_window_at_box() {
  local box
  box=$(window_id "$1")
  eventually "the candidate window stands at the caret of box $1" window_at_box "$box" ||
    echo "$placement"
  mkdir -p "$(dirname "$2")"
  screenshot "$2"
  echo "$placement"
}

# window_at_box BOX: whether a visible candidate window stands at the caret of the window BOX;
# $placement says where both are.
window_at_box() {
  local candidate box_X box_Y box_WIDTH box_HEIGHT candidate_X candidate_Y
  candidate=$(xdotool search --onlyvisible --classname '^IMKKEPCandidateWindow$' 2>/dev/null |
    head -n 1)
  placement="no candidate window shows"
  [[ -n $candidate ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/box_\1=/p')"
  eval "$(xdotool getwindowgeometry --shell "$candidate" | sed -n 's/^\(X\|Y\)=/candidate_\1=/p')"
  placement="on ${xvfb_screen:-the screen}: the box at $box_X,$box_Y ${box_WIDTH}x$box_HEIGHT, the candidate window at $candidate_X,$candidate_Y"
  ((candidate_X >= box_X && candidate_X < box_X + box_WIDTH && candidate_Y > box_Y &&
    candidate_Y <= box_Y + box_HEIGHT + 40))
}

# server_settings: the server's settings from standard input, written before the first focus,
# at which the front end starts the server.
server_settings() {
  mkdir -p -m 700 "$HOME/Library/KEP"
  cat >"$HOME/Library/KEP/imkkep.plist"
}

# vmode_settings [KEY...]: the server's settings with V-mode on ("v" starts a symbol key), and
# each switch KEY on too.
vmode_settings() {
  local key switches=""
  for key in VMode "$@"; do switches+=$'\t'"<key>$key</key><true/>"$'\n'; done
  server_settings <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
$switches</dict>
</plist>
PLIST
}

keys() { xdotool key --delay 30 "$@"; }
# type_text TEXT: the letters of TEXT as key presses.
type_text() { xdotool type --delay 30 -- "$1"; }

# screenshot FILE: the whole screen as a PNG, for a person to look at (no test reads it).
# Without ImageMagick's import the test goes on without it, except where the desktop tools are
# required (KEP_REQUIRE_DESKTOP=1): scripts/install-deps.sh installs it.
screenshot() {
  if ! command -v import >/dev/null; then
    if [[ ${KEP_REQUIRE_DESKTOP:-} == 1 ]]; then
      fail "no screenshot $1: ImageMagick's import is not installed (scripts/install-deps.sh installs it)"
    else
      echo "no screenshot $1: ImageMagick's import is not installed"
    fi
    return 0
  fi
  import -window root "$1" 2>"$work/import.log" ||
    fail "no screenshot $1: $(cat "$work/import.log")"
}

# The typing checks every front end passes, for a session whose boxes are kep-textbox's ($bin
# names the folder of the built tools, $shots the screenshots' folder, $shot_prefix what their
# names start with).

# wait_composing BOX: the front end starts the server at the first focus and lets keys through
# until the server answers. Probes with a letter until it composes (two minutes at most),
# leaving the box as it was: a composed probe is cancelled, a passed one deleted.
wait_composing() {
  local before outcome deadline=$((SECONDS + 120))
  before=$(box_value "$1" text)
  while [[ $SECONDS -lt $deadline ]]; do
    keys a
    outcome=lost
    for _ in $(seq 600); do
      if box_is "$1" preedit a; then outcome=composed; break; fi
      if box_is "$1" text "${before}a"; then outcome=passed; break; fi
      sleep 0.1
    done
    case $outcome in
      composed)
        keys Escape
        wait_box "Escape cancels the probe" "$1" preedit ""
        wait_box "the probe leaves nothing" "$1" text "$before"
        return 0
        ;;
      passed)
        keys BackSpace
        wait_box "BackSpace deletes the probe" "$1" text "$before"
        sleep 0.5
        ;;
      *) break ;;
    esac
  done
  fail "the front end did not compose a letter within two minutes"
  desktop_report
  exit 1
}

# nihao_space BOX [SHOT]: "nihao" shows underlined as marked text (the screen saved to SHOT
# then), with nothing committed yet, and Space adds 你好 to the box.
nihao_space() {
  local before
  before=$(box_value "$1" text)
  type_text nihao
  wait_box "nihao is marked text" "$1" preedit "ni'hao"
  box_is "$1" underline 1 || fail "the marked text is not underlined"
  box_is "$1" cursor 6 || fail "the marked text's cursor is at $(box_value "$1" cursor), not after it"
  box_is "$1" text "$before" || fail "committed while composing: $(box_value "$1" text)"
  if [[ -n ${2:-} ]]; then screenshot "$2"; fi
  keys space
  wait_box "Space commits 你好" "$1" text "$before你好"
  wait_box "no marked text after the commit" "$1" preedit ""
}

# "nihao" and Space put 你好 into the box; the screen is saved while composing and after.
typing_nihao() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  mkdir -p "$shots"
  nihao_space 1 "$shots/${shot_prefix:-}nihao-marked.png"
  screenshot "$shots/${shot_prefix:-}nihao.png"
}

# Windows typed alternately keep their own compositions: the marked text shown at a focus change
# stays in its window as text, once, and the server's composition is dropped, so nothing of it
# follows into the next window.
typing_two_windows() {
  start_textboxes "$bin/kep-textbox" 2
  focus_box 1
  wait_composing 1
  type_text ni
  wait_box "box 1 composes" 1 preedit ni
  focus_box 2
  wait_box "box 1 keeps what it showed" 1 text ni
  wait_box "box 1's marked text goes" 1 preedit ""
  box_is 2 preedit "" || fail "box 2 shows box 1's composition: $(box_value 2 preedit)"
  type_text hao
  wait_box "box 2 composes only its own keys" 2 preedit hao
  focus_box 1
  wait_box "box 2 keeps what it showed" 2 text hao
  nihao_space 1
  focus_box 2
  nihao_space 2
  focus_box 1
  nihao_space 1
  box_is 1 text "ni你好你好" || fail "box 1 holds '$(box_value 1 text)'"
  box_is 2 text "hao你好" || fail "box 2 holds '$(box_value 2 text)'"
}

# A click in the box while "nihao" is marked resets the input method: the box keeps or drops
# the marked text by its framework's rule, the server's composition goes, and nothing more of it
# arrives: never the raw letters, never the composition twice. Typing then composes afresh.
typing_click() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  type_text nihao
  wait_box "nihao is marked text" 1 preedit "ni'hao"
  xdotool mousemove --window "$(window_id 1)" 20 20 click 1
  wait_box "the click ends the marked text" 1 preedit ""
  local kept
  kept=$(box_value 1 text)
  [[ -z $kept || $kept == "ni'hao" ]] || fail "the click left '$kept' in the box"
  nihao_space 1
  box_is 1 text "${kept}你好" || fail "after the click the box holds '$(box_value 1 text)'"
  echo "a click while composing left '$kept'"
}

# Ctrl+A reaches the application (select all), and so does BackSpace.
typing_control_keys() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  nihao_space 1
  keys ctrl+a
  wait_box "Ctrl+A selects all in the application" 1 selected 1
  box_is 1 preedit "" || fail "Ctrl+A was composed: $(box_value 1 preedit)"
  keys BackSpace
  wait_box "BackSpace deletes the selection" 1 text ""
  nihao_space 1
}

# The staged server of this session (the front end starts it), by its runtime folder.
server_pids() {
  local exe dir
  # One search of /proc, not a program run per process: a loaded machine runs thousands.
  while read -r exe; do
    dir=${exe%/exe}
    grep -qxzF "KEP_RUNTIME_DIR=$KEP_RUNTIME_DIR" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -lname '*/MacOS/IMKKEP' 2>/dev/null)
  return 0
}

# await_box N KEY VALUE: box N comes to show VALUE within a minute; false otherwise (no failure
# counted: the caller counts it).
await_box() {
  for _ in $(seq 600); do
    box_is "$@" && return 0
    sleep 0.1
  done
  return 1
}

# await_preedit_ending N SUFFIX: box N's marked text comes to end with SUFFIX; it is $shown then.
await_preedit_ending() {
  for _ in $(seq 600); do
    shown=$(box_value "$1" preedit)
    [[ -n $shown && $shown == *"$2" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Zombies left by this session's programs: processes that ended and that a parent of this
# session never reaped.
session_zombies() {
  local stat fields parent
  for stat in /proc/[0-9]*/stat; do
    { read -r -a fields <"$stat"; } 2>/dev/null || continue
    # The state follows the command name, which holds no blank for these programs.
    [[ ${fields[2]:-} == Z ]] || continue
    parent=${fields[3]}
    grep -qxzF "KEP_RUNTIME_DIR=$KEP_RUNTIME_DIR" "/proc/$parent/environ" 2>/dev/null &&
      echo "${fields[0]} ${fields[1]} (parent $parent)"
  done
  return 0
}

# The server's log file, where the front ends' lines go too.
server_log() { echo "${XDG_STATE_HOME:-$HOME/.local/state}/kep/IMKKEP.log"; }

# typing_faults SIGNAL TRIALS: the server is sent SIGNAL (KILL, or STOP and then CONT once the
# keys typed meanwhile show) while "women" is marked, and "hao" and Space follow; the box
# must hold exactly what the same keys give with no fault: no key lost or doubled, no
# apostrophe of the marked text. Prints the trials' figures. With KILL, each trial's server is
# a new one, none of them left a zombie; the servers write to the server's log file.
typing_faults() {
  local signal=$1 trials=$2 reference composed expected trial lost=0 letters_shown=0
  local log
  log=$(server_log)
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  # What the keys give with no fault.
  type_text womenhao
  await_preedit_ending 1 hao || { fail "womenhao never showed as marked text"; desktop_report; exit 1; }
  composed=$shown
  keys space
  wait_box "no marked text after Space" 1 preedit ""
  reference=$(box_value 1 text)
  [[ -n $reference && $reference != *[a-z\']* ]] || fail "womenhao gave '$reference'"
  expected=$reference
  for trial in $(seq "$trials"); do
    type_text women
    wait_box "trial $trial: women is marked" 1 preedit "wo'men"
    server=$(server_pids)
    [[ -n $server && $server != *$'\n'* ]] || { fail "trial $trial: servers '$server'"; break; }
    kill -"$signal" "$server"
    type_text hao
    if [[ $signal == STOP ]]; then
      # The letters typed while the server is stopped show as typed, none lost.
      if await_box 1 preedit womenhao; then letters_shown=$((letters_shown + 1)); fi
      kill -CONT "$server"
    fi
    if ! await_box 1 preedit "$composed"; then
      fail "trial $trial: the composition did not come back: '$(box_value 1 preedit)'"
      lost=$((lost + 1))
      break
    fi
    keys space
    expected+=$reference
    if ! await_box 1 text "$expected"; then
      fail "trial $trial: the box holds '$(box_value 1 text)', not '$expected'"
      lost=$((lost + 1))
      break
    fi
    if [[ $signal == KILL ]]; then
      [[ $(server_pids) != "$server" ]] || fail "trial $trial: no new server"
    fi
  done
  # The servers the front end started (and the companions they started) write to the log file.
  [[ -s $log ]] || fail "the started servers wrote nothing to $log"
  local zombies
  zombies=$(session_zombies)
  [[ -z $zombies ]] || fail "zombies after the server's deaths: $zombies"
  echo "SIG$signal: $trial trials, $lost lost or doubled; the box holds $(box_value 1 text)"
  if [[ $signal == STOP ]]; then echo "letters shown while stopped in $letters_shown trials"; fi
}

# typing_stopped_focus LOG: two applications' boxes (kep-textbox's and a copy of it under
# another name, so each has its own connection to the server), both composed in, then the server
# stopped while its connections stay open and the focus moved between them ten times. Each move
# costs the front end at most one wait on the server, and only the first costs one: the front
# end's lines in LOG note each reply time-out it waits out. A letter typed after each move reaches
# the box as typed (the move has been handled by then). Once continued, the server composes
# again. Prints each move's waits and the time its letter took.
typing_stopped_focus() {
  local log=$1 other="$work/other" stalls=0 move waits before start text times=()
  local -A state=()
  mkdir "$other"
  cp "$bin/kep-textbox" "$other/other-textbox"
  start_textboxes "$bin/kep-textbox" 1
  state[kep-textbox]=$boxes
  focus_box 1
  wait_composing 1
  start_textboxes "$other/other-textbox" 1 other-textbox
  state[other-textbox]=$boxes
  focus_box 1
  wait_composing 1
  server=$(server_pids)
  [[ -n $server && $server != *$'\n'* ]] || { fail "servers: '$server'"; desktop_report; exit 1; }
  kill -STOP "$server"
  for move in $(seq 10); do
    box_name=$([[ $((move % 2)) -eq 1 ]] && echo kep-textbox || echo other-textbox)
    boxes=${state[$box_name]}
    before=$(grep -c "did not answer within" "$log" || true)
    start=$(date +%s%N)
    focus_box 1
    text=$(box_value 1 text)
    keys a
    wait_box "move $move: the letter typed after it reaches $box_name" 1 text "${text}a"
    waits=$(($(grep -c "did not answer within" "$log" || true) - before))
    stalls=$((stalls + waits))
    times+=("$move:${waits}w/$((($(date +%s%N) - start) / 1000000))ms")
    [[ $waits -le 1 ]] || fail "move $move waited $waits times on the stopped server"
  done
  kill -CONT "$server"
  echo "focus moves with the server stopped (waits/time to the letter): ${times[*]}"
  [[ $stalls -eq 1 ]] ||
    fail "the moves waited $stalls times on the stopped server, not once: ${times[*]}"
  box_is 1 preedit "" || fail "a letter was composed while the server was stopped"
  wait_composing 1
  nihao_space 1
}

# shown_x_window CLASS [OTHERS]: a mapped X window of the program CLASS (its WM_CLASS name) not
# among OTHERS (window ids, one a line), waiting a minute at most; nothing and false when none
# shows.
shown_x_window() {
  local id
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
      grep -qxF -- "$id" <<<"${2:-}" || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# await_line_start FILE PREFIX: a line of FILE comes to start with PREFIX (fixed text) within a
# minute; false otherwise.
await_line_start() {
  for _ in $(seq 600); do
    awk -v prefix="$2" 'index($0, prefix) == 1 { found = 1 } END { exit !found }' "$1" 2>/dev/null &&
      return 0
    sleep 0.1
  done
  return 1
}

# window_geometry ID: "X Y WIDTH HEIGHT" of the X window (its own, not its frame's), in root
# pixels.
window_geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# start_panel_standin PROGRAM: a framework's panel stand-in (PROGRAM STATE, commands on its
# input) owning the panel's bus name, as a desktop's panel does before any application has the
# focus; waits until it does. $panel_state is its STATE (the registered menu items, "KEY<TAB>
# LABEL" lines) and $panel the descriptor its commands go to.
start_panel_standin() {
  panel_state="$work/panel.state"
  mkfifo "$work/panel.in"
  "$1" "$panel_state" <"$work/panel.in" 2>"$work/panel.log" &
  pids+=("$!")
  exec {panel}>"$work/panel.in"
  for _ in $(seq 600); do
    [[ -e $panel_state ]] && return 0
    sleep 0.1
  done
  fail "the panel stand-in did not own the panel's name: $(cat "$work/panel.log")"
  finish
}

# choose_menu_item FIELD VALUE WHAT: the menu item whose key (FIELD 1) or label (FIELD 2) is
# VALUE, chosen on the panel as a click does, once the framework registered it (a minute at
# most; the test ends otherwise).
choose_menu_item() {
  local key=
  for _ in $(seq 600); do
    key=$(awk -F '\t' -v field="$1" -v value="$2" '$field == value { print $1; exit }' \
      "$panel_state" 2>/dev/null)
    [[ -n $key ]] && break
    sleep 0.1
  done
  if [[ -z $key ]]; then
    fail "the panel never got the menu item $3: $(tr '\t\n' ': ' <"$panel_state")"
    finish
  fi
  echo "activate $key" >&"$panel"
}

# menu_opens_windows FIELD PREFERENCES ABOUT SHOT_PREFIX: with box 1 composing, the panel's
# "Preferences…" (key or label PREFERENCES, as for choose_menu_item) opens the preferences
# window on the display, the active window under a window manager; then, back in the box,
# "About" (ABOUT) shows the about card. The screen is saved to SHOT_PREFIX-preferences.png and
# SHOT_PREFIX-about.png in $shots.
menu_opens_windows() {
  local preferences before
  choose_menu_item "$1" "$2" "Preferences…"
  preferences=$(shown_x_window IMKKEPPreferences) ||
    { fail "Preferences… on the panel's menu opened no window"; finish; }
  if [[ -n ${wm_pid:-} ]]; then
    eventually "the preferences window becomes the active window" \
      eval '[[ $(($(active_window))) == $((preferences)) ]]' || true
  fi
  screenshot "$shots/$4-preferences.png"
  focus_box 1
  before=$(xdotool search --onlyvisible --classname '^IMKKEP$' 2>/dev/null || true)
  choose_menu_item "$1" "$3" "About"
  shown_x_window IMKKEP "$before" >/dev/null ||
    fail "About on the panel's menu showed no window of the server"
  screenshot "$shots/$4-about.png"
}
