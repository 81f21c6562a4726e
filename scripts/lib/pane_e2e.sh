# Shared by the end-to-end scripts of the preference panes: the staged server and preferences
# program driven in a scratch home, with what each script does around the pane.
#   pane_e2e_start NAME ROOT BIN   the scratch set-up (see e2e_scratch.sh) for the staged ROOT
#                                  and the tools in BIN; exports KEP_ROOT and KEP_RENDER_DIR,
#                                  sets $data (the user's KEP folder) and $state (the
#                                  preferences window's rendered state).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_scratch.sh"

pane_e2e_start() {
  bin=$3
  server="$2/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP"
  program="$2/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/IMKKEPPreferences.app/Contents/MacOS/IMKKEPPreferences"
  e2e_scratch "$1"
  export KEP_ROOT="$2"
  data="$HOME/Library/KEP"
  mkdir -p -m 700 "$data"
  export KEP_RENDER_DIR="$work/render"
  mkdir -m 700 "$KEP_RENDER_DIR"
  state="$KEP_RENDER_DIR/windows/IMKKEPPreferences/Preferences.state"
}

# ui ARGS...: a control command to the preferences program; a failure when refused.
ui() { "$bin/kep-ui" IMKKEPPreferences "$@" >/dev/null || fail "kep-ui $*"; }

# typed NAME KEYS EXPECTED: after an activation the keys commit the expected text.
typed() {
  local out
  out=$("$bin/kep-imk-client" "<activate>$2<space>" 2>&1)
  grep -qxF "insert: $3" <<<"$out" || fail "$1: '$2' did not commit '$3':"$'\n'"$out"
}

# Starts the staged server and waits until it takes connections.
start_server() {
  "$server" 2>>"$work/server.log" &
  pids+=("$!")
  wait_for_file "$KEP_RUNTIME_DIR/KEPInputConnectionName.imk"
}

# Starts the preferences program and waits until its window shows; $preferences is its id.
# A state left by an earlier run is removed first, so the wait is for this one's window.
start_preferences() {
  rm -f "$state"
  "$program" 2>>"$work/preferences.log" &
  preferences=$!
  pids+=("$preferences")
  wait_for_file "$state"
}

# build_code_table SOURCE: in the code-table pane, switches code tables on and builds table "T"
# from SOURCE chosen in the open panel, waiting until its file is written.
build_code_table() {
  ui click Preferences CodeTable
  ui click Preferences applyCodeTable
  ui click Preferences buildCustomTable
  ui answer open-panel "$1"
  ui click PCTNewBuild browserFile
  ui click PCTNewBuild name
  ui key PCTNewBuild T
  ui click PCTNewBuild build
  wait_for_file "$data/PlugCodeTable/T.pct"
}

# Closes the preferences window, which writes the settings, and waits (a minute at most) for
# the program to end.
close_preferences() {
  ui close Preferences
  for _ in $(seq 600); do
    kill -0 "$preferences" 2>/dev/null || break
    sleep 0.1
  done
}

# pane_e2e_finish MESSAGE: the logs and a failing status after failures, else MESSAGE.
pane_e2e_finish() {
  if [[ $failures -ne 0 ]]; then
    echo "--- server log" >&2
    cat "$work/server.log" >&2 || true
    echo "--- preferences log" >&2
    cat "$work/preferences.log" >&2 || true
    exit 1
  fi
  echo "$1"
}

# serve_candidate_port SERVER_PID LOG: kep-port serves the candidate window's port in place of
# the window program the server started, printing what it receives to LOG. The server starts a
# window that ends again, and the new one may take the port first: the window is stopped again
# until kep-port holds the port. $port_pid is kep-port's id.
serve_candidate_port() {
  local server_pid=$1 log=$2 attempt pid
  for attempt in $(seq 20); do
    for pid in $(children_of "$server_pid"); do
      pids+=("$pid")
      if [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */IMKKEPCandidateWindow ]]; then
        kill -TERM "$pid"
        while [[ -e /proc/$pid && $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]]; do sleep 0.1; done
      fi
    done
    "$bin/kep-port" serve IMKKEPCANDIDATEWINDOW_RECEIVER >"$log" 2>&1 &
    port_pid=$!
    pids+=("$port_pid")
    for _ in $(seq 100); do
      grep -q '^serving ' "$log" 2>/dev/null && return 0
      kill -0 "$port_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -TERM "$port_pid" 2>/dev/null || true
  done
  fail "kep-port never held the candidate window's port: $(cat "$log")"
  return 1
}

# show_candidate_page: ends the run whose candidate port kep-port served ($port_pid, $server_pid),
# starts the server again with the window program it starts itself, and types "nihao" into it,
# so that the window draws a page: $windows/candidate.png with $windows the window program's
# folder of pictures.
show_candidate_page() {
  kill -TERM "$port_pid" "$server_pid" 2>/dev/null || true
  wait "$port_pid" "$server_pid" 2>/dev/null || true
  end_session_processes 30 || fail "the first run's programs did not end"
  windows="$KEP_RENDER_DIR/windows/IMKKEPCandidateWindow"
  rm -f "$windows/candidate.state"
  "$server" 2>>"$work/server.log" &
  server_pid=$!
  pids+=("$server_pid")
  wait_for_file "$windows/candidate.state"
  local pid
  for pid in $(children_of "$server_pid"); do pids+=("$pid"); done
  "$bin/kep-imk-client" '<activate>nihao<wait:3000>' >/dev/null 2>&1 &
  pids+=("$!")
}
