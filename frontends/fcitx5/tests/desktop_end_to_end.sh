#!/usr/bin/env bash
# The system's fcitx5 addon as a person meets it: GTK text boxes (through GTK's fcitx5 module)
# in a private desktop session with its own fcitx5, typed into with real key events. One case a
# run, each in its own session:
#   nihao        "nihao" shows underlined marked text, Space puts 你好 into the box
#   two_windows  windows typed alternately keep their own compositions; the marked text shown
#                at a focus change stays in its window, once
#   control_keys Ctrl+A reaches the application (select all), and so does BackSpace
#   candidate_list  the candidate page fills fcitx5's own candidate list, labelled with the
#                numbers, its position above it; choosing the second candidate commits it, and
#                the list goes
#   switch_input_method  the marked text shown when another input method is chosen is
#                committed, once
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

case $case_name in
  nihao | two_windows | control_keys | candidate_list | switch_input_method) ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then
  fcitx5_environment="ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS"
fi
fcitx5_session_start "fcitx5-$case_name" "$tree" kep kep
case $case_name in
  candidate_list | switch_input_method) "$case_name" ;;
  *) "typing_$case_name" ;;
esac
if [[ $failures -ne 0 ]]; then
  desktop_report
  exit 1
fi
echo "$case_name: passed"
