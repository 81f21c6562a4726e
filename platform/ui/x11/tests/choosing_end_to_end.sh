#!/usr/bin/env bash
# Choosing on the screen, under openbox on a real X server (Xvfb), with real pointer and keys
# (xdotool), one case a run:
#   browser  the code-table build sheet's Choose… opens the open panel's own browser: a path
#            typed into its field with Return, and a double click on the file in its listing,
#            each reach the sheet's file field
#   panels   the candidate pane's font panel lists the families, a click on one and a size
#            typed reach the pane; the colour panel takes a colour typed as hex for a new scheme;
#            closing writes both, and the candidate window then draws its candidates in that
#            family as a program types through the system's IBus engine
#   xim      "nihao" typed into the build sheet's name field through the system's IBus engine
#            (ibus-daemon --xim, the X input method) shows as the field's composition with the
#            candidate window under the field's caret, and Space leaves 你好 in the field
#   silent   /usr/bin/mousepad and a desktop entry, each chosen in the silent list's open panel
#            on the screen (a click on "+", the path typed into the panel's browser), and two
#            installed entries chosen at once (a click and a Control-click in its listing) silence
#            those programs: letters typed in them through the system's IBus engine arrive
#            untouched, while another program composes
# Screenshots of each go to the screenshot folder. Arguments: CASE, the staged root, the folder
# of the built tools, the engine's component folder and the screenshot folder. Skipped (77)
# where Xvfb cannot start; a missing openbox fails.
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
program="$root/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/IMKKEPPreferences.app/Contents/MacOS/IMKKEPPreferences"

start_preferences() {
  render="$KEP_RUNTIME_DIR/windows/IMKKEPPreferences"
  "$program" 2>>"$work/preferences.log" &
  pids+=("$!")
  wait_for_file "$render/Preferences.state"
}

ui() { "$bin/kep-ui" IMKKEPPreferences "$@" >/dev/null || fail "kep-ui $*"; }

# x_window STATE: the shown X window of the window whose state is STATE (the program's window
# of its size), waiting a minute at most.
x_window() {
  local size id geometry
  size=$(python3 -c 'import math,plistlib,sys; f=plistlib.load(open(sys.argv[1],"rb"))["frame"]; print("%dx%d" % (math.ceil(f["width"]), math.ceil(f["height"])))' "$1") ||
    return 1
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --classname '^IMKKEPPreferences$' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      [[ $geometry == "$size" ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# has_focus ID: X window ID holds the keyboard focus. Keys typed before the window manager has
# given a newly shown or clicked window the focus go to the window that had it.
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# state_has FILE TEXT: the state file holds TEXT.
state_has() { grep -qF -- "$2" "$1" 2>/dev/null; }

# click_at ID X Y [COUNT]: a real click (or a double click) at pixel X, Y of X window ID.
click_at() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 80 1
}

# click_view ID STATE VIEW: a click in the middle of the view VIEW of the window of STATE.
click_view() {
  local point
  point=$(python3 "$here/view_point.py" "$2" "$3") || { fail "no view $3 in $2"; return 1; }
  # shellcheck disable=SC2086
  click_at "$1" $point
}

# row_point STATE VIEW TEXT: the X pixel (x y) of the row showing TEXT in the table VIEW.
row_point() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, plistlib, sys
state = plistlib.load(open(sys.argv[1], "rb"))
def find(view, x, y):
    frame = view.get("frame", {})
    x += frame.get("x", 0); y += frame.get("y", 0)
    if view.get("identifier") == sys.argv[2]:
        return view, x, y
    for sub in view.get("subviews", []):
        found = find(sub, x, y)
        if found: return found
    return None
view, x, y = find(state["views"], 0, 0)
rows = [row[0] for row in view["visible_rows"]]
index = rows.index(sys.argv[3])
height = view["row_height"]
top = y + view["frame"]["height"] - (17 if view.get("header") else 0)
print(int(x + 40), int(math.ceil(state["frame"]["height"]) - (top - (index + 0.5) * height)))
PY
}

# origin ID: "X Y", the top left of X window ID in root pixels (its own, not its frame's).
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    END { print x, y }'
}

# field_on_screen ID STATE VIEW: "X Y WIDTH HEIGHT" of the view VIEW of X window ID (whose
# window's state is STATE) in root pixels.
field_on_screen() {
  local x y fx fy fw fh
  read -r x y < <(origin "$1") || return 1
  read -r fx fy fw fh < <(python3 "$here/view_point.py" --rect "$2" "$3") || return 1
  echo $((x + fx)) $((y + fy)) "$fw" "$fh"
}

