#!/usr/bin/env bash
# The input scheme follows the settings the preferences program writes, on a server that is
# already typing: full pinyin to double pinyin (the double-pinyin pane), to a code table (the
# code-table pane, whose candidates the candidate window shows while a code is typed) and back
# to full pinyin, each at the next activation, with no choice from the input menu. Arguments:
# the staged root, the folder of the tools and the candidate window's file checker.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/pane_e2e.sh"
pane_e2e_start scheme-e2e "$1" "$2"
check=$3
unset KEP_SCREENS
candidate_state="$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow/candidate.state"
candidate_picture="$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow/candidate.png"

cat >"$data/imkkep.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>EnableDoublePinyin</key>
	<false/>
	<key>SPC</key>
	<string>ziranma.spc</string>
	<key>EnablePlug</key>
	<false/>
</dict>
</plist>
PLIST
printf '# a small table\nab 啊 阿\nzz 在\n' >"$work/source.txt"

# Closes the preferences window one second on, so the settings file's modification time changes
# whatever the file system keeps of it (the server reloads on a changed one).
close_after_a_second() {
  sleep 1.1
  close_preferences
}

start_server
server_pid=${pids[-1]}
# The server starts the window program, which writes its hidden window at once.
wait_for_file "$candidate_state"
for pid in $(children_of "$server_pid"); do pids+=("$pid"); done
typed full-pinyin zhongguo 中国

# Double pinyin on, in the natural-code scheme the settings name.
start_preferences
ui click Preferences DoublePinyin
ui click Preferences enableDoublePinyin
close_after_a_second
grep -qF '<key>EnableDoublePinyin</key>' "$data/imkkep.plist" || fail "the pane wrote no double-pinyin setting"
typed double-pinyin vsgo 中国

# Double pinyin off and a code table built and switched on.
start_preferences
ui click Preferences DoublePinyin
ui click Preferences enableDoublePinyin
build_code_table "$work/source.txt"
close_after_a_second
# As pinyin the same keys put another word first (阿布): the commit is the table's.
typed code-table ab 啊

# While a code is typed the candidate window shows the table's page.
"$bin/kep-imk-client" '<activate>ab<wait:60000>' >/dev/null 2>&1 &
client=$!
pids+=("$client")
table_page() {
  local facts
  facts=$("$check" state "$candidate_state" 2>/dev/null) || return 1
  grep -qx 'visible=true' <<<"$facts" && grep -q '^label=.*啊' <<<"$facts" &&
    grep -q '^label=.*阿' <<<"$facts"
}
eventually "the candidate window shows the code table's page" table_page
frame=$(grep -oE '^frame=.*' <<<"$("$check" state "$candidate_state")" | sed 's/^frame=//')
IFS=, read -r _ _ width height <<<"$frame"
"$check" ink "$candidate_picture" 0 0 "${width%.*}" "${height%.*}" >/dev/null ||
  fail "the candidate window's picture shows no text"
kill -TERM "$client" 2>/dev/null || true

# Back to full pinyin.
start_preferences
ui click Preferences CodeTable
ui click Preferences applyCodeTable
close_after_a_second
typed full-pinyin-again zhongguo 中国

pane_e2e_finish "scheme settings end to end: ok"
