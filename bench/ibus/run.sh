#!/usr/bin/env bash
# Key latency through IBus: builds the benchmark's client and do-nothing engine (and the
# system's engine, when the tree has it) in an optimised tree, installs the peer engines
# (ibus-rime, ibus-libpinyin) when missing, starts a private session bus and ibus-daemon under a
# scratch HOME, and types the same phrases into every engine, idle and loaded.
#   bench/ibus/run.sh [BUILD_DIR] [-- CLIENT_ARGS...]
# BUILD_DIR defaults to build-ibus-bench/; JOBS sets the build's parallelism (default: nproc).
# The table is printed and written to BUILD_DIR/bench/ibus/key_latency.txt. Run by hand only.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/ibus/session.sh
bench_arguments build-ibus-bench "$@"
bench_tools run.sh ibus-daemon dbus-daemon cmake ninja pkg-config
bench_install run.sh ibus-rime ibus-libpinyin
# The system's engine joins when this tree has it.
bench_build "$build" kep-ibus ibus_key_latency ibus_null_engine

engines=kepbench-null,rime,libpinyin
components=$build/bench/ibus/component:/usr/share/ibus/component
if [[ $has_subject -eq 1 ]]; then
  engines=kep,$engines
  components=$build/share/ibus/component:$components
fi

ibus_bench_session "$components"

out=$build/bench/ibus/key_latency.txt
rm -f "$out"
status=0
"$build/bin/ibus_key_latency" --engines="$engines" --out="$out" "${client_args[@]}" || status=$?
[[ $status -eq 0 ]] || { echo "run.sh: the client failed ($status); the daemon said:" >&2; cat "$work/ibus-daemon.log" >&2; }
[[ -f $out ]] && echo "run.sh: the table is in $out" >&2
exit "$status"
