#!/usr/bin/env bash
# Builds the optimised programs (build-release/, see build-release.sh) and starts the system's
# main job on the staged default data: the input-method server IMKKEP and the terminal client
# kep-type attached to it (type pinyin; Escape with nothing typed quits, and the server is
# stopped). With arguments, runs that kep-engine subcommand instead ("scripts/run.sh keys nihao,",
# "scripts/run.sh paths").
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build_status.sh
source scripts/lib/usage.sh
run_usage="usage: scripts/run.sh [SUBCOMMAND ARGUMENT...]
Builds the optimised programs (build-release/), then starts the input-method server and types
into it with kep-type; Escape with nothing typed quits and stops the server. With arguments, runs
that subcommand of the engine driver kep-engine on the staged data instead, e.g.
  scripts/run.sh keys 'nihao<space>'"
if [[ ${1:-} == --help || ${1:-} == -h ]] && [[ -x build-release/bin/kep-engine ]]; then
  # Built: the engine driver's subcommands too, without building again.
  printf '%s\n\n' "$run_usage"
  exec build-release/bin/kep-engine --help
fi
answer_help "$run_usage
(kep-engine's subcommands are listed here once build-release/ is built.)" "$@"
log_dir="${XDG_STATE_HOME:-$HOME/.local/state}/kep"
mkdir -p "$log_dir"

# The build's output goes to a log; the terminal shows one line of its progress. A first build
# takes many minutes.
build_log="$log_dir/build-release.log"
first_build_notice build-release run.sh
show=no
if [[ -t 2 ]]; then show=yes; else echo "run.sh: building (output in $build_log)..." >&2; fi
set +e
bash scripts/build-release.sh 2>&1 | follow_build "$build_log" "$show"
built=${PIPESTATUS[0]}
set -e
if [[ $built -ne 0 ]]; then
  echo "run.sh: the build failed; the end of $build_log:" >&2
  tail -n 30 "$build_log" >&2
  exit "$built"
fi
build=build-release
export KEP_ROOT="$PWD/$build/root"
if [[ $# -gt 0 ]]; then
  exec "$build/bin/kep-engine" "$@"
fi

bundle="$KEP_ROOT/Library/Input Methods/IMKKEP.app/Contents"
server="$bundle/MacOS/IMKKEP"

# The server logs to its standard error; keep it off the terminal kep-type draws on.
"$server" 2>>"$log_dir/IMKKEP.log" &
server_pid=$!
# The server started here ends with the programs it started (the converter, ...), as the stop
# command ends them; a server that was already running is left running.
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    "$build/bin/kep-type" --stop || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# kep-type draws the candidates itself only while no candidate window serves their port, and
# takes that port then: wait for the window the server starts (a loaded machine can take
# seconds), so that it is not refused. The port is served while its lock file is held.
runtime_dir=${KEP_RUNTIME_DIR:-${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/kep}}
window_lock="${runtime_dir:-/tmp/kep-$(id -u)}/IMKKEPCANDIDATEWINDOW_RECEIVER.lock"
window_serves() {
  local inode
  inode=$(stat -c %i "$window_lock" 2>/dev/null) || return 1
  grep -q ":$inode " /proc/locks
}
for ((waited = 0; waited < 100; waited++)); do
  kill -0 "$server_pid" 2>/dev/null || break
  window_serves && break
  sleep 0.1
done
# A server that finds the name taken exits at once: type into the one already running.
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "run.sh: IMKKEP did not start (see $log_dir/IMKKEP.log); using a server already running, if any" >&2
fi
"$build/bin/kep-type"
