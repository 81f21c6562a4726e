# Shared by the end-to-end scripts: a scratch HOME and runtime folder under one work folder,
# programs started in the background ended at exit, and failures counted instead of stopping.
#   e2e_scratch NAME   creates the work folder /tmp/kep-NAME.XXXXXX and exports HOME and
#                      KEP_RUNTIME_DIR under it; $work names it.
#   skip_test REASON   skips the test, or fails it under KEP_REQUIRE_DESKTOP=1.
pids=()
failures=0

e2e_scratch() {
  work=$(mktemp -d "/tmp/kep-$1.XXXXXX")
  export HOME="$work/home" KEP_RUNTIME_DIR="$work/run"
  # The programs' windows stay headless (a display's modal dialogs would wait for a user),
  # unless the test chose otherwise first: the display host's tests set it empty.
  export KEP_NO_DISPLAY=${KEP_NO_DISPLAY-1}
  mkdir -p "$HOME" "$KEP_RUNTIME_DIR"
  chmod 700 "$KEP_RUNTIME_DIR"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  # A program that does not end on TERM (one stuck in a call to a daemon that went first) is
  # killed after a bounded wait, so the clean-up never waits on it for ever.
  local pid deadline=$((SECONDS + 20))
  for pid in "${pids[@]}"; do
    while still_running "$pid" && [[ $SECONDS -lt $deadline ]]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  end_session_processes 5 || true
  rm -rf "$work"
}

# still_running PID: the process has not ended (an ended child not yet waited for is a zombie).
still_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ ${stat##*) } != Z* ]]
}

# end_session_processes ROUNDS: ends whatever still runs with this test's runtime folder. A
# server restarts companions that end, so one may start while the others go: each round asks
# again, and the last two rounds kill.
end_session_processes() {
  local round stray
  for round in $(seq "$1"); do
    mapfile -t stray < <(session_processes)
    [[ ${#stray[@]} -eq 0 ]] && return 0
    kill -"$([[ $round -lt $(($1 - 1)) ]] && echo TERM || echo KILL)" "${stray[@]}" 2>/dev/null || true
    sleep 0.2
  done
  mapfile -t stray < <(session_processes)
  [[ ${#stray[@]} -eq 0 ]]
}

# session_processes [PROGRAM]: the running processes, other than this shell, started with this
# test's runtime folder; only those whose executable is named PROGRAM when given. One grep reads
# every environment: a loaded machine runs thousands of processes, and a program run per process
# costs seconds of CPU a scan. The grep itself, which carries the folder too, has ended when its
# list is read.
session_processes() {
  local file pid exe
  for file in $(grep -lsxzF "KEP_RUNTIME_DIR=$KEP_RUNTIME_DIR" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    still_running "$pid" || continue
    if [[ -n ${1:-} ]]; then
      exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
      [[ ${exe##*/} == "$1" ]] || continue
    fi
    echo "$pid"
  done
  return 0
}

# skip_test REASON: the test cannot run here (a tool is missing) and ends with CTest's skip code;
# where KEP_REQUIRE_DESKTOP=1 (continuous integration, whose machine scripts/install-deps.sh
# equips with every such tool) it fails instead.
skip_test() {
  if [[ ${KEP_REQUIRE_DESKTOP:-} == 1 ]]; then
    echo "FAIL: $1 (KEP_REQUIRE_DESKTOP=1: scripts/install-deps.sh installs what the test needs)" >&2
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# eventually WHAT COMMAND...: the command comes to succeed within a minute, however busy the
# machine is.
eventually() {
  local what=$1
  shift
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what: did not happen within a minute"
  return 1
}

# The processes whose parent is $1 (the companions a server started).
children_of() {
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    # The process may end between the listing and the read: no message for that.
    { read -r -a fields <"$stat"; } 2>/dev/null || continue
    if [[ ${fields[3]:-} == "$1" ]]; then echo "${fields[0]}"; fi
  done
}

# Waits up to a minute (programs start slowly on a busy machine) for the file $1; a failure
# when it never appears.
wait_for_file() {
  for _ in $(seq 600); do
    if [[ -e $1 ]]; then return 0; fi
    sleep 0.1
  done
  fail "$1 never appeared"
  return 1
}
