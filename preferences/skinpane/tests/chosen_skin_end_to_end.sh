#!/usr/bin/env bash
# A skin installed and chosen in the preferences program's skin pane is the one the staged server
# names to the candidate window at the next activation, and the candidate window draws with it:
# two packages added through the open panel, the second row chosen, closing the window writes
# the settings. A skin installed by hand with kep-skin is listed beside them. Arguments: the staged root, the folder of the tools and the pane's fixture tool.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start skinpane-e2e "$1" "$2"
fixture=$3
unset KEP_SCREENS
skins="$data/Skins"
windows="$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow"

# Two skins whose pictures are one colour each; the candidate window will show the red one.
mkdir "$work/packages"
"$fixture" package "$work/packages/Amber.ssf" Amber --plain e0a020 || fail "no Amber package"
"$fixture" package "$work/packages/Red.ssf" Red --plain c03030 || fail "no Red package"

# Installed by hand, it is listed: the pane draws the previews of the skins it lists.
"$fixture" package "$work/packages/Zinc.ssf" Zinc --plain 3050c0 || fail "no Zinc package"
"$bin/kep-skin" install "$work/packages/Zinc.ssf" >/dev/null || fail "kep-skin could not install Zinc"

start_preferences
ui click Preferences Skin
wait_for_file "$skins/Zinc.ssf/__PreviewH.png"
ui click Preferences enableDaruzSkin
for name in Amber Red; do
  ui answer open-panel "$work/packages/$name.ssf"
  ui click Preferences addSkin
  wait_for_file "$skins/$name.ssf/__PreviewV.png"
done
[[ -s $skins/Red.ssf/__PreviewH.png ]] || fail "Red has no horizontal preview"
# The list holds Amber, Red and Zinc, 118 points a row: its middle lies in the second row.
ui click Preferences skinList
close_preferences
grep -qF "<string>$skins/Red.ssf</string>" "$data/imkkep.plist" ||
  fail "SkinPath is not the chosen skin: $(cat "$data/imkkep.plist" 2>&1)"

# The activation message, with kep-port serving the candidate window's port in place of the
# window program the server starts.
"$server" 2>>"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
wait_for_file "$windows/candidate.state"
serve_candidate_port "$server_pid" "$work/window.log"
"$bin/kep-imk-client" '<activate>ni' >/dev/null 2>&1 || fail "the client could not type"
# The property lists of the messages 100 kep-port printed.
message_100() { awk '/^id /{shown = ($2 == 100)} shown' "$work/window.log"; }
activation() { message_100 | grep -qF "<string>$skins/Red.ssf</string>"; }
eventually "message 100 names the chosen skin" activation
message_100 | grep -A1 -F '<key>SCHEME_MODE</key>' | grep -qF '<integer>1</integer>' ||
  fail "message 100 does not ask for the horizontal skin layout: $(cat "$work/window.log")"
# Everything of the first run ends before the second: a kep-port still holding the port would
# turn the new window away, and a window still running would keep the server from starting one.
# The window program itself then draws the page with the red skin.
show_candidate_page
red_page() { "$fixture" share "$windows/candidate.png" c03030 >/dev/null 2>&1; }
eventually "the candidate window draws the page with the chosen skin" red_page

pane_e2e_finish "chosen skin end to end: ok"
