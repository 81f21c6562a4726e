#!/usr/bin/env bash
# A click during a composition, in a toolkit's own fields (two_field_box.py: Qt's QLineEdit,
# GTK3's GtkEntry or GtkTextView) under openbox, through IBus or fcitx5: with "nihao" marked at the
# end of the first field, which holds 一二三, a click
#   same_field   at the start of the same field
#   other_field  at the start of the second field
# The system's input method and the framework's peer (ibus-rime through IBus, fcitx5's pinyin
# through fcitx5), each in a session of its own, must leave the same thing behind: nothing, or the
# marked text the field showed, once; never the raw letters at the click point. After the click,
# "nihao" and Space put 你好 at the click point, through the same input method, so that anything
# the reset still sends has arrived when the fields are read. Before that a letter shows whether
# the composition outlived the click (then Escape cancels it): under the system it must compose
# alone wherever it does under the peer (a peer that ignores the reset, or a client that sends
# none, keeps it).
# Where the peer is not installed, or kept its composition past the click (what it then leaves is
# up to the next key), the system's outcome must be one of those two.
# Arguments: FRAMEWORK (ibus, fcitx5), TOOLKIT (qt, gtk, gtk-text), the staged root, the folder of the built
# tools, the engine's component folder (IBus) or the build tree (fcitx5), the screenshots' folder.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")

clicks=(same_field other_field)
initial=一二三

# outcome CASE SHOWN: what the click left, with the barrier's 你好 taken out of the clicked field
# and the marked text SHOWN before the click written <marked>: "field 1 '…' field 2 '…'".
outcome() {
  local target=1 texts=() i text
  [[ $1 == other_field ]] && target=2
  for i in 1 2; do
    text=$(box_value "$i" text)
    [[ $i == "$target" ]] && text=${text/你好/}
    texts+=("'${text//"$2"/<marked>}'")
  done
  echo "field 1 ${texts[0]} field 2 ${texts[1]}"
}

# click_case CASE: composes "nihao" in field 1, clicks as CASE says, types a letter and Escape,
# then "nihao" and Space into the clicked field, and prints
# "CASE: OUTCOME | DETAILS".
click_case() {
  local case_name=$1 target=1 shown x y next
  [[ $case_name == other_field ]] && target=2
  start_field_box "$toolkit" "$case_name" "$initial"
  focus_box 1
  wait_composing 1
  type_text nihao
  await_composed 1 || { fail "$case_name: nihao never showed composed: '$(box_value 1 preedit)'"; desktop_report; exit 1; }
  shown=$(box_value 1 preedit)
  screenshot "$shots/$shot-$case_name-marked.png"
  # The start of the field's text: a few pixels inside its left edge, halfway down.
  x=$(($(box_value "$target" x) + 4))
  y=$(($(box_value "$target" y) + $(box_value "$target" height) / 2))
  xdotool mousemove --window "$(window_id 1)" "$x" "$y" click 1
  wait_box "$case_name: the clicked field takes the focus" "$target" focus 1
  # A letter, which the field gets after the click, shows whether the composition outlived the
  # click in the input method: it composes alone, or after what was marked (a peer may ignore
  # the reset and keep showing it). Escape cancels it.
  keys a
  eventually "$case_name: a letter composes after the click" \
    eval "[[ \$(box_value $target preedit) == *a ]]" || true
  next=$(box_value "$target" preedit)
  keys Escape
  wait_box "$case_name: Escape cancels the letter" "$target" preedit ""
  type_text nihao
  await_composed "$target" || { fail "$case_name: nihao did not compose after the click: '$(box_value "$target" preedit)'"; desktop_report; exit 1; }
  keys space
  eventually "$case_name: Space commits 你好 into the clicked field" \
    eval "[[ \$(box_value $target text) == *你好* && -z \$(box_value $target preedit) ]]" || true
  screenshot "$shots/$shot-$case_name-after.png"
  # What is compared, then what the fields hold whole, for a person reading the log.
  echo "$case_name: $(outcome "$case_name" "$shown") | marked '$shown', a letter then '$next', held '$(box_value 1 text)' '$(box_value 2 text)'"
}

# await_composed N: field N shows the whole of "nihao" composed: its marked text holds the last
# syllable (as letters, or as the phrase a peer previews).
await_composed() {
  eventually "the marked text ends with hao" eval \
    "[[ \$(box_value $1 preedit) =~ (hao|你好)\$ ]]"
}

# A session of ENGINE (kep, peer) for one toolkit: every click case, one box each.
run_session() {
  local engine=$1
  source "$here/../../scripts/lib/desktop_session.sh"
  export KEP_TEST_WINDOW_MANAGER=openbox
  shot=$framework-$toolkit-$engine
  mkdir -p "$shots"
  toolkit_installed
  if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then
    fcitx5_environment="ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS"
  fi
  case $framework-$engine in
    ibus-kep) desktop_session_start "click-$toolkit-kep" "$session_tree" kep ;;
    ibus-peer) desktop_session_start "click-$toolkit-rime" "$rime_component" rime ;;
    fcitx5-kep) fcitx5_session_start "click-$toolkit-kep" "$session_tree" kep kep ;;
    fcitx5-peer) fcitx5_session_start "click-$toolkit-pinyin" "$session_tree" pinyin pinyin punctuation ;;
  esac
  # The server answers before the cases begin, so no case's first key passes through as a
  # letter: a GtkEntry that once got a letter past fcitx5 may send no reset at a later click.
  start_field_box "$toolkit" warm-up ""
  focus_box 1
  wait_composing 1
  for case_name in "${clicks[@]}"; do click_case "$case_name"; done
  if [[ $failures -ne 0 ]]; then
    desktop_report
    exit 1
  fi
}

