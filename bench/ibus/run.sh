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
build=build-ibus-bench
if [[ $# -gt 0 && $1 != -- ]]; then build=$1; shift; fi
[[ ${1:-} == -- ]] && shift
build=$(realpath -m "$build")

for tool in ibus-daemon dbus-daemon cmake ninja pkg-config; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

peers=(ibus-rime ibus-libpinyin)
missing=()
for package in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "run.sh: installing the peer engines ${missing[*]}" >&2
  sudo_cmd=(); [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF -DKEP_BENCH=ON >/dev/null
else
  cmake "$build" >/dev/null  # the target list below must be today's
fi
targets=(ibus_key_latency ibus_null_engine)
# The system's engine joins when this tree has it.
has_kep=0
# grep reads the whole list: one that stops at the first match could end cmake by SIGPIPE,
# which pipefail reports as a failure.
if cmake --build "$build" --target help | grep '^kep-ibus:' >/dev/null; then
  has_kep=1
  targets+=(kep-ibus stage)
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

engines=kepbench-null,rime,libpinyin
components=$build/bench/ibus/component:/usr/share/ibus/component
if [[ $has_kep -eq 1 ]]; then
  engines=kep,$engines
  components=$build/share/ibus/component:$components
fi

source bench/ibus/session.sh
ibus_bench_session "$components"

out=$build/bench/ibus/key_latency.txt
rm -f "$out"
status=0
"$build/bin/ibus_key_latency" --engines="$engines" --out="$out" "$@" || status=$?
[[ $status -eq 0 ]] || { echo "run.sh: the client failed ($status); the daemon said:" >&2; cat "$work/ibus-daemon.log" >&2; }
[[ -f $out ]] && echo "run.sh: the table is in $out" >&2
exit "$status"
