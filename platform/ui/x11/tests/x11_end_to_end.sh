#!/usr/bin/env bash
# The programs' windows on a real X server (Xvfb), one case a run; a case named "...-openbox"
# runs the same under openbox, as every real desktop has a window manager:
#   preferences  the input menu's Preferences… opens the window on the display; the fuzzy pane's
#                X window shows the pixels of its picture; a click on its check box turns it on;
#                Restore Defaults shows an alert that waits for a click (same pixels as its
#                picture) and takes the button clicked; the window manager's close request
#                closes the window, which saves the setting
#   updater      the software updater's offer shows with the pixels of its picture
#   candidate    typing into a GTK text box through the IBus engine shows the candidate window
#                below the box's caret, with its picture's pixels, never taking the focus
#   panels       (openbox) "v" typed in the box shows the V-mode panel while the box keeps the
#                focus; the accessory panel inserts "，" into the box at a click and stays whole
#                on the screen; the preferences window opens active; the about card takes the
#                keyboard and Escape puts it away
#   geometry     (openbox) the preferences window moved, then switched between panes three
#                times, stays where it was dropped, three times over; an alert holds the window
#                (modal, no minimise, its window takes no click); a pop-up menu closes on Escape
#                and on a click elsewhere, with nothing chosen
#   display-loss the X server ends while the candidate window shows: the server goes on
#                headless, still commits 你好, and shows its windows on a display that comes back
#   stop         a program told to stop while an open panel answered from the queue and a
#                focus arriving late for it ends promptly
# Arguments: CASE, the staged root, the folder of the built tools, the engine's component
# folder, and the folder the screenshots go to. Skipped (77) where Xvfb cannot start.
set -euo pipefail
case_name=${1%-openbox}
case $1 in
  *-openbox | panels | geometry | stop) export KEP_TEST_WINDOW_MANAGER=openbox ;;
  *) unset KEP_TEST_WINDOW_MANAGER ;;
esac
root=$2
bin=$3
components=$4
shots=$5
here=$(dirname "${BASH_SOURCE[0]}")
# The display host shows the windows (e2e_scratch.sh turns it off otherwise).
export KEP_NO_DISPLAY=
unset KEP_SCREENS KEP_RENDER_DIR
source "$here/../../../../scripts/lib/desktop_session.sh"
mkdir -p "$shots"

