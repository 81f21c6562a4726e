#!/usr/bin/env bash
# A shortcut recorded in the preferences program's menu shortcut pane is the key equivalent the
# staged server's input menu lists after the next activation, without a restart: a double click
# on a field, the key pressed with its modifiers, a clear button, and closing the window writes
# the setting. Pressed in an application, the recorded keys run their menu command and the
# cleared ones no longer do. Arguments: the staged root and the folder of the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start hotkey-e2e "$1" "$2"

# menu_item TAG KEY MODIFIERS: after an activation the menu item TAG has that key equivalent.
menu_item() {
  local out
  out=$("$bin/kep-imk-client" --menu "<activate>" 2>&1)
  grep -qE "^item: $1 \".*\" state=[0-9]+ key=\"$2\" modifiers=$3( disabled)?\$" <<<"$out" ||
    fail "menu item $1 is not key=\"$2\" modifiers=$3:"$'\n'"$out"
}

# menu_state TAG SCRIPT: the state of menu item TAG after an activation and SCRIPT.
menu_state() {
  "$bin/kep-imk-client" --menu "<activate>$2" 2>&1 | sed -nE "s/^item: $1 \".*\" state=([0-9]+) .*/\1/p"
}
# pressed TAG KEYS: whether pressing KEYS after an activation changes the state of menu item TAG.
pressed() {
  local before after
  before=$(menu_state "$1" "")
  after=$(menu_state "$1" "$2")
  [[ -n $before && -n $after ]] || fail "menu item $1 has no state"
  [[ $after != "$before" ]]
}

start_server
# Without the setting: the built-in shortcuts (Control+Shift+Q for silent mode, none for the
# full-width space).
menu_item 1009 Q 0x60000
menu_item 1004 "" 0
pressed 1009 "<ctrl-shift-q>" || fail "Control+Shift+Q does not switch silent mode before the pane saves"
pressed 1004 "<ctrl-shift-f>" && fail "Control+Shift+F switches the full-width space before it is recorded"

start_preferences
ui click Preferences Hotkey
# The third field (the full-width space): the pane's view sits on the window's 44-point strip of
# the restore button, so the field's middle in the pane's points is 44 points lower than in the
# window.
ui double Preferences 300 226
grep -qF '<string>Press a key</string>' "$state" || fail "the field is not recording"
ui keycode Preferences 3 control+shift
grep -qF '<string>⇧⌃ F</string>' "$state" || fail "the field does not show the recorded key"
ui click Preferences clear6
# The server reloads on a changed modification time: one second on, whatever the file system keeps.
sleep 1.1
close_preferences
grep -qF '<string>1001S|1001Y|1001F|00000|00000|00000|0001 </string>' "$data/imkkep.plist" ||
  fail "MenuShortcut is not the recorded one: $(grep -A1 MenuShortcut "$data/imkkep.plist" 2>&1)"

menu_item 1004 F 0x60000
menu_item 1009 "" 0
menu_item 1010 " " 0x20000
# The recorded keys run their command; the cleared ones run nothing.
pressed 1004 "<ctrl-shift-f>" || fail "the recorded Control+Shift+F does not switch the full-width space"
pressed 1009 "<ctrl-shift-q>" && fail "the cleared Control+Shift+Q still switches silent mode"

pane_e2e_finish "menu shortcut end to end: ok"
