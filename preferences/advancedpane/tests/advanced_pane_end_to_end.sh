#!/usr/bin/env bash
# The punctuation map and the page keys set in the preferences program's advanced pane are what
# the staged server types with after the next activation, without a restart: the "," value
# edited in the key sheet (a double click on its cell, the text, Return, Save) and three of the
# four page-down boxes turned off, written when the window closes; an application added to the
# silent list with "keep silent" on starts in English while another types pinyin. Arguments:
# the staged root and the folder of the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start advanced-e2e "$1" "$2"

# script_out SCRIPT: what the server did with the keys after an activation.
script_out() { "$bin/kep-imk-client" "<activate>$1" 2>&1; }

start_server
typed built-in-comma "," "，"
# page_turns KEY: "shi", the key and "1" commit one candidate, not the first page's first one.
page_turns() {
  local first turned
  first=$(script_out "shi1" | grep '^insert: ')
  turned=$(script_out "shi$1""1" | grep '^insert: ')
  [[ $(wc -l <<<"$turned") -eq 1 && $turned != "$first" ]]
}
# The server's own paging keys before any are saved: "." turns the page, "]" does not.
page_turns "." || fail "'.' does not turn the page before the pane saves"
page_turns "]" && fail "']' turns the page before the pane saves"

start_preferences
ui click Preferences Advanced
ui click Preferences modifyKeyMap
# The key sheet's table (the sheet's points: 260 wide from x 20, its top at y 400, a header row
# of 17 with the column titles, then rows of 18) in code order: "," is the twelfth row, its value
# cell right of the key column.
ui double KeyMapPanel 180 176
ui key KeyMapPanel "、"
ui keycode KeyMapPanel 36 0
ui click KeyMapPanel saveKeyMap
eventually "punct.def written" grep -qxF ", 、" "$data/punct.def"
[[ $(wc -l <"$data/punct.def") -eq 32 ]] || fail "punct.def has not 32 lines: $(cat "$data/punct.def")"
# The staged settings turn pages down with ".", the arrows and "=": "]" on and those off leave
# only "]".
for box in pgdn4 pgdn1 pgdn2 pgdn3; do ui click Preferences "$box"; done
# An application (a bundle folder) chosen in the silent list's open panel.
quiet="$work/Applications/Quiet.app"
mkdir -p "$quiet"
ui click Preferences keepSilent
ui click Preferences customizeSilentListButton
ui answer open-panel "$quiet"
ui click SilentListPanel addAppToSilentList
eventually "the silent list shows the application" grep -qF "$quiet" \
  "$KEP_RENDER_DIR/windows/IMKKEPPreferences/SilentListPanel.state"
ui click SilentListPanel quitSilentList
# The server reloads on a changed modification time: one second on, whatever the file system keeps.
sleep 1.1
close_preferences
grep -A1 -F '<key>SilentLists</key>' "$data/imkkep.plist" | grep -qF "<string>$quiet</string>" ||
  fail "SilentLists is not the chosen application: $(cat "$data/imkkep.plist")"
grep -A1 -F '<key>PageDownMask</key>' "$data/imkkep.plist" | grep -qF '<integer>8</integer>' ||
  fail "PageDownMask is not 8: $(cat "$data/imkkep.plist")"

typed edited-comma "," "、"
# Now "]" turns the page and "." commits the first candidate and itself.
page_turns "]" || fail "']' does not turn the page after the pane saved 8"
out=$(script_out "shi.")
[[ $(grep -c '^insert: ' <<<"$out") -eq 2 ]] && grep -qxF "insert: 。" <<<"$out" ||
  fail "'.' did not commit the candidate and itself after the pane saved 8:"$'\n'"$out"

# Typed in the silent application the keys reach it unconverted; elsewhere they make pinyin.
out=$("$bin/kep-imk-client" --app "$quiet" "<activate>ni" 2>&1)
grep -q '^marked: ' <<<"$out" && fail "the silent application got pinyin:"$'\n'"$out"
[[ $(grep -c '^handled: no$' <<<"$out") -eq 2 ]] || fail "the silent application's keys were taken:"$'\n'"$out"
out=$("$bin/kep-imk-client" --app "$work/Applications/Loud.app" "<activate>ni" 2>&1)
grep -q '^marked: ni' <<<"$out" || fail "another application did not type pinyin:"$'\n'"$out"

pane_e2e_finish "advanced pane end to end: ok"
