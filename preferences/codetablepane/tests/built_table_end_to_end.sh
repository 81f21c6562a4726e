#!/usr/bin/env bash
# A code table built in the preferences program's code-table pane is the one the staged server
# types with after the next activation: the pane switches code tables on, builds table "T" from
# a source chosen in the open panel, and closing the window writes the settings. A source of a
# million lines shows a determinate bar that moves, and Cancel stops its build, leaving nothing;
# the program killed during such a build leaves nothing once it is started again.
# Arguments: the staged root and the folder of the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/pane_e2e.sh"
pane_e2e_start codetable-e2e "$1" "$2"

printf '# a small table\nab 啊 阿\nzz 在\n' >"$work/source.txt"
cat >"$data/imkkep.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>EnablePlug</key>
	<false/>
</dict>
</plist>
PLIST

start_server

start_preferences
build_code_table "$work/source.txt"
[[ $(cat "$data/PlugCodeTable/T.pct") == "5|*|1|1|0|0|a-z|a-z" ]] ||
  fail "the scheme line is: $(cat "$data/PlugCodeTable/T.pct" 2>&1)"
# The server reloads on a changed modification time: one second on, whatever the file system keeps.
sleep 1.1
close_preferences
grep -qF '<string>T.pct</string>' "$data/imkkep.plist" || fail "CodeTableScheme is not the new table"
# As pinyin the same keys put another word first (阿布): the commit is the table's.
typed built ab 啊
typed built-second zz 在

awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "k%d v%d\n", i, i }' >"$work/big.txt"
# Starts building table "Big" from the million lines in the pane shown.
build_big_table() {
  ui click Preferences buildCustomTable
  ui answer open-panel "$work/big.txt"
  ui click PCTNewBuild browserFile
  ui click PCTNewBuild name
  ui key PCTNewBuild Big
  ui click PCTNewBuild build
}
start_preferences
ui click Preferences CodeTable
build_big_table
sheet="$KEP_RENDER_DIR/windows/IMKKEPPreferences/PCTNewBuild.state"
# The value of the build's bar while it is determinate and animating; nothing otherwise.
bar_value() {
  tr -d '\t\n' <"$sheet" 2>/dev/null | sed -nE 's#.*<string>buildProgress</string><key>indeterminate</key><false/><key>animating</key><true/><key>min</key><real>[^<]*</real><key>max</key><real>[^<]*</real><key>value</key><real>([^<]*)</real>.*#\1#p'
}
first_value=""
bar_moved() {
  local value
  value=$(bar_value)
  [[ -n $value ]] || return 1
  if [[ -z $first_value ]]; then
    first_value=$value
    return 1
  fi
  awk -v was="$first_value" -v now="$value" 'BEGIN { exit !(now > was) }'
}
# while_building WHAT CONDITION...: waits for the condition as long as the build runs (its sheet
# shows and the program lives), however long a loaded machine takes; a failure if the build
# ended first.
sheet_closed() { tr -d '\t\n' <"$sheet" 2>/dev/null | grep -qF '<key>visible</key><false/>'; }
while_building() {
  local what=$1
  shift
  until "$@"; do
    if sheet_closed || ! still_running "$preferences"; then
      fail "$what: the build ended first"
      return 1
    fi
    sleep 0.1
  done
}
while_building "the bar moves while the million lines are built" bar_moved
ui click PCTNewBuild cancelBuild
eventually "Cancel closes the build sheet" sheet_closed
left=$(ls -A "$data/PlugCodeTable" | grep -v '^T\.' || true)
[[ -z $left ]] || fail "the cancelled build left: $left"

# The program killed while it builds: its build folder is left, and the next listing of the
# tables removes it (or the build had finished first, and its table is whole). The folder comes
# once the whole table is made in memory: minutes on a loaded machine.
build_big_table
# A glob, not a program per look: the look repeats for the length of the build.
building() { compgen -G "$data/PlugCodeTable/..build.*" >/dev/null; }
built() { [[ -e $data/PlugCodeTable/Big.pct ]]; }
until building || built; do
  still_running "$preferences" || { fail "the preferences program ended while it built"; break; }
  sleep 0.1
done
kill -KILL "$preferences"
wait "$preferences" 2>/dev/null || true
if building; then
  echo "the killed build left its folder: $(ls -A "$data/PlugCodeTable" | grep '^\.' | tr '\n' ' ')"
else
  echo "the build had finished before it was killed"
fi
start_preferences
ui click Preferences CodeTable
only_tables_left() {
  left=$(ls -A "$data/PlugCodeTable" | grep -v '^T\.' || true)
  [[ -z $left || $left == $'Big.idx\nBig.pct\nBig.qdb' ]]
}
eventually "the killed build's files are gone once the pane lists the tables" only_tables_left ||
  echo "left: $left" >&2
close_preferences

pane_e2e_finish "built table end to end: ok"
