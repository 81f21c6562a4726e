#!/usr/bin/env bash
# Runs the README's commands that need no terminal on a build tree and checks that each does what
# the README says. Each command is quoted here as the README gives it and must appear there word
# for word; it then runs with the release tree's name replaced by the tree under test, and
# "scripts/run.sh ARGS" run as that script runs them (the engine driver on the staged root).
#   readme_check.sh README.md BUILD_DIR
set -euo pipefail
readme=$(realpath "$1")
build=$(cd "$2" && pwd)

work=$(mktemp -d)
export HOME="$work/home" KEP_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state"
unset XDG_RUNTIME_DIR KEP_ROOT
mkdir -p -m 700 "$HOME" "$KEP_RUNTIME_DIR" "$XDG_STATE_HOME"
cd "$work"

# The programs of this check's system: those started with its runtime folder.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/e2e_scratch.sh"
own_processes() { session_processes; }
stop_own_processes() {
  local pids
  mapfile -t pids < <(own_processes)
  if [[ ${#pids[@]} -gt 0 ]]; then kill -TERM "${pids[@]}" 2>/dev/null || true; fi
  for _ in $(seq 100); do
    mapfile -t pids < <(own_processes)
    [[ ${#pids[@]} -eq 0 ]] && return 0
    sleep 0.1
  done
  kill -KILL "${pids[@]}" 2>/dev/null || true
}
finish() {
  stop_own_processes
  rm -rf "$work"
}
trap finish EXIT
trap "exit 1" TERM INT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The README's command, checked to be there as written, then run here; its output in $out.
run_quoted() {
  local command=$1
  grep -qF -- "$command" "$readme" || { fail "the README no longer says: $command"; return 1; }
  local here=${command//build-release/$build}
  here=${here//\$PWD\/$build/$build}
  if [[ $here == scripts/run.sh* ]]; then
    here="KEP_ROOT=$build/root $build/bin/kep-engine${here#scripts/run.sh}"
  fi
  out=$(bash -c "$here" 2>&1) || { fail "$command exited $?: $out"; return 1; }
}

expect_in_output() {
  local what=$1 expected=$2
  grep -qF -- "$expected" <<<"$out" || fail "$what: expected \"$expected\" in:
$out"
}

# --- The engine driver ------------------------------------------------------------------------
run_quoted "scripts/run.sh keys 'zhongguo<space>'" && expect_in_output "keys zhongguo" "commit: 中国"
run_quoted "scripts/run.sh keys --traditional 'guojia<space>'" &&
  expect_in_output "keys --traditional" "commit: 國家"
run_quoted "scripts/run.sh keys --scheme double:ziranma 'vsgo<space>'" &&
  expect_in_output "double pinyin" "commit: 中国"
if run_quoted "scripts/run.sh keys 'nihao,'"; then
  expect_in_output "a comma after pinyin" "commit: 你好
commit: ，"
fi
run_quoted "scripts/run.sh paths" && expect_in_output "paths" "data folder: $HOME/Library/KEP"
if run_quoted "scripts/run.sh --help"; then
  for subcommand in paths keys split; do expect_in_output "the subcommands" "  $subcommand"; done
fi
grep -qF 'i2008n` → 二〇〇八年' "$readme" || fail "the README no longer gives i2008n"
out=$(KEP_ROOT="$build/root" "$build/bin/kep-engine" keys 'i2008n' 2>&1)
expect_in_output "Chinese numerals" "page: 1.二〇〇八年 "
# With EnableTAV on the engine says once, in its log, that the sentence service is missing.
grep -qF 'logs once to `$HOME/Library/KEP/ime.log` that the sentence' "$readme" ||
  fail "the README no longer says where the missing sentence service is logged"
log="$HOME/Library/KEP/ime.log"
before=$(grep -c "The sentence service is not running" "$log" 2>/dev/null || true)
KEP_ROOT="$build/root" "$build/bin/kep-engine" keys 'zhongguorenmin<space>' >/dev/null 2>&1
after=$(grep -c "The sentence service is not running" "$log" 2>/dev/null || true)
[[ $((after - before)) -eq 1 ]] ||
  fail "a sentence did not log the missing sentence service once: $(cat "$log" 2>/dev/null)"

# --- Code tables ------------------------------------------------------------------------------
printf 'nh 你好 您好\nzg 中国\n' >mytable.txt
if run_quoted "build-release/bin/kep-codetable build mytable.txt mytable"; then
  expect_in_output "the code-table build" "EnablePlug to <true/> and CodeTableScheme to <string>mytable.pct</string>"
  expect_in_output "the code-table build" "code-table item (tag 1008)"
fi
run_quoted "build-release/bin/kep-engine keys --scheme code:mytable 'nh<space>'" &&
  expect_in_output "typing with the table" "commit: 你好"
out=$(KEP_ROOT="$build/root" "$build/bin/kep-engine" keys --scheme code:nosuch a 2>&1) || true
expect_in_output "a table nobody built" "kep-codetable build SOURCE nosuch"

# --- Skins ------------------------------------------------------------------------------------
"$build/bin/kep-status-skin-fixture" myskin >/dev/null
if run_quoted "python3 -m zipfile -c myskin.ssf myskin/"; then
  run_quoted "build-release/bin/kep-skin install myskin.ssf" &&
    expect_in_output "installing a skin" "EnableDaruzSkin to <true/> and SkinPath to <string>$HOME/Library/KEP/Skins/myskin.ssf</string>"
  [[ -f "$HOME/Library/KEP/Skins/myskin.ssf/skin.ini" ]] || fail "the skin was not installed"
fi

# --- The server and the scripted clients ------------------------------------------------------
wait_for() {  # wait_for SECONDS COMMAND...: until COMMAND succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Served before the server starts, the candidate window's port shows what the server sends.
grep -qF 'build-release/bin/kep-port serve IMKKEPCANDIDATEWINDOW_RECEIVER' "$readme" ||
  fail "the README no longer gives kep-port serve"
"$build/bin/kep-port" serve IMKKEPCANDIDATEWINDOW_RECEIVER >served.txt 2>&1 &
wait_for 60 grep -q "serving IMKKEPCANDIDATEWINDOW_RECEIVER" served.txt || fail "kep-port did not serve"
run_quoted 'export KEP_ROOT="$PWD/build-release/root"' || true
server="$build/root/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP"
run_quoted "mkdir -p ~/.local/state/kep" || true
grep -qF '"$KEP_ROOT/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP" 2>>~/.local/state/kep/IMKKEP.log &' "$readme" ||
  fail "the README no longer gives the server's command"
# A client with no server says how to start it, its log redirected as the README does; the
# commands it prints start the server.
server_log=~/.local/state/kep/IMKKEP.log
out=$(unset KEP_ROOT; "$build/bin/kep-imk-client" ni 2>&1) && fail "a client with no server succeeded"
expect_in_output "a client with no server" "start the server first:"
expect_in_output "a client with no server" "  KEP_ROOT=\"$build/root\" \"$server\" 2>>~/.local/state/kep/IMKKEP.log &"
hint=$(sed -n 's/^  //p' <<<"$out")
[[ $hint == "mkdir -p ~/.local/state/kep"$'\n'* ]] || fail "the hint does not make the log's folder first: $out"
rm -rf "$HOME/.local/state"
bash -c "$hint" </dev/null >/dev/null 2>&1
wait_for 120 "$build/bin/kep-imk-client" '<wait:1>' >/dev/null 2>&1 || fail "the server did not start: $(cat "$server_log")"
if run_quoted "build-release/bin/kep-imk-client 'nihao<space>'"; then
  expect_in_output "kep-imk-client" "insert: 你好"
  expect_in_output "kep-imk-client" "marked: ni'hao"
fi
wait_for 30 grep -q "^id " served.txt || fail "kep-port printed no message of the server: $(cat served.txt)"
grep -qF "the candidate window program then finds its port taken and stops" "$readme" ||
  fail "the README no longer says what becomes of the candidate window"
grep -q "IMKKEPCandidateWindow: another copy already serves 'IMKKEPCANDIDATEWINDOW_RECEIVER': kep-port (pid " "$server_log" ||
  fail "the candidate window did not find its port taken: $(cat "$server_log")"

# The input menu's item 1101 opens the preferences program, which kep-ui then reaches.
if run_quoted "build-release/bin/kep-imk-client '<menu:1101>'"; then
  wait_for 120 "$build/bin/kep-ui" IMKKEPPreferences show Preferences >/dev/null 2>&1 ||
    fail "kep-ui does not reach the preferences program after the menu item 1101"
  # The window's clickable names are listed, and the README's click opens its pane.
  if run_quoted "build-release/bin/kep-ui IMKKEPPreferences views Preferences"; then
    expect_in_output "the preferences' views" "Fuzzy (toolbaritem)"
  fi
  grep -qF '`kep-ui IMKKEPPreferences click Preferences Fuzzy`' "$readme" ||
    fail "the README no longer gives the click on the Fuzzy pane"
  out=$("$build/bin/kep-ui" IMKKEPPreferences click Preferences Fuzzy 2>&1) ||
    fail "the README's click on the Fuzzy pane failed: $out"
fi

# The stop command ends the server and every program it started (the preferences program among
# them), all run from the staged root; kep-port, which is not the server's, is left alone.
staged_processes() {
  local pid
  for pid in $(own_processes); do
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$build/root/"* ]] && echo "$pid"
  done
  return 0
}
[[ -n $(staged_processes) ]] || fail "no program of the staged root ran before the stop command"
if run_quoted "build-release/bin/kep-type --stop"; then
  expect_in_output "the stop command" "IMKKEP (pid "
  expect_in_output "the stop command" "IMKKEPPreferences (pid "
  [[ -z $(staged_processes) ]] || fail "still running after the stop command: $(staged_processes)"
  [[ -n $(own_processes) ]] || fail "the stop command ended kep-port, which the server did not start"
  run_quoted "build-release/bin/kep-type --stop" && expect_in_output "a second stop" "nothing to stop"
fi
grep -qF 'pkill' "$readme" && fail "the README still stops programs by a name pattern"
stop_own_processes
out=$("$build/bin/kep-ui" IMKKEPPreferences show Preferences 2>&1) && fail "kep-ui reached a closed program"
expect_in_output "kep-ui with the program closed" "kep-imk-client '<menu:1101>'"

if [[ $failures -gt 0 ]]; then
  echo "$failures README claims do not hold" >&2
  exit 1
fi
echo "the README's commands do what it says"