# The box's toolkit, and for Qt the framework's input-method plugin: skipped without them (a
# failure where the desktop tools are required: scripts/install-deps.sh installs them).
toolkit_installed() {
  local module="gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk"
  local plugins=/usr/lib/x86_64-linux-gnu/qt5/plugins/platforminputcontexts
  [[ $toolkit == qt ]] && module=PyQt5.QtWidgets
  /usr/bin/python3 -c "import $module" 2>/dev/null || skip_test "Python cannot load the $toolkit toolkit (import $module)"
  case $framework-$toolkit in
    ibus-qt) [[ -e $plugins/libibusplatforminputcontextplugin.so ]] || skip_test "Qt's IBus plugin is not installed" ;;
    fcitx5-qt) [[ -e $plugins/libfcitx5platforminputcontextplugin.so ]] || skip_test "fcitx5's Qt plugin is not installed" ;;
  esac
}

# The peer where it is installed: rime's IBus component, fcitx5's pinyin addon.
peer_installed() {
  case $framework in
    ibus) [[ -f $rime_component ]] ;;
    fcitx5) [[ -n $(find /usr/lib /usr/lib64 -path '*fcitx5/libpinyin.so' -print -quit 2>/dev/null) ]] ;;
  esac
}

if [[ ${1:-} == --session ]]; then
  # One session, run by the comparison below: --session ENGINE and the arguments.
  engine=$2
  shift 2
fi
framework=$1 toolkit=$2
export KEP_ROOT=$3
bin=$4 session_tree=$5 shots=$6
rime_component=/usr/share/ibus/component/rime.xml
case $framework-$toolkit in
  ibus-gtk | fcitx5-gtk | ibus-gtk-text | fcitx5-gtk-text) ;;
  ibus-qt) export QT_IM_MODULE=ibus ;;
  fcitx5-qt) export QT_IM_MODULE=fcitx ;;
  *) echo "unknown framework or toolkit: $framework $toolkit" >&2; exit 2 ;;
esac
start_field_box() {
  box_name="$framework-$toolkit-$2"
  boxes="$work/$box_name.state"
  "$here/two_field_box.py" --toolkit "$1" --name "$box_name" --text "$3" --state "$boxes" \
    2>>"$work/textbox.log" &
  pids+=("$!")
  [[ -n $(window_id 1) ]] || { fail "the window of $box_name never showed"; desktop_report; exit 1; }
}
if [[ -n ${engine:-} ]]; then
  run_session "$engine"
  exit 0
fi

# The comparison: each engine's session in a process of its own, its outcomes compared.
results=$(mktemp -d "/tmp/kep-click-compare.XXXXXX")
trap 'rm -rf "$results"' EXIT
# compared LINE: the outcome of a session's output line "CASE: OUTCOME | DETAILS".
compared() {
  local outcome=${1#*: }
  echo "${outcome%% | *}"
}

# session ENGINE ARGUMENT...: the session of ENGINE; its outcomes in $results/ENGINE.out.
session() {
  local engine=$1 status=0
  shift
  bash "${BASH_SOURCE[0]}" --session "$engine" "$@" >"$results/$engine.out" 2>"$results/$engine.err" ||
    status=$?
  [[ $status -eq 0 ]] && return 0
  cat "$results/$engine.out" "$results/$engine.err" >&2
  exit "$status"
}
session kep "${@:1:6}"
cat "$results/kep.out"
failed=0
if peer_installed; then
  session peer "${@:1:6}"
  cat "$results/peer.out"
  for case_name in "${clicks[@]}"; do
    ours=$(grep "^$case_name: " "$results/kep.out")
    theirs=$(grep "^$case_name: " "$results/peer.out")
    # A peer that ignored the reset, or never got one, still holds its composition (shown or
    # not): what it leaves is up to the next key, so only the rule below applies.
    if [[ $theirs != *", a letter then 'a', "* ]]; then
      echo "$case_name: the peer kept its composition past the click: the rule alone applies"
    elif [[ $ours != *", a letter then 'a', "* ]]; then
      echo "FAIL: $case_name: the system's composition outlived the click, the peer's did not" >&2
      failed=1
    elif [[ $(compared "$ours") != "$(compared "$theirs")" ]]; then
      echo "FAIL: $case_name: the system left $(compared "$ours"); the peer left $(compared "$theirs")" >&2
      failed=1
    fi
  done
else
  echo "the peer is not installed: the outcomes are checked against the rule alone"
fi
# Whatever the peer does, the click leaves the marked text once or nothing, never letters.
for case_name in "${clicks[@]}"; do
  ours=$(grep "^$case_name: " "$results/kep.out")
  case $(compared "$ours") in
    "field 1 '$initial' field 2 '$initial'" | "field 1 '$initial<marked>' field 2 '$initial'") ;;
    *) echo "FAIL: $case_name: the system left $(compared "$ours")" >&2; failed=1 ;;
  esac
done
[[ $failed -eq 0 ]] || exit 1
echo "$framework $toolkit: passed"
