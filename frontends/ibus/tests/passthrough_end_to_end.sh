#!/usr/bin/env bash
# The desktop harness itself, with IBus's own keyboard engine (no input method in the way): the
# session starts, letters typed by xdotool reach the focused GTK text box through the IBus
# module, a second window takes the focus and its own letters, and everything ends at exit.
# Arguments: the folder of the built tools.
set -euo pipefail
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"

keyboards=/usr/share/ibus/component/simple.xml
[[ -f $keyboards ]] || skip_test "IBus's keyboard engines are not installed"
desktop_session_start passthrough-e2e "$keyboards" xkb:us::eng

start_textboxes "$bin/kep-textbox" 2
focus_box 1
type_text hello
wait_box "letters reach the first box" 1 text hello
focus_box 2
type_text world
wait_box "letters reach the second box" 2 text world
box_is 1 text hello || fail "the first box changed after losing the focus: $(box_value 1 text)"
box_is 2 im ibus || fail "GTK did not choose the IBus module: $(box_value 2 im)"
keys ctrl+a
wait_box "Ctrl+A selects all" 2 selected 1
type_text x
wait_box "a letter replaces the selection" 2 text x

if [[ $failures -ne 0 ]]; then
  desktop_report
  exit 1
fi
echo "passthrough typing reaches both boxes"
