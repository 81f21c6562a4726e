#!/usr/bin/env bash
# Where the system's processes spend their time per key through IBus: the benchmark's client
# types the given phrases into kep alone (idle, one round) while perf samples the engine, the
# server and ibus-daemon, and each one's hottest functions are printed (the samples are kept in
# BUILD_DIR/bench/ibus/perf/). Needs perf and a tree
# run.sh built (its default, build-ibus-bench/). Run by hand only.
#   bench/ibus/profile.sh [BUILD_DIR] [-- CLIENT_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/ibus/session.sh
bench_arguments build-ibus-bench "$@"
bench_tools profile.sh ibus-daemon dbus-daemon perf
[[ -x $build/bin/kep-ibus && -x $build/bin/ibus_key_latency ]] || {
  echo "profile.sh: $build has no kep-ibus or client; run bench/ibus/run.sh first" >&2; exit 1; }
ibus_bench_session "$build/share/ibus/component:/usr/share/ibus/component"
daemon=${pids[-1]}

# The engine and its server start at the client's first use of the engine: warmed up first.
"$build/bin/ibus_key_latency" --engines=kep --rounds=1 --phrases=3 --busy=0 >/dev/null 2>&1
mapfile -t engine < <(session_processes kep-ibus)
mapfile -t server < <(session_processes IMKKEP)
[[ ${#engine[@]} -eq 1 && ${#server[@]} -eq 1 ]] || { echo "profile.sh: kep-ibus or IMKKEP is not running" >&2; exit 1; }

out=$build/bench/ibus/perf
mkdir -p "$out"
for who in "daemon:$daemon" "kep-ibus:${engine[0]}" "IMKKEP:${server[0]}"; do
  perf record -q -F 4999 -o "$out/${who%%:*}.data" -p "${who#*:}" 2>/dev/null &
  perfs+=("$!")
done
"$build/bin/ibus_key_latency" --engines=kep --rounds=1 --phrases=60 --busy=0 "${client_args[@]}" >"$out/table.txt" 2>/dev/null || true
for pid in "${perfs[@]}"; do kill -INT "$pid"; done
wait "${perfs[@]}" 2>/dev/null || true
cat "$out/table.txt"
for who in daemon kep-ibus IMKKEP; do
  echo "== $who: the functions with the most samples ($out/$who.data)"
  perf report -q -i "$out/$who.data" --no-children --sort dso,symbol 2>/dev/null | head -40 || true
done