# candidates_under X Y WIDTH HEIGHT: the candidate window shows under the caret of the text
# field at X Y WIDTH HEIGHT (root pixels): its left within the field's width, its top below the
# middle of the field's line and no more than a line under the field.
candidates_under() {
  local candidate cx cy
  candidate=$(xdotool search --onlyvisible --classname '^IMKKEPCandidateWindow$' 2>/dev/null | head -n 1)
  [[ -n $candidate ]] || return 1
  read -r cx cy < <(origin "$candidate") || return 1
  (($cx >= $1 && $cx < $1 + $3 && $cy > $2 + $4 / 2 && $cy <= $2 + 2 * $4)) && return 0
  echo "the candidate window is at $cx,$cy; the field at $1,$2 $3x$4" >"$work/candidate-place.log"
  return 1
}

# The code-table pane's build sheet, shown; $sheet is its X window (the preferences window
# carries it).
open_build_sheet() {
  ui click Preferences CodeTable
  ui click Preferences applyCodeTable
  ui click Preferences buildCustomTable
  eventually "the build sheet shows" state_has "$render/PCTNewBuild.state" "<string>name</string>"
  sheet=$(x_window "$render/PCTNewBuild.state") ||
    { fail "the build sheet has no X window"; finish; }
}

browser_case() {
  e2e_scratch x11-browser
  start_xvfb
  start_window_manager
  export KEP_ROOT=$root
  local sources="$HOME/sources"
  mkdir -p "$sources/folder" "$sources/.hidden"
  printf 'a\t啊\n' >"$sources/words.txt"
  printf 'x\n' >"$sources/notes.md"
  start_preferences
  open_build_sheet
  click_view "$sheet" "$render/PCTNewBuild.state" browserFile
  local panel_state="$render/CodeTableSourcePanel.state" panel
  wait_for_file "$panel_state"
  panel=$(x_window "$panel_state") || { fail "the open panel has no X window"; finish; }
  eventually "the open panel has the keyboard" has_focus "$panel"
  # Typing goes to the path field from the start.
  type_text "$sources/words.txt"
  eventually "the typed path shows in the field" state_has "$panel_state" "$sources/words.txt"
  screenshot "$shots/choosing-open-panel-typed.png"
  keys Return
  eventually "the typed file reaches the sheet" state_has "$render/PCTNewBuild.state" "$sources/words.txt"

  rm "$sources/words.txt"
  printf 'b\t吧\n' >"$sources/clicked.txt"
  click_view "$sheet" "$render/PCTNewBuild.state" browserFile
  eventually "the open panel lists the folder it remembered" state_has "$panel_state" "clicked.txt"
  panel=$(x_window "$panel_state") || { fail "the open panel has no X window"; finish; }
  state_has "$panel_state" ".hidden" && fail "a hidden folder is listed"
  local point
  point=$(row_point "$panel_state" files clicked.txt) || { fail "no row clicked.txt"; finish; }
  screenshot "$shots/choosing-open-panel-listing.png"
  # shellcheck disable=SC2086
  click_at "$panel" $point 2
  eventually "the double-clicked file reaches the sheet" state_has "$render/PCTNewBuild.state" \
    "$sources/clicked.txt"
  finish "the open panel's browser chooses by a typed path and by a double click"
}

