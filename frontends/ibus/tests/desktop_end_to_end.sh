#!/usr/bin/env bash
# The system's IBus engine as a person meets it: GTK text boxes in a private desktop session,
# typed into with real key events. One case a run, each in its own session:
#   lookup_table    the candidate page fills IBus's lookup table; a click on a candidate
#                   commits it; the table goes with the page and at a focus change; V-mode's
#                   candidates that begin with a separator show whole
#   nihao           "nihao" shows underlined marked text, Space puts 你好 into the box
#   two_windows     windows typed alternately keep their own compositions; the marked text
#                   shown at a focus change stays in its window, once
#   control_keys    Ctrl+A reaches the application (select all), and so does BackSpace
#   click           a click while composing: the box keeps or drops the marked text by its
#                   framework's rule, nothing more of the composition arrives
#   shift_english   a tap of Shift switches to English and letters reach the box as letters
#   silent_list     an application on the silent list gets its letters untouched, another
#                   application beside it still composes
#   killed_server   a killed server costs at most one slow key, then typing composes again
#   stalled_server  so does a server that stops answering
#   killed_composition  the server killed while "women" is marked, 20 times: the keys typed
#                   after it bring the same composition back on a new server, and the box holds
#                   what they give with no fault (no zombie left, the server's log written)
#   stopped_composition  the same with the server stopped and continued
#   stopped_focus   with the server stopped, focus moves between two applications cost at most
#                   one reply time-out, the first alone; the letters typed meanwhile arrive
#   window_at_caret the candidate window shown on the display stands at the caret of the first
#                   composition of a new context, and of one whose window moved since its last
# Arguments: CASE, the staged root, the folder of the built tools, the engine's component
# folder, and the folder the screenshots go to.
set -euo pipefail
case_name=$1
export KEP_ROOT=$2
bin=$3
components=$4
shots=$5
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"

shift_english() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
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
  # Listed by its program's path, as the preferences program writes it; IBus reports the
  # program by name only.
  server_settings <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>KeepSilent</key><true/>
	<key>SilentLists</key><string>$quiet/quiet-textbox</string>
</dict>
</plist>
PLIST
  # Another application composes first, so the server is known to answer when the silent one
  # takes the focus.
  start_textboxes "$bin/kep-textbox" 1
  local composing=$boxes
  focus_box 1
  wait_composing 1
  nihao_space 1
  start_textboxes "$quiet/quiet-textbox" 1 quiet-textbox
  focus_box 1
  type_text nihao
  wait_box "the silent application gets its letters" 1 text nihao
  box_is 1 preedit "" || fail "the silent application composes: $(box_value 1 preedit)"
  box_name=kep-textbox boxes=$composing
  focus_box 1
  nihao_space 1
  box_is 1 text 你好你好 || fail "the composing application holds '$(box_value 1 text)'"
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

# timed_keys_after WHAT: types "nihao" and Space, timing each key; at most one is slow. Each
# key shows in the box, composed or as a letter; only the key that finds the server gone may
# wait, for the engine's reply time-out or the server's start. A "slow" key is one that waits
# three seconds: well beyond either on a busy machine, yet far below what a client waiting a
# full reply time-out (ten seconds) on every key would cost.
timed_keys_after() {
  local key slow=0 times=()
  for key in n i h a o space; do
    key_time "$key"
    times+=("$key:${elapsed}ms")
    [[ $elapsed -lt 3000 ]] || slow=$((slow + 1))
  done
  [[ $slow -le 1 ]] || fail "$slow slow keys after $1: ${times[*]}"
  echo "keys after $1: ${times[*]}; the box holds $(box_value 1 text)"
}

# A session composing in one box; $server is its server's process id.
composing_box() {
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  nihao_space 1
  server=$(server_pids)
  if [[ -z $server ]]; then
    fail "no server runs for the engine"
    desktop_report
    exit 1
  fi
}

# Typing on composes again, through a server started anew when the old one is gone.
typing_resumes() {
  wait_composing 1
  local now
  now=$(server_pids)
  [[ -n $now && $now != "$1" ]] || fail "no new server: '$now' (the old one: $1)"
  nihao_space 1
}

killed_server() {
  composing_box
  kill -KILL $server
  timed_keys_after "the kill"
  wait_box "the keys typed after the kill settle" 1 preedit ""
  typing_resumes "$server"
}

# A server that stops answering (stopped, its connections open) costs the reply time-out once;
# once it ends, typing composes again through a new one.
stalled_server() {
  composing_box
  kill -STOP $server
  timed_keys_after "the stall"
  wait_box "the keys typed after the stall settle" 1 preedit ""
  kill -KILL $server
  typing_resumes "$server"
}

# The engine's lookup-table signals on IBus's own bus, as dbus-monitor prints them, from now
# on: $lookups names the log.
monitor_lookup_tables() {
  lookups="$work/lookup-tables.log"
  local signal="type='signal',interface='org.freedesktop.IBus.Engine'"
  dbus-monitor --address "$(ibus address)" "$signal,member='UpdateLookupTable'" \
    "$signal,member='HideLookupTable'" >"$lookups" 2>&1 &
  pids+=("$!")
  # IBus's bus lets it eavesdrop only, which it says before it asks: it listens once a signal
  # of its own kind sent from here reaches the log.
  eventually "dbus-monitor listens" monitor_hears_probe
}

