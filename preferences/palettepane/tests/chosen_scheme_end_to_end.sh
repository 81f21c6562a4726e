#!/usr/bin/env bash
# A colour scheme made in the preferences program's candidate pane is the one the staged server
# hands the candidate window at the next activation: the scheme panel adds a scheme, names it
# and recolours its text through the shared colour panel; closing the window writes the user's
# scheme file and the settings. Arguments: the staged root and the folder of the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start palette-e2e "$1" "$2"
unset KEP_SCREENS

start_preferences
ui click Preferences Candidate
ui click Preferences customizeScheme
ui click ColorSchemePanel addScheme
ui key ColorSchemePanel Orange
ui keycode ColorSchemePanel 36 0
ui click ColorSchemePanel foregroundColor
ui answer colour 255 128 0
ui close ColorSchemePanel
close_preferences

grep -qF '<string>Orange</string>' "$data/scheme.plist" ||
  fail "the user's schemes lack the new one: $(cat "$data/scheme.plist" 2>&1)"
grep -qF '<key>Internal</key>' "$data/scheme.plist" &&
  fail "a built-in scheme was written to the user's file: $(cat "$data/scheme.plist")"
settings=$(tr -d '\n\t' <"$data/imkkep.plist" 2>&1)
grep -qF '<key>ColorScheme</key><string>Orange</string>' <<<"$settings" ||
  fail "ColorScheme is not the new scheme: $settings"
grep -qF '<key>CandidateForgroundColor</key><string>ff8000</string>' <<<"$settings" ||
  fail "the text colour is not written: $settings"
grep -qF '<key>CandidateBackgroundColor</key><string>000000</string>' <<<"$settings" ||
  fail "the background colour is not written: $settings"

# The activation message, with kep-port serving the candidate window's port in place of the
# window program the server starts.
"$server" 2>>"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
wait_for_file "$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow/candidate.state"
for pid in $(children_of "$server_pid"); do
  pids+=("$pid")
  if [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */IMKKEPCandidateWindow ]]; then
    kill -TERM "$pid"
    while [[ -e /proc/$pid && $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]]; do sleep 0.1; done
  fi
done
"$bin/kep-port" serve IMKKEPCANDIDATEWINDOW_RECEIVER >"$work/window.log" 2>&1 &
pids+=("$!")
wait_for_file "$KEP_RUNTIME_DIR/IMKKEPCANDIDATEWINDOW_RECEIVER.port"
"$bin/kep-imk-client" '<activate>ni' >/dev/null 2>&1 || fail "the client could not type"
activation() {
  grep -A1 '^id 100$' "$work/window.log" | grep -F '<key>FOREGROUND_COLOR</key><string>ff8000</string>' >/dev/null
}
eventually "message 100 carries the scheme's text colour" activation

pane_e2e_finish "chosen colour scheme end to end: ok"
