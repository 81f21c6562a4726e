#!/usr/bin/env bash
# The system's fcitx5 addon as a person meets it: GTK text boxes (through GTK's fcitx5 module)
# in a private desktop session with its own fcitx5, typed into with real key events. One case a
# run, each in its own session:
#   nihao        "nihao" shows underlined marked text, Space puts 你好 into the box
#   two_windows  windows typed alternately keep their own compositions; the marked text shown
#                at a focus change stays in its window, once
#   control_keys Ctrl+A reaches the application (select all), and so does BackSpace
#   click        a click while composing: the box keeps or drops the marked text by fcitx5's
#                rule, nothing more of the composition arrives
#   candidate_list  the candidate page fills fcitx5's own candidate list, labelled with the
#                numbers, its position above it as page numbers are on; choosing the second
#                candidate commits it, and the list goes; V-mode's candidates that begin with a
#                separator show whole
#   switch_input_method  the marked text shown when another input method is chosen is
#                committed, once
#   window_at_caret_800, window_at_caret_1080  on a screen 800 or 1080 pixels high, the candidate
#                window shown on the display stands below the caret of the box it composes in
#   killed_composition  the server killed while "women" is marked, 20 times: the keys typed
#                after it bring the same composition back on a new server, and the box holds
#                what they give with no fault (no zombie left, the server's log written)
#   stopped_composition  the same with the server stopped and continued
#   stopped_focus  with the server stopped, focus moves between two applications cost at most
#                one reply time-out, the first alone; the letters typed meanwhile arrive
# Arguments: CASE, the staged root, the folder of the built tools, the build tree (its
# share/fcitx5 and lib/fcitx5 hold the addon), and the folder the screenshots go to.
# KEP_FCITX5_ASAN_OPTIONS, when set, is the sanitizer's options for fcitx5 (a sanitized addon
# in a program that is not).
set -euo pipefail
case_name=$1
export KEP_ROOT=$2
bin=$3
tree=$4
shots=$5
shot_prefix=fcitx5-
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"

# The page of "nihao" in fcitx5's candidate list, as an application drawing the panel itself
# sees it; the second candidate chosen.
candidate_list() {
  local probe="$work/probe.out" labels texts
  vmode_settings ShowPage
  if ! "$bin/fcitx5_panel_probe" nihao >"$probe" 2>"$work/probe.log"; then
    fail "the panel probe failed: $(cat "$work/probe.log") after: $(cat "$probe")"
    return
  fi
  mapfile -t labels < <(sed -n 's/^candidate \([^ ]*\) .*/\1/p' "$probe")
  mapfile -t texts < <(sed -n 's/^candidate [^ ]* //p' "$probe")
  [[ ${#texts[@]} -ge 2 ]] || fail "fewer than two candidates: $(cat "$probe")"
  [[ ${texts[0]:-} == 你好 ]] || fail "the list does not start with 你好: $(cat "$probe")"
  local i
  for i in "${!labels[@]}"; do
    [[ ${labels[$i]//[^0-9]/} == $((i + 1)) ]] || fail "candidate $((i + 1)) is labelled ${labels[$i]}"
  done
  grep -Eqx 'position 1/[0-9]+' "$probe" || fail "no page position above the list: $(cat "$probe")"
  grep -qxF "commit ${texts[1]:-}" "$probe" || fail "the second candidate was not committed: $(cat "$probe")"
  grep -qx hidden "$probe" || fail "the list stayed: $(cat "$probe")"
  cat "$probe"
  # V-mode's candidates that begin with what a label format separates its number with.
  if ! "$bin/fcitx5_panel_probe" --list vbd >"$probe" 2>"$work/probe.log"; then
    fail "the panel probe failed for vbd: $(cat "$work/probe.log") after: $(cat "$probe")"
    return
  fi
  mapfile -t texts < <(sed -n 's/^candidate [^ ]* //p' "$probe")
  [[ ${texts[2]:-} == 、 && ${texts[4]:-} == ： ]] ||
    fail "vbd's third and fifth candidates are not 、 and ：: $(cat "$probe")"
  cat "$probe"
}

# Another input method chosen while composing: the application keeps the marked text it showed,
# once (fcitx5 itself commits it only at a focus change).
switch_input_method() {
  local probe="$work/probe.out" shown
  if ! "$bin/fcitx5_panel_probe" --switch-to keyboard-us nihao >"$probe" 2>"$work/probe.log"; then
    fail "the panel probe failed: $(cat "$work/probe.log") after: $(cat "$probe")"
    return
  fi
  shown=$(sed -n 's/^preedit //p' "$probe")
  [[ $shown == "ni'hao" ]] || fail "nihao was shown as '$shown'"
  grep -qxF "commit $shown" "$probe" || fail "the shown text was not committed once: $(cat "$probe")"
  cat "$probe"
}

# The candidate window on the display stands at the caret of a box moved away from the screen's
# corner, so a caret flipped with a wrong screen height shows.
window_at_caret() {
  start_textboxes "$bin/kep-textbox" 1
  xdotool windowmove --sync "$(window_id 1)" 200 300 2>/dev/null || fail "the box was not moved"
  focus_box 1
  wait_composing 1
  type_text nihao
  wait_box "nihao composes" 1 preedit "ni'hao"
  candidate_window_at_box 1 "$shots/fcitx5-window-at-caret-${xvfb_screen%%x24}.png"
  keys space
  wait_box "Space commits the first candidate" 1 text "你好"
}

case $case_name in
  nihao | two_windows | control_keys | click | candidate_list | switch_input_method | \
    killed_composition | stopped_composition | stopped_focus) ;;
  window_at_caret_800) xvfb_screen=1280x800x24 ;;
  window_at_caret_1080) xvfb_screen=1920x1080x24 ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then
  fcitx5_environment="ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS"
fi
if [[ $case_name == window_at_caret_* ]]; then
  # The candidate window shows on the display (e2e_scratch.sh turns it off otherwise).
  export KEP_NO_DISPLAY=
  unset KEP_SCREENS KEP_RENDER_DIR
fi
fcitx5_session_start "fcitx5-$case_name" "$tree" kep kep
case $case_name in
  candidate_list | switch_input_method) "$case_name" ;;
  killed_composition) typing_faults KILL 20 ;;
  stopped_composition) typing_faults STOP 20 ;;
  stopped_focus) typing_stopped_focus "$(server_log)" ;;
  window_at_caret_*) window_at_caret ;;
  *) "typing_$case_name" ;;
esac
if [[ $failures -ne 0 ]]; then
  desktop_report
  exit 1
fi
echo "$case_name: passed"