monitor_hears_probe() {
  gdbus emit --address "$(ibus address)" --object-path /kep/monitor/probe \
    --signal org.freedesktop.IBus.Engine.HideLookupTable >/dev/null 2>&1 || true
  grep -q 'path=/kep/monitor/probe' "$lookups"
}

# The texts of the table the engine sent last (its candidates, then any labels), one a line;
# nothing once it hid the table.
last_table() {
  awk '/member=(Update|Hide)LookupTable/ { n = 0 }
       /^ *string "/ { text = $0; sub(/^ *string "/, "", text); sub(/"$/, "", text)
                       if (text !~ /^IBus/) texts[++n] = text }
       END { for (i = 1; i <= n; i++) print texts[i] }' "$lookups"
}
last_table_starts() { [[ $(last_table | head -n 1) == "$1" ]]; }
last_signal() { grep -o 'member=[A-Za-z]*' "$lookups" | tail -n 1; }
table_shown() { [[ $(last_signal) == member=UpdateLookupTable ]]; }
table_hidden() { [[ $(last_signal) == member=HideLookupTable ]]; }

# The same page fills the panel's lookup table: its candidates, which the panel numbers;
# a click on the second candidate commits it, and the table goes with the window and when
# another window takes the focus. With V-mode on, the candidates of "vbd" that begin with what a
# label format separates its number with ("、", "：") show whole.
lookup_table() {
  vmode_settings
  start_textboxes "$bin/kep-textbox" 2
  focus_box 1
  wait_composing 1
  monitor_lookup_tables
  type_text nihao
  wait_box "nihao is marked text" 1 preedit "ni'hao"
  eventually "the lookup table holds 你好 first" last_table_starts 你好
  local texts text
  mapfile -t texts < <(last_table)
  [[ ${#texts[@]} -ge 2 ]] || fail "the lookup table holds fewer than two candidates: ${texts[*]}"
  # Labels that only number the candidates are left to the panel, which numbers them itself.
  for text in "${texts[@]}"; do
    [[ ! $text =~ ^[0-9]+$ ]] || fail "the table carries number labels: ${texts[*]}"
  done
  # A click on the panel reaches the engine as IBus's panel sends it: CandidateClicked
  # (index, button, state) on the engine object that sent the table.
  local sent engine path
  sent=$(grep 'member=UpdateLookupTable' "$lookups" | tail -n 1)
  engine=$(sed -n 's/.* sender=\([^ ]*\) .*/\1/p' <<<"$sent")
  path=$(sed -n 's/.* path=\([^;]*\);.*/\1/p' <<<"$sent")
  gdbus call --address "$(ibus address)" --dest "$engine" --object-path "$path" \
    --method org.freedesktop.IBus.Engine.CandidateClicked 1 1 0 >/dev/null ||
    fail "the engine refused the click"
  wait_box "a click on the second candidate commits it" 1 text "${texts[1]}"
  wait_box "no marked text after the click" 1 preedit ""
  eventually "the lookup table goes with the candidates" table_hidden
  type_text ni
  eventually "the lookup table shows the next page" table_shown
  focus_box 2
  eventually "the lookup table goes at a focus change" table_hidden
  type_text vbd
  eventually "the lookup table holds vbd's candidates" last_table_starts ，
  mapfile -t texts < <(last_table)
  [[ ${texts[2]:-} == 、 && ${texts[4]:-} == ： ]] ||
    fail "vbd's third and fifth candidates are not 、 and ：: ${texts[*]}"
}

# The caret IBus tells after the key that showed the marked text moves the window there: for a
# context composing for the first time, and for one whose box moved since it last composed (its
# caret known so far is where the box was).
window_at_caret() {
  start_textboxes "$bin/kep-textbox" 2
  focus_box 1
  wait_composing 1
  xdotool windowmove --sync "$(window_id 2)" 200 300 2>/dev/null || fail "the box was not moved"
  focus_box 2
  type_text nihao
  wait_box "nihao composes" 2 preedit "ni'hao"
  candidate_window_at_box 2 "$shots/ibus-window-at-caret-new-context.png"
  keys space
  wait_box "Space commits the first candidate" 2 text "你好"
  xdotool windowmove --sync "$(window_id 2)" 600 500 2>/dev/null || fail "the box was not moved"
  type_text nihao
  wait_box "nihao composes again" 2 preedit "ni'hao"
  candidate_window_at_box 2 "$shots/ibus-window-at-caret-moved-box.png"
}

case $case_name in
  lookup_table | nihao | two_windows | control_keys | click | shift_english | silent_list | \
    killed_server | stalled_server | killed_composition | stopped_composition | stopped_focus) ;;
  window_at_caret)
    # The candidate window shows on the display (e2e_scratch.sh turns it off otherwise).
    export KEP_NO_DISPLAY=
    unset KEP_SCREENS KEP_RENDER_DIR
    ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
desktop_session_start "ibus-$case_name" "$components" kep
case $case_name in
  nihao | two_windows | control_keys | click) "typing_$case_name" ;;
  killed_composition) typing_faults KILL 20 ;;
  stopped_composition) typing_faults STOP 20 ;;
  stopped_focus) typing_stopped_focus "$(server_log)" ;;
  *) "$case_name" ;;
esac
if [[ $failures -ne 0 ]]; then
  desktop_report
  exit 1
fi
echo "$case_name: passed"
