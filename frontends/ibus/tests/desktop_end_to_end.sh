#!/usr/bin/env bash
# The system's IBus engine as a person meets it: GTK text boxes in a private desktop session,
# typed into with real key events. One case a run, each in its own session:
#   nihao           "nihao" shows underlined marked text, Space puts 你好 into the box
#   two_windows     windows typed alternately keep their own compositions; the marked text
#                   shown at a focus change stays in its window, once
#   control_keys    Ctrl+A reaches the application (select all), and so does BackSpace
#   shift_english   a tap of Shift switches to English and letters reach the box as letters
#   silent_list     an application on the silent list gets its letters untouched, another
#                   application beside it still composes
#   killed_server   a killed server costs at most one slow key, then typing composes again
# Arguments: CASE, the staged root, the folder of the built tools, the engine's component
# folder, and the folder the screenshots go to.
set -euo pipefail
case_name=$1
export KEP_ROOT=$2
bin=$3
components=$4
shots=$5
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"

# The server's settings live in the scratch home: written before the session starts its engine.
settings() {
  mkdir -p -m 700 "$HOME/Library/KEP"
  cat >"$HOME/Library/KEP/imkkep.plist"
}

# The staged server of this session (the engine starts it), by its runtime folder.
server_pids() {
  local dir
  for dir in /proc/[0-9]*; do
    [[ $(readlink "$dir/exe" 2>/dev/null) == */MacOS/IMKKEP ]] || continue
    grep -qxzF "KEP_RUNTIME_DIR=$KEP_RUNTIME_DIR" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
  done
  return 0
}

# nihao_space BOX [SHOT]: "nihao" shows underlined as marked text (the screen saved to SHOT
# then), with nothing committed yet, and Space adds 你好 to the box.
nihao_space() {
  local before
  before=$(box_value "$1" text)
  type_text nihao
  wait_box "nihao is marked text" "$1" preedit "ni'hao"
  box_is "$1" underline 1 || fail "the marked text is not underlined"
  box_is "$1" text "$before" || fail "committed while composing: $(box_value "$1" text)"
  if [[ -n ${2:-} ]]; then screenshot "$2"; fi
  keys space
  wait_box "Space commits 你好" "$1" text "$before你好"
  wait_box "no marked text after the commit" "$1" preedit ""
}

nihao() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  mkdir -p "$shots"
  nihao_space 1 "$shots/nihao-marked.png"
  screenshot "$shots/nihao.png"
}

two_windows() {
  start_textboxes "$bin/kep-textbox" 2
  focus_box 1
  type_text ni
  wait_box "box 1 composes" 1 preedit ni
  # IBus commits the marked text it shows into the window losing the focus; the server's
  # composition is dropped, so nothing of it follows into the next window.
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

control_keys() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  nihao_space 1
  keys ctrl+a
  wait_box "Ctrl+A selects all in the application" 1 selected 1
  box_is 1 preedit "" || fail "Ctrl+A was composed: $(box_value 1 preedit)"
  keys BackSpace
  wait_box "BackSpace deletes the selection" 1 text ""
  nihao_space 1
}

shift_english() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  keys shift
  type_text abc
  wait_box "letters reach the box in English" 1 text abc
  box_is 1 preedit "" || fail "English letters were composed: $(box_value 1 preedit)"
  keys shift
  nihao_space 1
}

silent_list() {
  local quiet="$work/quiet"
  mkdir "$quiet"
  cp "$bin/kep-textbox" "$quiet/quiet-textbox"
  # Listed by its program's path and by the program name IBus reports for it: either names
  # the application to the server.
  settings <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>KeepSilent</key><true/>
	<key>SilentLists</key><string>$quiet/quiet-textbox|quiet-textbox</string>
</dict>
</plist>
PLIST
  start_textboxes "$quiet/quiet-textbox" 1 quiet-textbox
  focus_box 1
  type_text nihao
  wait_box "the silent application gets its letters" 1 text nihao
  box_is 1 preedit "" || fail "the silent application composes: $(box_value 1 preedit)"
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  nihao_space 1
}

# key_time KEY: presses KEY and sets $elapsed to the milliseconds the box took to show a
# change; a failure when it never does (the key was lost).
key_time() {
  local before start
  before=$(cat "$boxes")
  start=$(date +%s%N)
  keys "$1"
  for _ in $(seq 1200); do
    if [[ $(cat "$boxes") != "$before" ]]; then
      elapsed=$((($(date +%s%N) - start) / 1000000))
      return 0
    fi
    sleep 0.05
  done
  fail "the key $1 changed nothing in the box"
  elapsed=0
}

killed_server() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  nihao_space 1
  local killed
  killed=$(server_pids)
  [[ -n $killed ]] || { fail "no server runs for the engine"; return; }
  kill -KILL $killed
  # Each key shows in the box, composed or as a letter; only the key that finds the server
  # gone may wait, for the engine's reply time-out or the server's start. A "slow" key is one
  # that waits three seconds, well beyond either on a busy machine yet far below what a
  # client waiting its full reply time-out (ten seconds) on every key would cost.
  local key slow=0 times=()
  for key in n i h a o space; do
    key_time "$key"
    times+=("$key:${elapsed}ms")
    [[ $elapsed -lt 3000 ]] || slow=$((slow + 1))
  done
  [[ $slow -le 1 ]] || fail "$slow slow keys after the kill: ${times[*]}"
  wait_box "the keys typed after the kill settle" 1 preedit ""
  echo "keys after the kill: ${times[*]}; the box holds $(box_value 1 text)"
  # The server is started again and composes.
  restarted() { [[ -n $(server_pids) && $(server_pids) != "$killed" ]]; }
  eventually "a server runs again" restarted
  nihao_space 1
}

case $case_name in
  nihao | two_windows | control_keys | shift_english | silent_list | killed_server) ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
desktop_session_start "ibus-$case_name" "$components" kep
"$case_name"
if [[ $failures -ne 0 ]]; then
  echo "--- the boxes:"$'\n'"$(cat "$boxes" 2>/dev/null)" >&2
  for log in ibus textbox; do echo "--- $log log" >&2; cat "$work/$log.log" >&2 || true; done
  exit 1
fi
echo "$case_name: passed"
