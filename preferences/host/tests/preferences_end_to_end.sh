#!/usr/bin/env bash
# The staged program as a user opens it: the input menu's Preferences item of the running server
# starts it with the staged panes; its window shows them under the toolbar, a second start hands
# over to the first, its "Restore Defaults…" button puts the shipped settings back only when the
# question is answered Yes, and closing the window writes the shown pane's settings and ends it.
# Arguments: the staged root and the folder of the built tools.
set -euo pipefail
root=$1
bin=$2
server="$root/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP"
program="$root/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/IMKKEPPreferences.app/Contents/MacOS/IMKKEPPreferences"

source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/e2e_scratch.sh"
e2e_scratch preferences-e2e
export KEP_ROOT="$root"
export KEP_RENDER_DIR="$work/render"
unset KEP_SCREENS KEP_PREFERENCES_DEBUG
mkdir -m 700 "$KEP_RENDER_DIR"
state="$KEP_RENDER_DIR/windows/IMKKEPPreferences/Preferences.state"
settings="$HOME/Library/KEP/imkkep.plist"
shipped="$root/Library/Input Methods/IMKKEP.app/Contents/Resources/imkkep.plist"
question="$KEP_RENDER_DIR/windows/IMKKEPPreferences/alert.state"

# The window's own title: the top-level "title" entry of its state.
window_title() {
  awk '/^\t<key>title<\/key>$/ { getline; gsub(/^\t<string>|<\/string>$/, ""); print; exit }' \
    "$state" 2>/dev/null || true
}
# The first item of the window's toolbar.
first_toolbar_item() {
  awk '/^\t<key>toolbar<\/key>$/ { bar = 1 } bar && /<key>items<\/key>/ { items = 1 }
       items && /<string>/ { gsub(/^[ \t]*<string>|<\/string>$/, ""); print; exit }' \
    "$state" 2>/dev/null || true
}
# Whether the fuzzy pane's check box is on: "true" or "false" (its "on" follows its identifier).
fuzzy_on() {
  awk '/<string>applyFuzzy<\/string>/ { found = 1 }
       found && /<key>on<\/key>/ { getline; gsub(/[ \t<\/>]/, ""); print; exit }' \
    "$state" 2>/dev/null || true
}
# wait_for WHAT COMMAND...: a minute at most for COMMAND to succeed.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
  return 1
}
# The program's answer to the restore question, once it ended.
answered() {
  [[ $(awk '/<key>answer<\/key>/ { getline; gsub(/^[ \t]*<string>|<\/string>$/, ""); print; exit }' \
    "$question" 2>/dev/null) == "$1" ]]
}
title_is() { [[ $(window_title) == "$1" ]]; }
fuzzy_is() { [[ $(fuzzy_on) == "$1" ]]; }
same_as_shipped() { cmp -s "$settings" "$shipped"; }

# The process running the preferences program for this test's runtime folder.
program_pid() { session_processes IMKKEPPreferences; }

# The user's own settings: the shipped ones and a key of theirs, which a restore takes away.
mkdir -p "$(dirname "$settings")"
sed 's|<dict>|<dict>\n\t<key>E2EUserKey</key>\n\t<string>mine</string>|' "$shipped" >"$settings"
cmp -s "$settings" "$shipped" && fail "the user's settings are the shipped ones"

"$server" 2>>"$work/server.log" &
pids+=("$!")
wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"

"$bin/kep-imk-client" '<menu:1101>' >/dev/null 2>&1 || fail "the client could not use the menu"
wait_for_file "$state"
for _ in $(seq 600); do
  [[ -n $(window_title) ]] && break
  sleep 0.1
done
first=$(program_pid)
[[ -n $first ]] || fail "the menu did not start the preferences program"
pane=$(window_title)
[[ -n $pane && $pane == "$(first_toolbar_item)" ]] ||
  fail "the window shows '$pane', not the toolbar's first pane '$(first_toolbar_item)'"

# A second start asks the first to show its window and ends well.
status=0
"$program" 2>"$work/second.log" || status=$?
[[ $status -eq 0 ]] || fail "a second copy exited with $status: $(cat "$work/second.log")"
[[ $(program_pid) == "$first" ]] || fail "the first copy did not stay the one copy"

# Restore: the fuzzy pane's check box turned on, then the shipped settings (fuzzy pinyin off)
# only on Yes.
ui() { "$bin/kep-ui" IMKKEPPreferences "$@" >/dev/null || fail "kep-ui $*"; }
ui click Preferences Fuzzy
wait_for "the fuzzy pane did not show" title_is Fuzzy
ui click Preferences applyFuzzy
wait_for "the check box did not turn on" fuzzy_is true
cp "$settings" "$work/before-no"
ui answer alert BUTTON_NO
ui click Preferences RestoreDefaults
wait_for "the restore question was not answered No" answered BUTTON_NO
cmp -s "$settings" "$work/before-no" || fail "answering No changed $settings"
fuzzy_is true || fail "answering No changed the check box"
ui answer alert BUTTON_YES
ui click Preferences RestoreDefaults
wait_for "answering Yes did not copy the shipped settings" same_as_shipped
wait_for "the restored check box is not off" fuzzy_is false
# A change after the restore is what the close writes.
ui click Preferences applyFuzzy
wait_for "the check box did not turn on again" fuzzy_is true

"$bin/kep-ui" IMKKEPPreferences close Preferences >/dev/null || fail "the window did not close"
for _ in $(seq 600); do
  [[ -z $(program_pid) ]] && break
  sleep 0.1
done
[[ -z $(program_pid) ]] || fail "closing the window did not end the program"
grep -A1 -F "<key>EnableFuzzyPinyin</key>" "$settings" 2>/dev/null | grep -qF "<true/>" ||
  fail "closing did not write the check box to $settings"
grep -qF "E2EUserKey" "$settings" && fail "the restore kept the user's own key"

if [[ $failures -ne 0 ]]; then
  echo "--- server log" >&2
  cat "$work/server.log" >&2 || true
  exit 1
fi
echo "preferences end to end: ok"
