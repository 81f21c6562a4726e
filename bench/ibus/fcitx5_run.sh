#!/usr/bin/env bash
# Key latency through fcitx5: builds the benchmark's client (and the system's fcitx5 addon, when
# the tree has it) in an optimised tree, installs fcitx5's own pinyin (fcitx5-chinese-addons)
# when missing, starts a private session bus and fcitx5 under a scratch HOME, and types the same
# phrases as bench/ibus/run.sh into every input method, idle and loaded.
#   bench/ibus/fcitx5_run.sh [BUILD_DIR] [-- CLIENT_ARGS...]
# BUILD_DIR defaults to build-fcitx-bench/; JOBS sets the build's parallelism (default: nproc).
# The table is printed and written to BUILD_DIR/bench/ibus/fcitx5_key_latency.txt. Run by hand
# only.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/ibus/session.sh
bench_arguments build-fcitx-bench "$@"
bench_tools fcitx5_run.sh fcitx5 dbus-daemon cmake ninja pkg-config
bench_install fcitx5_run.sh fcitx5-chinese-addons
# The system's addon joins when this tree has it.
bench_build "$build" kep-fcitx5 fcitx5_key_latency

input_methods=(pinyin)
if [[ $has_subject -eq 1 ]]; then input_methods=(kep pinyin); fi

fcitx5_bench_session "$build" "${input_methods[@]}"

out=$build/bench/ibus/fcitx5_key_latency.txt
rm -f "$out"
status=0
engines=$(IFS=,; echo "${input_methods[*]}")
"$build/bin/fcitx5_key_latency" --engines="$engines" --out="$out" "${client_args[@]}" || status=$?
[[ $status -eq 0 ]] || { echo "fcitx5_run.sh: the client failed ($status); fcitx5 said:" >&2; cat "$work/fcitx5.log" >&2; }
[[ -f $out ]] && echo "fcitx5_run.sh: the table is in $out" >&2
exit "$status"
