#!/usr/bin/env bash
# A settings file that cannot be read never takes the server down or holds it up: nested far too
# deeply (also where markup hides the depth, or behind a binary list's wide counts), expanding
# without end, a FIFO nobody writes to, a link to an endless device or to nothing, or a file far
# too large, the staged server types with its defaults at its first activation and logs why it
# left the file alone. Arguments: the staged root and the folder
# of the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/pane_e2e.sh"
pane_e2e_start hostile-settings "$1" "$2"
settings="$data/imkkep.plist"

deeply_nested() {
  {
    printf '<?xml version="1.0"?><plist version="1.0">'
    printf '<array>%.0s' {1..200000}
    printf '</array>%.0s' {1..200000}
    printf '</plist>'
  } >"$settings"
}

# The same depth hidden from a reader that skips markup differently from libplist: a comment
# that seems to open inside an instruction, end tags inside instructions, end tags inside
# attribute values.
hidden_in_markup() {
  local shape=$1
  {
    printf '<?xml version="1.0"?>'
    case $shape in
      comment) printf '<?x > <!-- ?><plist>'; printf '<array>%.0s' {1..200000} ;;
      instruction) printf '<plist>'; printf '<array><?x </array>?>%.0s' {1..200000} ;;
      attribute) printf '<plist>'; printf '<array a="</array>">%.0s' {1..200000} ;;
    esac
    printf '</array>%.0s' {1..200000}
    printf '</plist>'
    [[ $shape != comment ]] || printf ' -->'
  } >"$settings"
}

# case NAME REASON: the server, started afresh on the file in place, commits 你好 at its first
# activation and its log names REASON.
check_case() {
  local name=$1 reason=$2 out
  : >"$work/server.log"
  start_server
  out=$(timeout 60 "$bin/kep-imk-client" '<activate>nihao<space>' 2>&1) ||
    fail "$name: the client did not finish: $out"
  grep -qxF "insert: 你好" <<<"$out" || fail "$name: 'nihao' did not commit 你好:"$'\n'"$out"
  grep -qF "imkkep.plist' failed! ($reason)" "$work/server.log" ||
    fail "$name: the log does not say why the file was left: $(grep -F imkkep.plist "$work/server.log")"
  end_session_processes 5 || fail "$name: the server's programs did not end"
  pids=()
}

deeply_nested
check_case nested "a property list nested too deeply"

for shape in comment instruction attribute; do
  hidden_in_markup "$shape"
  check_case "hidden in $shape" "a property list nested too deeply"
done

# Binary lists whose counts stand behind wide integer markers: arrays chaining 70,000 deep, and
# arrays doubling at each of 40 levels.
"$bin/kep-hostile-plist" chain >"$settings"
check_case "binary chain" "a property list nested too deeply"
"$bin/kep-hostile-plist" doubling >"$settings"
check_case "binary doubling" "a property list holding too many objects"

rm -f "$settings"
mkfifo "$settings"
check_case fifo "not a regular file"

rm -f "$settings"
ln -s /dev/zero "$settings"
check_case device "not a regular file"

rm -f "$settings"
ln -s moved-away.plist "$settings"
check_case "link to nothing" "No such file or directory"
[[ $(readlink "$settings") == moved-away.plist ]] || fail "the link to nothing was replaced"

rm -f "$settings"
truncate -s 64M "$settings"
check_case large "larger than the size this file may have"

# None of them was written over.
[[ $(stat -c %s "$settings") -eq $((64 << 20)) ]] || fail "the large file was changed"

pane_e2e_finish "hostile settings end to end: ok"