# x_window CLASS [OTHER]: a shown X window of the program CLASS other than OTHER, waiting a
# minute at most; nothing when none shows.
x_window() {
  local id
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
      [[ $id != "${2:-}" ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# shown_window VARIABLE CLASS [OTHER]: x_window into VARIABLE; the test ends when none shows.
shown_window() {
  local id
  id=$(x_window "$2" "${3:-}") || { fail "no window of $2 showed"; finish; }
  printf -v "$1" '%s' "$id"
}

# same_pixels ID PNG: the X window shows the picture the same display wrote, as a screen without
# a compositor shows it (over black where it is transparent; 1% for rounding in the blend).
same_pixels() {
  import -window "$1" "$work/shown.png" 2>>"$work/import.log" || return 1
  convert "$2" -background black -alpha remove -alpha off "$work/expected.png" 2>>"$work/import.log" ||
    return 1
  [[ $(compare -metric AE -fuzz 1% "$work/shown.png" "$work/expected.png" null: 2>&1) == 0 ]]
}

# click_view ID STATE VIEW: a real click (xdotool) in the middle of the view named VIEW of the
# window whose state is STATE, shown as X window ID.
click_view() {
  local point
  point=$(python3 "$here/view_point.py" "$2" "$3") || { fail "no view $3 in $2"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --sync --window "$1" $point click 1
}

# key_of FILE KEY: the string or boolean of the first entry KEY in the property list FILE.
key_of() {
  awk -v key="<key>$2</key>" 'index($0, key) { getline; sub(/^[ \t]*/, "")
    gsub(/<\/?(string|integer)>|<|\/>/, ""); print; exit }' "$1" 2>/dev/null || true
}
is() { [[ $(key_of "$1" "$2") == "$3" ]]; }
# Whether the fuzzy pane's check box is on: "true" or "false" (its "on" follows its identifier).
fuzzy_is() {
  [[ $(awk '/<string>applyFuzzy<\/string>/ { found = 1 }
            found && /<key>on<\/key>/ { getline; gsub(/[ \t<\/>]/, ""); print; exit }' \
    "$1" 2>/dev/null) == "$2" ]]
}

# session_display: Xvfb, and openbox on it when the case runs under a window manager.
session_display() {
  start_xvfb
  session_window_manager
}

# override_redirect ID: the X window is placed by its program, outside any window manager.
override_redirect() { xwininfo -id "$1" | grep -q "Override Redirect State: yes"; }

# geometry ID: "X Y WIDTH HEIGHT" of the X window (its own, not its frame's), in root pixels.
geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# start_server: the input-method server of the staged root, waiting until it serves.
start_server() {
  export KEP_ROOT=$root
  "$root/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP" 2>>"$work/server.log" &
  pids+=("$!")
  server_pid=$!
  wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
}

preferences_case() {
  e2e_scratch x11-preferences
  session_display
  export KEP_ROOT=$root
  local server="$root/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP"
  local render="$KEP_RUNTIME_DIR/windows/IMKKEPPreferences"
  local state="$render/Preferences.state" settings="$HOME/Library/KEP/imkkep.plist"
  "$server" 2>>"$work/server.log" &
  pids+=("$!")
  wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
  "$bin/kep-imk-client" '<menu:1101>' >/dev/null 2>&1 || fail "the client could not use the menu"
  local window
  shown_window window IMKKEPPreferences
  "$bin/kep-ui" IMKKEPPreferences click Preferences Fuzzy >/dev/null || fail "no fuzzy pane"
  eventually "the fuzzy pane shows" is "$state" title Fuzzy
  eventually "the window shows its picture's pixels" same_pixels "$window" "$render/Preferences.png"
  import -window root "$shots/x11-preferences.png" 2>>"$work/import.log" || true

  click_view "$window" "$state" applyFuzzy
  eventually "a click on the check box turns it on" fuzzy_is "$state" true

  # The alert waits: the program answers nobody until the click.
  click_view "$window" "$state" RestoreDefaults
  local alert
  shown_window alert IMKKEPPreferences "$window"
  eventually "the alert shows its picture's pixels" same_pixels "$alert" "$render/alert.png"
  import -window root "$shots/x11-alert.png" 2>>"$work/import.log" || true
  is "$render/alert.state" running true || fail "the alert did not wait for a click"
  click_view "$alert" "$render/alert.state" BUTTON_NO
  eventually "the alert takes the button clicked" is "$render/alert.state" answer BUTTON_NO
  is "$render/alert.state" answeredBy "by a click" || fail "the alert was not answered by a click"

  "$bin/kep-x11-close" "$window" || fail "the close request was not sent"
  eventually "the close request closes the window" is "$state" closed true
  eventually "closing saved the check box" grep -qzP \
    '<key>EnableFuzzyPinyin</key>\s*<true/>' "$settings"
  finish "the preferences window, its check box and an alert work on the display"
}

updater_case() {
  e2e_scratch x11-updater
  start_xvfb
  export KEP_ROOT="$work/root"
  # Version 1.2.0 installed, 1.2.1 offered.
  local resources="$KEP_ROOT/Library/Input Methods/IMKKEP.app/Contents/Resources"
  mkdir -p "$resources" "$HOME/Library/Preferences" "$HOME/Library/KEP"
  echo "1 2 0" >"$resources/kepver.txt"
  local rules="$work/rules" port
  echo '/IMKKEP/U5.php length x|1 2 1 B|http://127.0.0.1:9/p.zip|http://127.0.0.1:9/n.rtf|0123456789abcdef0123456789abcdef' >"$rules"
  "$bin/kep-httpd" --rules "$rules" --port-file "$work/port" 2>>"$work/httpd.log" &
  pids+=("$!")
  wait_for_file "$work/port"
  port=$(cat "$work/port")
  cat >"$HOME/Library/Preferences/com.corvana.kepupdater.imkkep.plist" <<PLIST
<plist version="1.0"><dict><key>KEPUpdaterStartWait</key><real>0</real><key>KEPUpdateURL</key><string>http://127.0.0.1:$port</string></dict></plist>
PLIST
  "$root/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/KEPUpdater.app/Contents/MacOS/KEPUpdater" \
    2>>"$work/updater.log" &
  pids+=("$!")
  local window
  shown_window window KEPUpdater
  eventually "the offer shows its picture's pixels" same_pixels "$window" \
    "$KEP_RUNTIME_DIR/windows/KEPUpdater/Update.png"
  finish "the updater's offer shows on the display"
}

candidate_case() {
  desktop_session_start x11-candidate "$components" kep
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  local box
  box=$(window_id 1)
  # The engine starts the server at the first focus and lets letters through until the server
  # answers: a served socket is not yet an answered hello, so the test waits until a letter composes.
  wait_composing 1
  type_text nihao
  wait_box "nihao composes" 1 preedit "ni'hao"
  local candidate render="$KEP_RUNTIME_DIR/windows/IMKKEPCandidateWindow"
  shown_window candidate IMKKEPCandidateWindow
  eventually "the candidate window shows its picture's pixels" same_pixels "$candidate" \
    "$render/candidate.png"
  screenshot "$shots/x11-candidate.png"
  is "$render/candidate.state" onScreen true || fail "the state does not say the window is on the screen"
  xwininfo -id "$candidate" | grep -q "Override Redirect State: yes" ||
    fail "the candidate window is managed by a window manager"
  [[ $(xdotool getwindowfocus) != "$candidate" ]] || fail "the candidate window took the focus"
  # Below the caret: inside the box's width, its top within the box or just below it.
  local bx by bw bh cx cy
  eval "$(xdotool getwindowgeometry --shell "$box" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/box_\1=/p')"
  eval "$(xdotool getwindowgeometry --shell "$candidate" | sed -n 's/^\(X\|Y\)=/candidate_\1=/p')"
  bx=$box_X by=$box_Y bw=$box_WIDTH bh=$box_HEIGHT cx=$candidate_X cy=$candidate_Y
  ((cx >= bx && cx < bx + bw && cy > by && cy <= by + bh + 40)) ||
    fail "the candidate window at $cx,$cy is not at the caret of the box at $bx,$by ${bw}x$bh"
  keys space
  wait_box "Space commits the first candidate" 1 text "你好"
  finish "the candidate window shows at the caret and never takes the focus"
}

# same_window A B: the two X window ids (decimal or hexadecimal) name one window.
same_window() { [[ -n $1 && -n $2 ]] && (($1 == $2)); }

panels_case() {
  desktop_session_start x11-panels "$components" kep
  # V-mode on: "v" begins it.
  mkdir -p "$HOME/Library/KEP"
  chmod 700 "$HOME/Library/KEP"
  cat >"$HOME/Library/KEP/imkkep.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>VMode</key><true/></dict></plist>
PLIST
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  local box server_render="$KEP_RUNTIME_DIR/windows/IMKKEP"
  local candidates="$KEP_RUNTIME_DIR/windows/IMKKEPCandidateWindow"
  box=$(window_id 1)
  eventually "the window manager makes the box active" same_window "$(active_window)" "$box"

  # V-mode: the panel shows beside the caret and the box keeps the keyboard.
  keys v
  eventually "v shows the V-mode panel" is "$candidates/vmode.state" visible true
  wait_box "v composes in the box" 1 preedit v
  local id panel=
  for id in $(xdotool search --onlyvisible --classname '^IMKKEPCandidateWindow$' 2>/dev/null); do
    override_redirect "$id" || fail "a window of the candidate program is managed: $(xwininfo -id "$id" | head -n 2)"
    panel=$id
  done
  [[ -n $panel ]] || fail "the V-mode panel is not on the display"
  same_window "$(active_window)" "$box" || fail "the V-mode panel took the active window"
  [[ $(xdotool getwindowfocus) == "$box" ]] || fail "the box lost the keyboard to the V-mode panel"
  screenshot "$shots/openbox-vmode-panel.png"
  keys Escape
  wait_box "Escape ends V-mode" 1 preedit ""
  box_is 1 text "" || fail "V-mode committed '$(box_value 1 text)'"

  # The accessory panel, opened from the input menu; then the box has the focus again (a focus
  # elsewhere and back), so what the panel inserts goes to the box. A click on "，" types it
  # there, and the box keeps the focus.
  "$bin/kep-imk-client" '<menu:1200>' >/dev/null 2>&1 || fail "the client could not use the menu"
  xmessage -name kep-other "another window" 2>/dev/null &
  pids+=("$!")
  local other
  other=$(timeout 60 xdotool search --sync --onlyvisible --classname '^kep-other$' | head -n 1)
  xdotool windowactivate --sync "$other" 2>/dev/null || true
  wait_box "the other window takes the box's focus" 1 focus 0
  focus_box 1
  local accessory
  shown_window accessory IMKKEP
  eventually "the accessory panel shows" is "$server_render/accessory.state" visible true
  override_redirect "$accessory" || fail "the accessory panel is managed by the window manager"
  local x y width height
  read -r x y width height <<<"$(geometry "$accessory")"
  ((y >= 0 && y + height <= 800 && x >= 0 && x + width <= 1280)) ||
    fail "the accessory panel at $x,$y ${width}x$height is not whole on the 1280x800 screen"
  click_view "$accessory" "$server_render/accessory.state" "title=，"
  wait_box "a click on the accessory panel's ， types it" 1 text "，"
  same_window "$(active_window)" "$box" || fail "the accessory panel took the active window"
  [[ $(xdotool getwindowfocus) == "$box" ]] || fail "the box lost the keyboard to the accessory panel"
  screenshot "$shots/openbox-accessory-panel.png"

  # Preferences… and About from the input menu.
  "$bin/kep-imk-client" '<menu:1101>' >/dev/null 2>&1 || fail "the client could not use the menu"
  local preferences
  shown_window preferences IMKKEPPreferences
  same_window "$(active_window)" "$preferences" ||
    fail "the preferences window is not the active window"

  # The about card takes the keyboard; Escape puts it away.
  "$bin/kep-imk-client" '<menu:1107>' >/dev/null 2>&1 || fail "the client could not use the menu"
  eventually "the about card shows" is "$server_render/about.state" visible true
  local about=
  for id in $(xdotool search --onlyvisible --classname '^IMKKEP$' 2>/dev/null); do
    [[ $id != "$accessory" ]] && about=$id
  done
  [[ -n $about ]] || fail "the about card is not on the display"
  eventually "the about card has the keyboard" eval '[[ $(xdotool getwindowfocus) == "$about" ]]'
  screenshot "$shots/openbox-about.png"
  keys Escape
  eventually "Escape puts the about card away" is "$server_render/about.state" visible false
  finish "the panels float beside the box without its focus and take their clicks"
}

# pane_names STATE: the preferences window's toolbar items, one a line.
pane_names() {
  python3 - "$1" <<'PY'
import plistlib, sys
toolbar = plistlib.load(open(sys.argv[1], "rb")).get("toolbar", {})
for item in toolbar.get("items", toolbar.get("shows", {}).get("items", [])):
    print(item)
PY
}

# x_matches_state ID STATE: the X window has the size its state says (a pane switch resized it).
x_matches_state() {
  local x y width height
  read -r x y width height <<<"$(geometry "$1")"
  python3 - "$2" "$width" "$height" <<'PY'
import math, plistlib, sys
frame = plistlib.load(open(sys.argv[1], "rb"))["frame"]
sys.exit(0 if (math.ceil(frame["width"]), math.ceil(frame["height"])) == (int(sys.argv[2]), int(sys.argv[3])) else 1)
PY
}

# view_value STATE IDENTIFIER KEY: what the view says of KEY in the window's state.
view_value() {
  python3 - "$@" <<'PY'
import plistlib, sys
def find(view):
    if view.get("identifier") == sys.argv[2]:
        return view
    for sub in view.get("subviews", []):
        found = find(sub)
        if found:
            return found
state = plistlib.load(open(sys.argv[1], "rb"))
view = find(state.get("views", {})) or {}
print(view.get(sys.argv[3], view.get("shows", {}).get(sys.argv[3], "")))
PY
}

# menu_closes_on Escape|outside STATE: the key pressed or a click far from the menu, after which
# the menu's STATE says it is hidden.
menu_closes_on() {
  if [[ $1 == Escape ]]; then
    keys Escape
  else
    xdotool mousemove --sync 1200 780 click 1
  fi
  is "$2" visible false
}

# near A B: the numbers are at most a pixel apart.
near() { (($1 - $2 <= 1 && $2 - $1 <= 1)); }

geometry_case() {
  e2e_scratch x11-geometry
  session_display
  start_server
  local render="$KEP_RUNTIME_DIR/windows/IMKKEPPreferences"
  local state="$render/Preferences.state"
  "$bin/kep-imk-client" '<menu:1101>' >/dev/null 2>&1 || fail "the client could not use the menu"
  local window
  shown_window window IMKKEPPreferences
  eventually "the preferences window shows its panes" test -s "$state"
  local -a panes
  mapfile -t panes < <(pane_names "$state")
  ((${#panes[@]} >= 3)) || { fail "fewer than three panes: ${panes[*]}"; finish; }

  # Dropped at three places; three pane switches after each leave it there.
  local move pane x y width height at_x at_y
  for move in 1 2 3; do
    xdotool windowmove --sync "$window" $((60 + 50 * move)) $((40 + 60 * move))
    read -r at_x at_y width height <<<"$(geometry "$window")"
    for pane in "${panes[0]}" "${panes[1]}" "${panes[2]}"; do
      "$bin/kep-ui" IMKKEPPreferences click Preferences "$pane" >/dev/null || fail "no pane $pane"
      eventually "the $pane pane shows" is "$state" title "$pane"
      eventually "the X window takes the $pane pane's size" x_matches_state "$window" "$state"
    done
    read -r x y width height <<<"$(geometry "$window")"
    near "$x" "$at_x" && near "$y" "$at_y" ||
      fail "move $move: dropped at $at_x,$at_y, the window went to $x,$y after three pane switches"
  done
  screenshot "$shots/openbox-preferences-after-three-moves.png"

  # An alert holds the window: modal and not minimisable, and a click on the window behind it
  # changes nothing while it waits.
  "$bin/kep-ui" IMKKEPPreferences click Preferences "${panes[0]}" >/dev/null
  eventually "the first pane shows" is "$state" title "${panes[0]}"
  "$bin/kep-ui" IMKKEPPreferences click Preferences RestoreDefaults >/dev/null &
  local alert
  shown_window alert IMKKEPPreferences "$window"
  eventually "the alert waits" is "$render/alert.state" running true
  xprop -id "$alert" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the alert is not modal"
  ! xprop -id "$alert" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE ||
    fail "the alert can be maximised"
  xprop -id "$alert" _MOTIF_WM_HINTS | grep -q "= 0x3, 0x4," ||
    fail "the alert does not tell the window manager it can only be moved: $(xprop -id "$alert" _MOTIF_WM_HINTS)"
  # openbox offers minimising whatever the hints say: the alert and its window come back.
  xdotool windowminimize "$alert" 2>/dev/null || true
  eventually "a minimised alert comes back" eval 'xwininfo -id "$alert" | grep -q IsViewable'
  eventually "its window comes back" eval 'xwininfo -id "$window" | grep -q IsViewable' 
  screenshot "$shots/openbox-alert-over-its-window.png"
  local point
  point=$(python3 "$here/view_point.py" "$state" "${panes[1]}") || fail "no toolbar item ${panes[1]}"
  # shellcheck disable=SC2086
  xdotool mousemove --sync --window "$window" $point click 1
  # The click reaches the display before the alert is answered by the next click, which the
  # program takes in order.
  click_view "$alert" "$render/alert.state" BUTTON_NO
  eventually "the alert takes its button" is "$render/alert.state" answer BUTTON_NO
  is "$state" title "${panes[0]}" || fail "the window behind the alert took a click: it shows $(key_of "$state" title)"

  # A pop-up menu closes on Escape and on a click elsewhere, nothing chosen.
  local menu_pane=
  for pane in "${panes[@]}"; do
    "$bin/kep-ui" IMKKEPPreferences click Preferences "$pane" >/dev/null || continue
    eventually "the $pane pane shows" is "$state" title "$pane"
    if python3 "$here/view_point.py" "$state" candidatesRow >/dev/null 2>&1; then
      menu_pane=$pane
      break
    fi
  done
  [[ -n $menu_pane ]] || { fail "no pane has the candidate rows' pop-up button"; finish; }
  local chosen how
  chosen=$(view_value "$state" candidatesRow selected)
  for how in Escape outside; do
    click_view "$window" "$state" candidatesRow
    eventually "a click opens the pop-up menu" is "$render/Preferences.menu.state" visible true
    # The menu takes the pointer and keyboard once its window is mapped, a moment after its
    # state says it shows: until then the key or click goes elsewhere, harmlessly, and again.
    eventually "the pop-up menu closes on $how" menu_closes_on "$how" "$render/Preferences.menu.state"
    [[ $(view_value "$state" candidatesRow selected) == "$chosen" ]] ||
      fail "closing the menu on $how chose an item"
  done
  finish "the preferences window stays where it is dropped, its alert holds it, its menus close"
}

display_loss_case() {
  # The display starts again under its name below: a number no other session takes meanwhile.
  xvfb_display=$(private_display_number) || { echo "FAIL: no free display number" >&2; exit 1; }
  desktop_session_start x11-display-loss "$components" kep
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  type_text nihao
  wait_box "nihao composes" 1 preedit "ni'hao"
  local candidate render="$KEP_RUNTIME_DIR/windows/IMKKEPCandidateWindow"
  shown_window candidate IMKKEPCandidateWindow
  local server
  server=$(session_processes IMKKEP | head -n 1) && [[ -n $server ]] || { fail "no server runs"; finish; }
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  # The server and the candidate program outlive their display and still type.
  local typed
  eventually "the server still commits 你好" eval \
    'typed=$("$bin/kep-imk-client" "nihao<space>" 2>>"$work/client.log") && [[ $typed == *你好* ]]'
  kill -0 "$server" 2>/dev/null || fail "the server ended with its display"
  [[ -n $(session_processes IMKKEPCandidateWindow) ]] || fail "the candidate program ended with its display"

  # The display comes back: the next window the server shows is on it.
  start_xvfb
  "$bin/kep-imk-client" '<menu:1107>' >/dev/null 2>&1 || fail "the client could not use the menu"
  local about
  shown_window about IMKKEP
  finish "the server outlives its display and shows its windows on the next one"
}

# stopped PID: the process has ended (its parent may not have collected it yet).
stopped() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]]; }

stop_case() {
  e2e_scratch x11-stop
  session_display
  start_server
  local render="$KEP_RUNTIME_DIR/windows/IMKKEPPreferences"
  local state="$render/Preferences.state"
  "$bin/kep-imk-client" '<menu:1101>' >/dev/null 2>&1 || fail "the client could not use the menu"
  local window preferences
  shown_window window IMKKEPPreferences
  preferences=$(session_processes IMKKEPPreferences | head -n 1) && [[ -n $preferences ]] || { fail "no preferences program"; finish; }
  # The open panel of the dictionary pane's "+" takes an answer queued before it shows: it is
  # shown and hidden before the window manager has handled its showing.
  local pane
  for pane in $(pane_names "$state"); do
    "$bin/kep-ui" IMKKEPPreferences click Preferences "$pane" >/dev/null || continue
    eventually "the $pane pane shows" is "$state" title "$pane"
    python3 "$here/view_point.py" "$state" addDictionary >/dev/null 2>&1 && break
  done
  : >"$work/words.scel"
  "$bin/kep-ui" IMKKEPPreferences answer open-panel "$work/words.scel" >/dev/null ||
    fail "the answer was not queued"
  "$bin/kep-ui" IMKKEPPreferences click Preferences addDictionary >/dev/null ||
    fail "no + in the dictionary pane"
  eventually "the open panel takes the queued answer" is "$render/DictionaryOpenPanel.state" running false
  # Whatever the panel's end brought up next, the program stops when told to.
  kill -TERM "$preferences"
  eventually "the preferences program ends at SIGTERM" stopped "$preferences"
  local id
  if ! stopped "$preferences"; then
    for id in $(xdotool search --onlyvisible --classname '^IMKKEPPreferences$' 2>/dev/null); do
      fail "still shown: $(xwininfo -id "$id" | sed -n 2p)"
    done
    fail "its state: $(ps -o stat=,pcpu=,wchan= -p "$preferences"); its windows: $(grep -l '<key>visible</key>' "$render"/*.state | xargs grep -A1 -h '<key>visible</key>' | tr -d ' \n')"
    kill -KILL "$preferences" 2>/dev/null || true
  fi
  finish "a program told to stop after a dialog answered at once ends"
}

case $case_name in
  preferences) preferences_case ;;
  updater) updater_case ;;
  candidate) candidate_case ;;
  panels) panels_case ;;
  geometry) geometry_case ;;
  display-loss) display_loss_case ;;
  stop) stop_case ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
