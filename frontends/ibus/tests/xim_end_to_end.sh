#!/usr/bin/env bash
# An X client without IBus's toolkit module (xterm) typing through ibus-daemon's XIM server,
# IBus's own panel drawing the marked text the client does not show: while "nihao" is composed,
# the system's candidate window stands below the panel's box of the marked text, not over it.
# Arguments: the staged root, the folder of the built tools, the engine's component folder,
# and the folder the screenshots go to.
set -euo pipefail
export KEP_ROOT=$1
bin=$2
components=$3
shots=$4
# The server's windows reach the display (e2e_scratch.sh keeps them headless otherwise).
export KEP_NO_DISPLAY=
unset KEP_SCREENS KEP_RENDER_DIR
ibus_panel=/usr/libexec/ibus-ui-gtk3
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"
mkdir -p "$shots"
for tool in xterm "$ibus_panel"; do
  command -v "$tool" >/dev/null || { fail "$tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

desktop_session_start ibus-xim "$components" kep
# IBus's own panel, its list of engines the one engine of the session (it will not start with
# none of its list present); it reads its settings from a file of the scratch home.
GSETTINGS_BACKEND=keyfile gsettings set org.freedesktop.ibus.general preload-engines "['kep']"
GSETTINGS_BACKEND=keyfile "$ibus_panel" 2>"$work/panel.log" &
pids+=("$!")

# The terminal hands every key it gets to a file at once (no line editing, no echo), so a
# letter the input method let through shows there.
typed="$work/xterm.typed"
: >"$typed"
LC_ALL=C.UTF-8 XMODIFIERS=@im=ibus xterm -name kep-xterm -geometry 60x10+100+100 \
  -e sh -c 'stty -icanon -echo && exec cat >"$1"' sh "$typed" 2>"$work/xterm.log" &
pids+=("$!")
terminal=$(shown_x_window kep-xterm) || { fail "xterm never showed"; finish; }
xdotool windowfocus --sync "$terminal"

# composing: whether the system's candidate window shows.
composing() { xdotool search --onlyvisible --classname '^IMKKEPCandidateWindow$' >/dev/null 2>&1; }

# The engine starts the server at the first focus and lets keys through until it answers:
# a probe letter until one composes (two minutes at most); a composed probe is cancelled.
deadline=$((SECONDS + 120)) before=0 outcome=
while [[ $SECONDS -lt $deadline && $outcome != composed ]]; do
  before=$(stat -c %s "$typed")
  # IBus's panel starting beside it may take the focus from the terminal: each probe gives it back.
  timeout 10 xdotool windowfocus --sync "$terminal" 2>/dev/null || true
  keys a
  outcome=
  for _ in $(seq 600); do
    if composing; then outcome=composed; break; fi
    if [[ $(stat -c %s "$typed") -gt $before ]]; then outcome=passed; break; fi
    sleep 0.1
  done
done
[[ $outcome == composed ]] || { fail "the engine did not compose a letter within two minutes"; finish; }
keys Escape
eventually "Escape hides the candidate window" eval '! composing'

type_text nihao
candidates=$(shown_x_window IMKKEPCandidateWindow) || { fail "no candidate window for nihao"; finish; }
# IBus's panel shows the marked text in a window of its own.
panel_box=$(shown_x_window ibus-ui-gtk3) || { fail "IBus's panel drew no marked text"; finish; }
# below_box: the candidate window's top is at or below the bottom of IBus's box ($box_bottom),
# within a line of it ($window_top then).
below_box() {
  local box_y box_height
  read -r _ box_y _ box_height <<<"$(window_geometry "$panel_box")"
  read -r _ window_top _ _ <<<"$(window_geometry "$candidates")"
  box_bottom=$((box_y + box_height))
  ((window_top >= box_bottom && window_top <= box_bottom + 20))
}
eventually "the candidate window stands below IBus's box of the marked text" below_box ||
  fail "the window's top is $window_top, the box's bottom $box_bottom"
screenshot "$shots/ibus-xim-nihao.png"
echo "IBus's box ends at y $box_bottom, the candidate window's top is at $window_top"
keys space
for _ in $(seq 600); do grep -qF 你好 "$typed" && break; sleep 0.1; done
grep -qF 你好 "$typed" || fail "Space did not type 你好 into xterm: '$(cat "$typed")'"
finish "the candidate window stands below IBus's box of the marked text"