panels_case() {
  desktop_session_start x11-panels "$components" kep
  start_window_manager
  export KEP_ROOT=$root
  start_preferences
  ui click Preferences Candidate
  ui click Preferences chooseFont
  local fonts_state="$render/font-panel.state" fonts point
  wait_for_file "$fonts_state"
  fonts=$(x_window "$fonts_state") || { fail "the font panel has no X window"; finish; }
  # The list shows the pane's family; the wheel brings the top of the list.
  click_view "$fonts" "$fonts_state" sample
  point=$(python3 "$here/view_point.py" "$fonts_state" families)
  # shellcheck disable=SC2086
  xdotool mousemove --sync --window "$fonts" $point click --repeat 30 4
  eventually "the wheel scrolls the families" grep -qzP '<key>first_visible</key>\s*<integer>0</integer>' \
    "$fonts_state"
  point=$(row_point "$fonts_state" families "DejaVu Sans") ||
    { fail "DejaVu Sans is not in the shown rows"; }
  if [[ -n ${point:-} ]]; then
    # shellcheck disable=SC2086
    click_at "$fonts" $point
    eventually "the clicked family reaches the pane" state_has "$render/Preferences.state" \
      "<string>DejaVu Sans</string>"
  fi
  # A click puts the caret where it falls: what is there goes first.
  click_view "$fonts" "$fonts_state" size
  eventually "the font panel has the keyboard" has_focus "$fonts"
  keys End BackSpace BackSpace BackSpace BackSpace
  type_text "24"
  keys Return
  eventually "the typed size reaches the pane" state_has "$render/Preferences.state" "<string>24pt</string>"
  screenshot "$shots/choosing-font-panel.png"

  ui click Preferences customizeScheme
  ui click ColorSchemePanel addScheme
  ui key ColorSchemePanel Typed
  ui keycode ColorSchemePanel 36 0
  ui click ColorSchemePanel foregroundColor
  local colours_state="$render/colour-panel.state" colours
  wait_for_file "$colours_state"
  colours=$(x_window "$colours_state") || { fail "the colour panel has no X window"; finish; }
  click_view "$colours" "$colours_state" hex
  eventually "the colour panel has the keyboard" has_focus "$colours"
  keys End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  type_text "#3366cc"
  keys Return
  eventually "the typed colour reaches the panel" state_has "$colours_state" "<string>3366cc</string>"
  screenshot "$shots/choosing-colour-panel.png"
  ui close ColorSchemePanel
  ui close Preferences
  eventually "closing writes the font" grep -qzP '<key>FontName</key>\s*<string>DejaVu Sans</string>' \
    "$HOME/Library/KEP/imkkep.plist"
  eventually "closing writes the typed colour" grep -qzP \
    '<key>CandidateForgroundColor</key>\s*<string>3366cc</string>' "$HOME/Library/KEP/imkkep.plist"

  # The server starts with the first focus, after the settings are written.
  start_textboxes "$bin/kep-textbox" 1
  focus_box 1
  wait_composing 1
  type_text nihao
  wait_box "nihao composes" 1 preedit "ni'hao"
  eventually "the candidate window draws in the chosen family" grep -qzP \
    '<key>font</key>\s*<string>DejaVu Sans</string>' \
    "$KEP_RUNTIME_DIR/windows/IMKKEPCandidateWindow/candidate.state" ||
    echo "the candidate window's page says: $(grep -A1 -e '<key>font' -e '<key>text' \
      "$KEP_RUNTIME_DIR/windows/IMKKEPCandidateWindow/candidate.state" | tr -d '\t\n')"
  screenshot "$shots/choosing-font-in-candidates.png"
  finish "the font and colour panels choose on the screen"
}

xim_case() {
  desktop_session_start x11-xim "$components" kep
  start_window_manager
  export KEP_ROOT=$root XMODIFIERS=@im=ibus
  start_preferences
  open_build_sheet
  click_view "$sheet" "$render/PCTNewBuild.state" name
  # The engine starts the server at the first focus; letters compose once it answers.
  for _ in $(seq 1200); do
    [[ -e $KEP_RUNTIME_DIR/KEPInputConnectionName.imk ]] && break
    sleep 0.1
  done
  type_text nihao
  eventually "the composition shows in the field" state_has "$render/PCTNewBuild.state" \
    "<string>ni'hao</string>"
  local field
  field=$(field_on_screen "$sheet" "$render/PCTNewBuild.state" name) || fail "no name field"
  # shellcheck disable=SC2086
  eventually "the candidate window stands under the field's caret" candidates_under $field ||
    cat "$work/candidate-place.log" >&2
  screenshot "$shots/choosing-xim-composing.png"
  keys space
  eventually "the committed text is in the name field" state_has "$render/PCTNewBuild.state" "你好"
  screenshot "$shots/choosing-xim-build-sheet.png"
  finish "the build sheet's name field takes Chinese through the X input method"
}

# shown_row ID STATE NAME: row_point of the entry NAME in the open panel's listing (X window
# ID), the wheel turned down until the listing shows it.
shown_row() {
  local list first
  list=$(python3 "$here/view_point.py" "$2" files) || return 1
  for _ in $(seq 100); do
    row_point "$2" files "$3" 2>/dev/null && return 0
    first=$(grep -A1 '<key>first_visible</key>' "$2" | tail -n 1)
    # shellcheck disable=SC2086
    xdotool mousemove --sync --window "$1" $list click 5
    for _ in $(seq 100); do
      [[ $(grep -A1 '<key>first_visible</key>' "$2" | tail -n 1) != "$first" ]] && break
      sleep 0.1
    done
  done
  return 1
}

# add_to_silent_list LIST PATH SHOWN: a click on the silent list's "+" (X window LIST), PATH
# typed into the open panel's browser and Return; the list then shows SHOWN.
add_to_silent_list() {
  local panel_state="$render/AddAppOpenPanel.state" shown=$3
  click_view "$1" "$render/SilentListPanel.state" addAppToSilentList
  eventually "the open panel shows its browser" grep -sqzP '<key>running</key>\s*<true/>' "$panel_state"
  local panel
  panel=$(x_window "$panel_state") || { fail "the open panel has no X window"; finish; }
  eventually "the open panel has the keyboard" has_focus "$panel"
  type_text "$2"
  eventually "the typed path shows in the panel's field" state_has "$panel_state" "$2"
  keys Return
  eventually "the silent list shows $shown" state_has "$render/SilentListPanel.state" "$shown"
}

