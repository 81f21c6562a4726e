#!/usr/bin/env bash
# A colour scheme made in the preferences program's candidate pane is the one the staged server
# hands the candidate window at the next activation: the scheme panel adds a scheme, names it
# and recolours its text and background through the shared colour panel; closing the window
# writes the user's scheme file and the settings. The candidate window the server starts then
# draws its page in those colours. Arguments: the staged root, the folder of the tools and the
# skin pane's fixture tool (which measures a picture's colours).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start palette-e2e "$1" "$2"
fixture=$3
unset KEP_SCREENS

start_preferences
ui click Preferences Candidate
ui click Preferences customizeScheme
ui click ColorSchemePanel addScheme
ui key ColorSchemePanel Orange
ui keycode ColorSchemePanel 36 0
ui click ColorSchemePanel foregroundColor
ui answer colour 255 128 0
ui click ColorSchemePanel backgroundColor
ui answer colour 32 64 160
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
grep -qF '<key>CandidateBackgroundColor</key><string>2040a0</string>' <<<"$settings" ||
  fail "the background colour is not written: $settings"

# The activation message, with kep-port serving the candidate window's port in place of the
# window program the server starts.
"$server" 2>>"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
wait_for_file "$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow/candidate.state"
serve_candidate_port "$server_pid" "$work/window.log"
"$bin/kep-imk-client" '<activate>ni' >/dev/null 2>&1 || fail "the client could not type"
# The messages 100 kep-port printed, each on one line.
activation() {
  awk '/^id /{shown = ($2 == 100)} shown' "$work/window.log" | tr -d '\n\t' |
    grep -qF '<key>FOREGROUND_COLOR</key><string>ff8000</string>'
}
eventually "message 100 carries the scheme's text colour" activation

# The window program itself: the page it draws has the scheme's background, with text in the
# scheme's text colour.
show_candidate_page
# The plain style's background is all but opaque.
scheme_page() {
  "$fixture" share "$windows/candidate.png" 2040a0 224 >/dev/null 2>&1 || return 1
  local text
  text=$("$fixture" share "$windows/candidate.png" ff8000 2>/dev/null || true)
  [[ -n $text && $text != 0.000 ]]
}
eventually "the candidate window draws the page in the scheme's colours" scheme_page

pane_e2e_finish "chosen colour scheme end to end: ok"
