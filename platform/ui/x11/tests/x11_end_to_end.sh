#!/usr/bin/env bash
# The programs' windows on a real X server (Xvfb, no window manager), one case a run:
#   preferences  the input menu's Preferences… opens the window on the display; the fuzzy pane's
#                X window shows the pixels of its picture; a click on its check box turns it on;
#                Restore Defaults shows an alert that waits for a click (same pixels as its
#                picture) and takes the button clicked; the window manager's close request
#                closes the window, which saves the setting
#   updater      the software updater's offer shows with the pixels of its picture
#   candidate    typing into a GTK text box through the IBus engine shows the candidate window
#                below the box's caret, with its picture's pixels, never taking the focus
# Arguments: CASE, the staged root, the folder of the built tools, the engine's component
# folder, and the folder the screenshots go to. Skipped (77) where Xvfb cannot start.
set -euo pipefail
case_name=$1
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

preferences_case() {
  e2e_scratch x11-preferences
  start_xvfb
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

case $case_name in
  preferences) preferences_case ;;
  updater) updater_case ;;
  candidate) candidate_case ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
