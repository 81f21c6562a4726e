#!/usr/bin/env bash
# The system's fcitx5 addon as a person meets it: GTK text boxes (through GTK's fcitx5 module)
# in a private desktop session with its own fcitx5, typed into with real key events. One case a
# run, each in its own session:
#   nihao        "nihao" shows underlined marked text, Space puts 你好 into the box
#   two_windows  windows typed alternately keep their own compositions; the marked text shown
#                at a focus change stays in its window, once
#   control_keys Ctrl+A reaches the application (select all), and so does BackSpace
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

case $case_name in
  nihao | two_windows | control_keys) ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then
  fcitx5_environment="ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS"
fi
fcitx5_session_start "fcitx5-$case_name" "$tree" kep kep
"typing_$case_name"
if [[ $failures -ne 0 ]]; then
  desktop_report
  exit 1
fi
echo "$case_name: passed"