silent_case() {
  desktop_session_start x11-silent "$components" kep
  start_window_manager
  export KEP_ROOT=$root
  command -v mousepad >/dev/null ||
    { fail "mousepad is not installed (scripts/install-deps.sh installs it)"; finish; }
  # The desktop entry starts a text box program of its own name.
  local apps="$work/apps" entry="$XDG_DATA_HOME/applications/quiet-box.desktop"
  mkdir -p "$apps" "$XDG_DATA_HOME/applications"
  cp "$bin/kep-textbox" "$apps/quiet-textbox"
  printf '[Desktop Entry]\nType=Application\nName=Quiet Box\nExec=%s %%U\n' \
    "$apps/quiet-textbox" >"$entry"
  start_preferences
  ui click Preferences Advanced
  ui click Preferences keepSilent
  ui click Preferences customizeSilentListButton
  wait_for_file "$render/SilentListPanel.state"
  local list
  list=$(x_window "$render/SilentListPanel.state") ||
    { fail "the silent list has no X window"; finish; }
  add_to_silent_list "$list" /usr/bin/mousepad /usr/bin/mousepad
  add_to_silent_list "$list" "$entry" "Quiet Box"
  # Two entries at once, where the panel starts (the installed desktop entries): a click on
  # openbox's, a Control-click on mousepad's.
  local panel_state="$render/AddAppOpenPanel.state" panel point
  click_view "$list" "$render/SilentListPanel.state" addAppToSilentList
  eventually "the open panel shows its browser" grep -sqzP '<key>running</key>\s*<true/>' "$panel_state"
  panel=$(x_window "$panel_state") || { fail "the open panel has no X window"; finish; }
  point=$(shown_row "$panel" "$panel_state" openbox.desktop) || fail "no row openbox.desktop"
  # shellcheck disable=SC2086
  click_at "$panel" $point
  point=$(shown_row "$panel" "$panel_state" org.xfce.mousepad.desktop) ||
    fail "no row org.xfce.mousepad.desktop"
  xdotool keydown ctrl
  # shellcheck disable=SC2086
  click_at "$panel" $point
  xdotool keyup ctrl
  eventually "both entries are chosen" state_has "$panel_state" \
    '"openbox.desktop" "org.xfce.mousepad.desktop"'
  screenshot "$shots/choosing-open-panel-several.png"
  keys Return
  eventually "the silent list shows openbox" state_has "$render/SilentListPanel.state" /usr/bin/openbox
  screenshot "$shots/choosing-silent-list.png"
  ui click SilentListPanel quitSilentList
  ui close Preferences
  local settings="$HOME/Library/KEP/imkkep.plist"
  eventually "closing writes the silent list" grep -qzP '<key>SilentLists</key>\s*<string>' \
    "$settings"
  for name in /usr/bin/mousepad "$apps/quiet-textbox" /usr/bin/openbox; do
    grep -A1 -F '<key>SilentLists</key>' "$settings" | grep -qF "$name" ||
      fail "$name is not in the silent list: $(grep -A1 -F '<key>SilentLists</key>' "$settings")"
  done

  # Another program composes first: the server answers before the silent ones take the focus.
  start_textboxes "$bin/kep-textbox" 1
  local composing=$boxes
  focus_box 1
  wait_composing 1
  nihao_space 1
  start_textboxes "$apps/quiet-textbox" 1 quiet-textbox
  focus_box 1
  type_text nihao
  wait_box "the desktop entry's program gets its letters" 1 text nihao
  box_is 1 preedit "" || fail "the desktop entry's program composes: $(box_value 1 preedit)"

  # mousepad's text, saved to its file, holds the letters as typed.
  local note="$work/note.txt" pad
  : >"$note"
  mousepad --disable-server "$note" 2>>"$work/mousepad.log" &
  pids+=("$!")
  pad=$(timeout 60 xdotool search --sync --onlyvisible --class mousepad 2>/dev/null | head -n 1)
  [[ -n $pad ]] || { fail "mousepad never showed"; finish; }
  xdotool windowactivate --sync "$pad" 2>/dev/null || true
  type_text nihao
  keys ctrl+s
  eventually "mousepad gets its letters untouched" grep -qx nihao "$note"
  screenshot "$shots/choosing-silent-mousepad.png"

  box_name=kep-textbox boxes=$composing
  focus_box 1
  nihao_space 1
  box_is 1 text 你好你好 || fail "the composing program holds '$(box_value 1 text)'"
  finish "programs added to the silent list through the open panel type untouched"
}

case $case_name in
  browser) browser_case ;;
  silent) silent_case ;;
  panels) panels_case ;;
  xim) xim_case ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
