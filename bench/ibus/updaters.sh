#!/usr/bin/env bash
# How many cell-dictionary updaters each server starts: SESSIONS private sessions (default 20)
# through the system's IBus engine and through its fcitx5 addon, each typing a few phrases
# with the benchmark's client, then counting the servers and the KepCellDictUpdater processes of
# the session once the first updater runs (the server starts it after the first key's answer).
# Five sessions run at a time.
#   bench/ibus/updaters.sh BUILD_DIR [SESSIONS]
# BUILD_DIR is an optimised tree that bench/ibus/run.sh (and fcitx5_run.sh) built. Run by hand.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "$1")
sessions=${2:-20}

# count PROGRAM: the session's processes running PROGRAM (find reads the links itself: a look
# through a busy machine's /proc without a process per entry).
count() {
  local exe n=0
  while read -r exe; do
    grep -qxzF "KEP_RUNTIME_DIR=$KEP_RUNTIME_DIR" "${exe%/exe}/environ" 2>/dev/null && n=$((n + 1))
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "*/$1" 2>/dev/null)
  echo "$n"
}

# one_session BUS: a session of its own (ended with everything in it when the subshell exits).
one_session() (
  source bench/ibus/session.sh
  if [[ $1 == ibus ]]; then
    ibus_bench_session "$build/share/ibus/component"
    client=("$build/bin/ibus_key_latency" --engines=kep)
  else
    fcitx5_bench_session "$build" kep
    client=("$build/bin/fcitx5_key_latency" --engines=kep)
  fi
  "${client[@]}" --floor=none --rounds=1 --phrases=2 --block=2 --busy=0 --out="$work/table.txt" \
    >"$work/client.log" 2>&1 || { echo "the client failed: $(tail -n 3 "$work/client.log")" >&2; }
  for _ in $(seq 300); do
    [[ $(count KepCellDictUpdater) -gt 0 ]] && break
    sleep 0.1
  done
  echo "$(count IMKKEP) $(count KepCellDictUpdater)"
)

# Sessions run five at a time, each in a scratch folder of its own.
for bus in ibus fcitx5; do
  results=$(mktemp -d)
  for i in $(seq "$sessions"); do
    one_session "$bus" >"$results/$i" &
    [[ $((i % 5)) -eq 0 ]] && wait
  done
  wait
  one=0
  for i in $(seq "$sessions"); do
    read -r servers updaters <"$results/$i" || true
    echo "$bus session $i: ${servers:-?} server(s), ${updaters:-?} updater(s)"
    [[ ${servers:-} == 1 && ${updaters:-} == 1 ]] && one=$((one + 1))
  done
  rm -rf "$results"
  echo "$bus: one server with one updater in $one of $sessions sessions"
done
